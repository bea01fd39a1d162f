// An in-memory cache in front of a token source, with background renewal.
//
// CachedServiceTokener holds one token. Concurrent requests for a new token collapse into
// one call of the wrapped source, which runs on a thread of its own: a caller whose context
// ends stops waiting, but the request runs on (bounded by the acquisition budget, 5 s by
// default) and still stores its token. Once Run is running, the token is renewed in the
// background when 90 % of its lifetime has passed; failed renewals are retried after
// 1 s, 1.5 s, 2.25 s, ... up to 60 s.
//
//   std::shared_ptr<CachedServiceTokener> cached = NewCachedTokener(exchange, {WithMetrics(sink)});
//   quorix::proto::Thread loop([&] { cached->Run(sdk_ctx); });  // optional background renewal
//   Result<BearerToken> t = cached->BearerToken(ctx);  // a hit, or one shared request
//
// A cached token is served until it is renewed or refused (HandleError), even past its
// expiry; the cache never compares it with the clock.
#ifndef QUORIX_VOSDK_AUTH_CACHED_TOKENER_H_
#define QUORIX_VOSDK_AUTH_CACHED_TOKENER_H_

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <vector>

#include "base/log.h"
#include "vosdk/auth/capabilities.h"
#include "vosdk/auth/clock.h"
#include "vosdk/auth/metrics.h"
#include "vosdk/auth/ticker.h"

namespace vosdk::auth {

/// The timings of a CachedServiceTokener.
struct CacheRefreshSettings {
  /// The share of a token's remaining lifetime after which it is renewed.
  double lifetime = 0.9;
  /// The first delay after a failed renewal.
  std::chrono::nanoseconds initial_retry = std::chrono::seconds(1);
  /// How much each further delay grows.
  double retry_multiplier = 1.5;
  /// The longest delay.
  std::chrono::nanoseconds max_retry = std::chrono::seconds(60);
  /// The budget of one acquisition; zero takes the wrapped source's, else 5 s.
  std::chrono::nanoseconds acquire_timeout{0};
  /// The wall clock that schedules renewals; none for the system clock.
  Clock clock;
};

/// The delay after `failures` consecutive failed renewals (counted before this one):
/// `initial` when failures <= 0 or the multiplier is 1, else min(max, initial ×
/// multiplier^failures), truncated to whole nanoseconds.
std::chrono::nanoseconds RetryDelay(int failures, std::chrono::nanoseconds initial,
                                    double multiplier, std::chrono::nanoseconds max);

/// See the file comment.
class CachedServiceTokener : public BearerTokener,
                             public Wrapper,
                             public LoggerSetter,
                             public MetricsSetter,
                             public Runnable,
                             public AcquisitionBudgetProvider,
                             public quorix::log::LogValuer,
                             public std::enable_shared_from_this<CachedServiceTokener> {
 public:
  /// Use NewCachedTokener.
  CachedServiceTokener(std::shared_ptr<BearerTokener> tokener, CacheRefreshSettings settings);
  ~CachedServiceTokener() override;

  /// The cached token (a hit), else the result of the shared request (a miss).
  quorix::Result<::vosdk::auth::BearerToken> BearerToken(const conn::CallContext& ctx) override;
  /// Drops `token` when it is still the cached one, then returns the wrapped source's answer.
  quorix::Status HandleError(const conn::CallContext& ctx, const ::vosdk::auth::BearerToken& token,
                             const quorix::Error& err) override;
  /// Renews the token in the background until `ctx` ends; returns the context's error.
  quorix::Status Run(const conn::CallContext& ctx) override;
  std::shared_ptr<BearerTokener> Unwrap() const override { return tokener_; }
  void SetLogger(quorix::log::Logger logger) override;
  /// Stores the sink and hands it to the wrapped source when that takes one.
  void SetMetrics(std::shared_ptr<Metrics> metrics) override;
  /// The acquisition timeout when set, else the wrapped source's positive budget, else 5 s.
  std::optional<std::chrono::nanoseconds> AcquisitionBudget() const override;
  /// Group: type = "CachedServiceTokener", tokener = the wrapped source.
  quorix::log::Value LogValue() const override;

  /// Replaces the timings (before use).
  void SetRefreshSettings(CacheRefreshSettings settings);
  /// When the background loop renews the cached token (the zero time for never).
  TimePoint RefreshAt() const;

 private:
  struct Flight;

  quorix::Result<::vosdk::auth::BearerToken> Request(const conn::CallContext& ctx, bool background);
  quorix::Result<::vosdk::auth::BearerToken> Acquire(const conn::CallContext& ctx, bool background);
  quorix::log::Logger GetLogger() const;

  const std::shared_ptr<BearerTokener> tokener_;
  CacheRefreshSettings settings_;
  AtomicMetrics metrics_;
  Ticker ticker_;

  mutable std::mutex logger_mu_;
  quorix::log::Logger logger_;  // guarded by logger_mu_

  std::mutex flight_mu_;
  std::shared_ptr<Flight> flight_;  // the request under way, guarded by flight_mu_

  mutable std::shared_mutex mu_;
  std::optional<::vosdk::auth::BearerToken> cache_;  // the current token, guarded by mu_
  TimePoint refresh_at_{};  // the renewal time (zero: none), guarded by mu_
  int retry_count_ = 0;     // failed renewals since the last stored token, guarded by mu_
};

/// The option that sets the timings of the first CachedServiceTokener of a chain.
class CacheRefreshOption : public TokenerOption {
 public:
  explicit CacheRefreshOption(CacheRefreshSettings settings) : settings_(std::move(settings)) {}
  void Apply(BearerTokener* tokener) const override;

 private:
  CacheRefreshSettings settings_;
};

/// A CacheRefreshOption.
std::shared_ptr<const Option> WithCacheRefreshSettings(CacheRefreshSettings settings);

/// A cache over `tokener`, with `options` applied to it in order.
std::shared_ptr<CachedServiceTokener> NewCachedTokener(
    std::shared_ptr<BearerTokener> tokener,
    const std::vector<std::shared_ptr<const Option>>& options = {});

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_CACHED_TOKENER_H_
