#include "vosdk/auth/cached_tokener.h"

#include <cmath>

#include "proto/thread.h"
#include "vosdk/auth/log_object.h"
#include "vosdk/auth/token.h"

namespace vosdk::auth {
namespace {

using std::chrono::nanoseconds;

constexpr nanoseconds kDefaultBudget = std::chrono::seconds(5);
constexpr auto kStoppedPeriod = std::chrono::seconds(60);

quorix::Timestamp AsTimestamp(TimePoint t) {
  return quorix::Timestamp(std::chrono::duration_cast<nanoseconds>(t.time_since_epoch()));
}

bool IsCancellation(const quorix::Error& e) { return e.Is<conn::ContextCanceledError>(); }

}  // namespace

// One shared request: its result once done.
struct CachedServiceTokener::Flight {
  std::mutex mu;
  std::condition_variable cv;
  bool done = false;                                                 // guarded by mu
  std::optional<quorix::Result<::vosdk::auth::BearerToken>> result;  // guarded by mu
};

nanoseconds RetryDelay(int failures, nanoseconds initial, double multiplier, nanoseconds max) {
  if (failures <= 0 || std::abs(multiplier - 1.0) < 1e-9) return initial;
  const double delay = static_cast<double>(initial.count()) * std::pow(multiplier, failures);
  if (delay >= static_cast<double>(max.count())) return max;
  return nanoseconds(static_cast<int64_t>(delay));
}

CachedServiceTokener::CachedServiceTokener(std::shared_ptr<BearerTokener> tokener,
                                           CacheRefreshSettings settings)
    : tokener_(std::move(tokener)), ticker_(kStoppedPeriod) {
  // Quiet until the first token with a renewal time arrives.
  ticker_.Stop();
  SetRefreshSettings(std::move(settings));
}

CachedServiceTokener::~CachedServiceTokener() = default;

void CachedServiceTokener::SetRefreshSettings(CacheRefreshSettings settings) {
  const CacheRefreshSettings defaults;
  if (settings.lifetime <= 0) settings.lifetime = defaults.lifetime;
  if (settings.initial_retry <= nanoseconds::zero())
    settings.initial_retry = defaults.initial_retry;
  if (settings.retry_multiplier <= 0) settings.retry_multiplier = defaults.retry_multiplier;
  if (settings.max_retry <= nanoseconds::zero()) settings.max_retry = defaults.max_retry;
  if (!settings.clock) settings.clock = SystemClock();
  std::unique_lock lock(mu_);
  settings_ = std::move(settings);
}

TimePoint CachedServiceTokener::RefreshAt() const {
  std::shared_lock lock(mu_);
  return refresh_at_;
}

void CachedServiceTokener::SetLogger(quorix::log::Logger logger) {
  std::lock_guard lock(logger_mu_);
  logger_ = std::move(logger);
}

quorix::log::Logger CachedServiceTokener::GetLogger() const {
  std::lock_guard lock(logger_mu_);
  return logger_;
}

void CachedServiceTokener::SetMetrics(std::shared_ptr<Metrics> metrics) {
  metrics_.Store(metrics);
  PassMetrics(tokener_.get(), metrics);
}

std::optional<nanoseconds> CachedServiceTokener::AcquisitionBudget() const {
  nanoseconds own;
  {
    std::shared_lock lock(mu_);
    own = settings_.acquire_timeout;
  }
  if (own > nanoseconds::zero()) return own;
  if (auto inner = ForwardAcquisitionBudget(tokener_.get()); inner && *inner > nanoseconds::zero())
    return inner;
  return kDefaultBudget;
}

quorix::log::Value CachedServiceTokener::LogValue() const {
  return quorix::log::Value::Group{{"type", "CachedServiceTokener"},
                                   {"tokener", ObjectValue(tokener_.get())}};
}

quorix::Result<BearerToken> CachedServiceTokener::BearerToken(const conn::CallContext& ctx) {
  {
    std::shared_lock lock(mu_);
    if (cache_) {
      ::vosdk::auth::BearerToken copy = *cache_;
      lock.unlock();
      metrics_.CacheHit(ctx, this);
      return copy;
    }
  }
  quorix::Result<::vosdk::auth::BearerToken> token = Request(ctx, false);
  metrics_.CacheMiss(ctx, this, token ? kResultSuccess : kResultError);
  return token;
}

quorix::Result<BearerToken> CachedServiceTokener::Request(const conn::CallContext& ctx,
                                                          bool background) {
  if (quorix::Status live = ctx.Err(); !live) return quorix::Fail(live.error());
  std::shared_ptr<CachedServiceTokener> self = weak_from_this().lock();
  if (!self) return Acquire(ctx, background);  // not shared: no thread can outlive this

  std::shared_ptr<Flight> flight;
  {
    std::lock_guard lock(flight_mu_);
    if (!flight_) {
      flight_ = std::make_shared<Flight>();
      // The request runs on its own thread, detached from the cancellation of every
      // caller, and keeps this source alive until it is done.
      quorix::proto::Thread([self, flight = flight_, ctx, background] {
        quorix::Result<::vosdk::auth::BearerToken> result = self->Acquire(ctx, background);
        {
          std::lock_guard lock(self->flight_mu_);
          if (self->flight_ == flight) self->flight_.reset();
        }
        {
          std::lock_guard lock(flight->mu);
          flight->result = std::move(result);
          flight->done = true;
        }
        flight->cv.notify_all();
      }).detach();
    }
    flight = flight_;
  }

  conn::CallContext::Registration wake = ctx.OnCancel([flight] {
    std::lock_guard lock(flight->mu);
    flight->cv.notify_all();
  });
  std::unique_lock lock(flight->mu);
  const std::optional<conn::CallContext::Clock::time_point> deadline = ctx.Deadline();
  while (!flight->done && !ctx.Done()) {
    if (deadline) {
      flight->cv.wait_until(lock, *deadline);
    } else {
      flight->cv.wait(lock);
    }
  }
  if (flight->done) return *flight->result;
  return quorix::Fail(ctx.Err().error());
}

quorix::Result<BearerToken> CachedServiceTokener::Acquire(const conn::CallContext& ctx,
                                                          bool background) {
  CacheRefreshSettings settings;
  int attempt = 1;
  {
    std::shared_lock lock(mu_);
    // A foreground request that finds a token stored meanwhile takes it.
    if (!background && cache_) return *cache_;
    settings = settings_;
    if (background) attempt = retry_count_ + 1;
  }
  const nanoseconds budget = AcquisitionBudget().value_or(kDefaultBudget);
  auto [bounded, release] = ctx.WithoutCancel().WithTimeout(
      std::chrono::duration_cast<conn::CallContext::Clock::duration>(budget));
  const auto start = std::chrono::steady_clock::now();
  const TimePoint base = settings.clock();
  const conn::CallContext actx = ContextWithTokenAcquireAttempt(bounded, attempt);

  quorix::Result<::vosdk::auth::BearerToken> token = tokener_->BearerToken(actx);
  if (!token) {
    if (background) {
      {
        std::unique_lock lock(mu_);
        ++retry_count_;
      }
      metrics_.TokenRefresh(ctx, this, kResultError, std::chrono::steady_clock::now() - start);
    }
    return token;
  }

  nanoseconds delay{0};
  if (HasExpiry(*token)) {
    const nanoseconds left = std::chrono::duration_cast<nanoseconds>(token->expires_at - base);
    if (left > nanoseconds::zero()) {
      delay =
          nanoseconds(static_cast<int64_t>(static_cast<double>(left.count()) * settings.lifetime));
    } else {
      GetLogger().Error("received already expired token",
                        {{"expires_at", AsTimestamp(token->expires_at)}});
    }
  }
  {
    std::unique_lock lock(mu_);
    cache_ = *token;
    refresh_at_ = delay > nanoseconds::zero()
                      ? base + std::chrono::duration_cast<TimePoint::duration>(delay)
                      : TimePoint{};
    retry_count_ = 0;
  }
  if (delay > nanoseconds::zero())
    ticker_.Reset(std::chrono::duration_cast<Ticker::Clock::duration>(delay));
  if (background)
    metrics_.TokenRefresh(ctx, this, kResultSuccess, std::chrono::steady_clock::now() - start);
  return token;
}

quorix::Status CachedServiceTokener::HandleError(const conn::CallContext& ctx,
                                                 const ::vosdk::auth::BearerToken& token,
                                                 const quorix::Error& err) {
  bool dropped = false;
  {
    std::unique_lock lock(mu_);
    if (cache_ && cache_->token == token.token) {
      cache_.reset();
      refresh_at_ = TimePoint{};
      ticker_.Stop();
      dropped = true;
    }
  }
  if (dropped) metrics_.CacheInvalidate(ctx, this);
  return tokener_->HandleError(ctx, token, err);
}

quorix::Status CachedServiceTokener::Run(const conn::CallContext& ctx) {
  // Background work deeper in the chain runs beside this loop.
  quorix::proto::Thread inner([this, ctx] {
    auto [status, ran] = RunAsyncTokener(ctx, tokener_.get());
    if (ran && !status && !IsCancellation(status.error())) {
      GetLogger().Error("background token refresh failed", {{"error", status.error()}});
    }
  });
  struct Joiner {
    quorix::proto::Thread& t;
    ~Joiner() { t.join(); }
  } joiner{inner};

  while (ticker_.Wait(ctx)) {
    std::optional<::vosdk::auth::BearerToken> cached;
    TimePoint refresh_at;
    int failures;
    CacheRefreshSettings settings;
    {
      std::shared_lock lock(mu_);
      cached = cache_;
      refresh_at = refresh_at_;
      failures = retry_count_;
      settings = settings_;
    }
    if (!cached || !HasExpiry(*cached) || refresh_at == TimePoint{}) continue;
    const TimePoint now = settings.clock();
    if (refresh_at > now) {
      ticker_.Reset(std::chrono::duration_cast<Ticker::Clock::duration>(refresh_at - now));
      continue;
    }
    GetLogger().Info("token is about to expire; initiating background token refresh",
                     {{"expires_at", AsTimestamp(cached->expires_at)}, {"attempt", failures + 1}});
    quorix::Result<::vosdk::auth::BearerToken> token = Request(ctx, true);
    if (!token && !IsCancellation(token.error())) {
      const nanoseconds next = RetryDelay(failures, settings.initial_retry,
                                          settings.retry_multiplier, settings.max_retry);
      GetLogger().Error(
          "background token refresh failed",
          {{"error", token.error()}, {"attempt", failures + 1}, {"next_attempt", next}});
      ticker_.Reset(std::chrono::duration_cast<Ticker::Clock::duration>(next));
    }
  }
  GetLogger().Info("background token refresh stopped as the context is done");
  return quorix::Fail(ctx.Err().error());
}

void CacheRefreshOption::Apply(BearerTokener* tokener) const {
  ApplyToTokenerOrWrapped(tokener, [&](BearerTokener* t) {
    auto* cached = dynamic_cast<CachedServiceTokener*>(t);
    if (cached == nullptr) return false;
    cached->SetRefreshSettings(settings_);
    return true;
  });
}

std::shared_ptr<const Option> WithCacheRefreshSettings(CacheRefreshSettings settings) {
  return std::make_shared<const CacheRefreshOption>(std::move(settings));
}

std::shared_ptr<CachedServiceTokener> NewCachedTokener(
    std::shared_ptr<BearerTokener> tokener,
    const std::vector<std::shared_ptr<const Option>>& options) {
  auto cached = std::make_shared<CachedServiceTokener>(std::move(tokener), CacheRefreshSettings{});
  ApplyOptions(options, cached.get());
  return cached;
}

}  // namespace vosdk::auth
