#include "vosdk/auth/file_cached_tokener.h"

#include "base/fs/file_lock.h"
#include "vosdk/auth/log_object.h"
#include "vosdk/auth/token.h"
#include "vosdk/proto/tokensanitizer/held_secrets.h"

namespace vosdk::auth {

using quorix::Result;
using quorix::Status;

RenewableFileCachedTokener::RenewableFileCachedTokener(std::shared_ptr<NamedTokener> tokener,
                                                       Clock clock)
    : tokener_(std::move(tokener)), name_(tokener_->Name()), clock_(std::move(clock)) {
  SetLogger(quorix::log::Logger());
}

void RenewableFileCachedTokener::SetLogger(quorix::log::Logger logger) {
  std::lock_guard lock(mu_);
  logger_ = logger.With({{"name", "renewable_file_cached_tokener"},
                         {"token_name", name_},
                         {"safety_margin", std::chrono::nanoseconds(0)}});
  if (cache_) {
    logger_ = logger_.With({{"file_cache", cache_file_name_}});
    cache_->SetLogger(logger_);
  }
}

quorix::log::Logger RenewableFileCachedTokener::GetLogger() const {
  std::lock_guard lock(mu_);
  return logger_;
}

void RenewableFileCachedTokener::SetMetrics(std::shared_ptr<Metrics> metrics) {
  metrics_.Store(metrics);
  PassMetrics(tokener_.get(), metrics);
}

void RenewableFileCachedTokener::SetCacheThrottle(std::chrono::nanoseconds throttle) {
  std::lock_guard lock(mu_);
  throttle_ = throttle;
  if (cache_) cache_->SetCacheThrottle(throttle);
}

quorix::log::Value RenewableFileCachedTokener::LogValue() const {
  return quorix::log::Value::Group{{"type", "RenewableFileCachedTokener"},
                                   {"tokener", ObjectValue(tokener_.get())},
                                   {"name", name_}};
}

Result<ThrottledTokenCache*> RenewableFileCachedTokener::InitCache(const conn::CallContext&) {
  std::lock_guard lock(mu_);
  if (cache_) return cache_.get();
  Result<std::string> path = GetDefaultCacheFileName();
  if (!path) return quorix::Fail(quorix::Error::Wrap("get default cache file name", path.error()));
  logger_.Debug("no cache file name provided, using default", {{"file_cache", *path}});
  cache_file_name_ = *path;
  logger_ = logger_.With({{"file_cache", cache_file_name_}});
  logger_.Debug("initializing file cache");
  cache_ =
      std::make_unique<ThrottledTokenCache>(cache_file_name_, throttle_, name_, logger_, clock_);
  return cache_.get();
}

namespace {

bool CacheHeldElsewhere(const quorix::Error& e) { return e.Is<quorix::fs::LockWaitExpired>(); }

}  // namespace

void RenewableFileCachedTokener::GoOnWithoutCache(const quorix::Error& why) {
  std::lock_guard lock(mu_);
  if (!without_cache_) {
    logger_.Debug("credentials cache is held by another run, going on without it for this run",
                  {{"error", why}});
  }
  without_cache_ = true;
}

bool RenewableFileCachedTokener::WithoutCache() const {
  std::lock_guard lock(mu_);
  return without_cache_;
}

Result<BearerToken> RenewableFileCachedTokener::BearerTokenWithoutCache(
    const conn::CallContext& ctx) {
  {
    std::lock_guard lock(mu_);
    if (IsUsable(uncached_, clock_())) return uncached_;
  }
  Result<::vosdk::auth::BearerToken> fresh = tokener_->BearerToken(ctx);
  if (!fresh) {
    metrics_.CacheMiss(ctx, this, kResultError);
    return quorix::Fail(quorix::Error::Wrap("get from wrapped tokener", fresh.error()));
  }
  metrics_.CacheMiss(ctx, this, kResultSuccess);
  std::lock_guard lock(mu_);
  uncached_ = *fresh;
  logger_.Debug("new token kept for this run only, the credentials cache being held elsewhere");
  return fresh;
}

Result<BearerToken> RenewableFileCachedTokener::BearerToken(const conn::CallContext& ctx) {
  Result<ThrottledTokenCache*> cache = InitCache(ctx);
  if (!cache) return quorix::Fail(quorix::Error::Wrap("init cache", cache.error()));
  if (WithoutCache()) return BearerTokenWithoutCache(ctx);
  Result<::vosdk::auth::BearerToken> cached = (*cache)->Get(ctx);
  if (!cached && CacheHeldElsewhere(cached.error())) {
    GoOnWithoutCache(cached.error());
    return BearerTokenWithoutCache(ctx);
  }
  if (!cached) {
    metrics_.CacheMiss(ctx, this, kResultError);
    return quorix::Fail(quorix::Error::Wrap("get from cache", cached.error()));
  }
  // A stored token that no call could carry (one an older client kept, or a hand edited
  // into the file) is checked as a new one is, and replaced.
  const std::string_view fault = IsEmpty(*cached) ? "" : TokenFault(cached->token);
  if (IsUsable(*cached, clock_()) && fault.empty()) {
    tokensanitizer::HoldSecret(cached->token, tokensanitizer::SecretKind::kToken);
    metrics_.CacheHit(ctx, this);
    return cached;
  }
  const quorix::log::Logger logger = GetLogger();
  if (fault.empty()) {
    logger.Debug("cached token is empty or expired, requesting a new one");
  } else {
    logger.Debug("cached token cannot be sent, requesting a new one",
                 {{"token_name", name_}, {"reason", fault}});
  }
  Result<::vosdk::auth::BearerToken> fresh = tokener_->BearerToken(ctx);
  if (!fresh) {
    metrics_.CacheMiss(ctx, this, kResultError);
    return quorix::Fail(quorix::Error::Wrap("get from wrapped tokener", fresh.error()));
  }
  metrics_.CacheMiss(ctx, this, kResultSuccess);
  if (IsEmpty(*fresh)) {
    logger.Debug("received empty token from wrapped tokener, not saving to cache");
    return fresh;
  }
  if (Status stored = (*cache)->Set(ctx, *fresh); !stored && CacheHeldElsewhere(stored.error())) {
    metrics_.CacheStore(ctx, this, kResultError);
    GoOnWithoutCache(stored.error());
    std::lock_guard lock(mu_);
    uncached_ = *fresh;
  } else if (!stored) {
    metrics_.CacheStore(ctx, this, kResultError);
    logger.Error("failed to save token to cache",
                 {{"token_name", name_}, {"error", stored.error()}});
  } else {
    metrics_.CacheStore(ctx, this, kResultSuccess);
    logger.Debug("new token saved to cache", {{"token", TokenString(*fresh, clock_())}});
  }
  return fresh;
}

Status RenewableFileCachedTokener::HandleError(const conn::CallContext& ctx,
                                               const ::vosdk::auth::BearerToken& token,
                                               const quorix::Error& err) {
  Result<ThrottledTokenCache*> cache = InitCache(ctx);
  if (!cache) return quorix::Fail(quorix::Error::Wrap("init cache", cache.error()));
  const quorix::log::Logger logger = GetLogger();
  logger.Debug("handling error for token",
               {{"token", TokenString(token, clock_())}, {"error", err}});
  if (WithoutCache()) {
    {
      std::lock_guard lock(mu_);
      if (EqualToTheSecond(uncached_, token)) uncached_ = ::vosdk::auth::BearerToken{};
    }
    return tokener_->HandleError(ctx, token, err);
  }
  Result<::vosdk::auth::BearerToken> stored = (*cache)->Refresh(ctx);
  if (!stored && CacheHeldElsewhere(stored.error())) {
    GoOnWithoutCache(stored.error());
    return tokener_->HandleError(ctx, token, err);
  }
  if (!stored) {
    metrics_.CacheRefresh(ctx, this, kResultError);
    return quorix::Fail(
        quorix::Error::Join({err, quorix::Error::Wrap("refresh cache", stored.error())}));
  }
  if (!IsEmpty(*stored) && !EqualToTheSecond(*stored, token)) {
    // Another process stored a different token: the retry uses it.
    metrics_.CacheRefresh(ctx, this, kResultSuccess);
    logger.Info("token refreshed from cache", {{"token_name", name_}});
    return quorix::Ok();
  }
  if (EqualToTheSecond(*stored, token)) {
    if (Status removed = (*cache)->RemoveIfEqual(ctx, token);
        !removed && CacheHeldElsewhere(removed.error())) {
      GoOnWithoutCache(removed.error());
    } else if (!removed) {
      return quorix::Fail(
          quorix::Error::Join({err, quorix::Error::Wrap("remove from cache", removed.error())}));
    }
    metrics_.CacheInvalidate(ctx, this);
  }
  return tokener_->HandleError(ctx, token, err);
}

std::shared_ptr<RenewableFileCachedTokener> NewFileCacheTokener(
    std::shared_ptr<NamedTokener> tokener,
    const std::vector<std::shared_ptr<const Option>>& options, Clock clock) {
  auto cached = std::make_shared<RenewableFileCachedTokener>(std::move(tokener), std::move(clock));
  ApplyOptions(options, cached.get());
  return cached;
}

Result<BearerToken> InAppSyncTokener::BearerToken(const conn::CallContext& ctx) {
  std::lock_guard lock(mu_);
  return tokener_->BearerToken(ctx);
}

quorix::log::Value InAppSyncTokener::LogValue() const {
  return quorix::log::Value::Group{{"type", "InAppSyncTokener"},
                                   {"tokener", ObjectValue(tokener_.get())}};
}

std::shared_ptr<InAppSyncTokener> NewInAppSyncTokener(std::shared_ptr<BearerTokener> tokener) {
  return std::make_shared<InAppSyncTokener>(std::move(tokener));
}

}  // namespace vosdk::auth
