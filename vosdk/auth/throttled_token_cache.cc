#include "vosdk/auth/throttled_token_cache.h"

#include "vosdk/auth/token.h"

namespace vosdk::auth {

ThrottledTokenCache::ThrottledTokenCache(std::string path, std::chrono::nanoseconds throttle,
                                         std::string name, quorix::log::Logger logger, Clock clock)
    : cache_(std::move(path), std::move(logger), clock),
      name_(std::move(name)),
      clock_(std::move(clock)),
      throttle_(throttle),
      next_check_(clock_()) {}

void ThrottledTokenCache::SetCacheThrottle(std::chrono::nanoseconds throttle) {
  std::lock_guard lock(mu_);
  throttle_ = throttle;
}

quorix::Result<BearerToken> ThrottledTokenCache::Get(const conn::CallContext& ctx) {
  std::lock_guard lock(mu_);
  const TimePoint now = clock_();
  if (IsUsable(cached_token_, now) && now < next_check_) return cached_token_;
  return RefreshLocked(ctx);
}

quorix::Result<BearerToken> ThrottledTokenCache::Refresh(const conn::CallContext& ctx) {
  std::lock_guard lock(mu_);
  return RefreshLocked(ctx);
}

quorix::Result<BearerToken> ThrottledTokenCache::RefreshLocked(const conn::CallContext& ctx) {
  quorix::Result<BearerToken> token = cache_.Get(ctx, name_);
  if (!token) return quorix::Fail(quorix::Error::Wrap("get from cache", token.error()));
  cached_token_ = *token;
  next_check_ = clock_() + std::chrono::duration_cast<TimePoint::duration>(throttle_);
  return token;
}

quorix::Status ThrottledTokenCache::Set(const conn::CallContext& ctx, const BearerToken& token) {
  std::lock_guard lock(mu_);
  if (EqualToTheSecond(token, cached_token_)) return quorix::Ok();
  cached_token_ = token;
  if (quorix::Status s = cache_.Set(ctx, name_, token); !s)
    return quorix::Fail(quorix::Error::Wrap("set cache", s.error()));
  next_check_ = clock_() + std::chrono::duration_cast<TimePoint::duration>(throttle_);
  return quorix::Ok();
}

quorix::Status ThrottledTokenCache::Remove(const conn::CallContext& ctx) {
  std::lock_guard lock(mu_);
  if (IsEmpty(cached_token_)) return quorix::Ok();
  if (quorix::Status s = cache_.Remove(ctx, name_); !s)
    return quorix::Fail(quorix::Error::Wrap("remove from cache", s.error()));
  cached_token_ = BearerToken{};
  next_check_ = clock_();
  return quorix::Ok();
}

quorix::Status ThrottledTokenCache::RemoveIfEqual(const conn::CallContext& ctx,
                                                  const BearerToken& token) {
  std::lock_guard lock(mu_);
  if (IsEmpty(cached_token_)) return quorix::Ok();
  if (quorix::Status s = cache_.RemoveIfEqual(ctx, name_, token); !s) {
    return quorix::Fail(quorix::Error::Wrap("remove from cache", s.error()));
  }
  cached_token_ = BearerToken{};
  next_check_ = clock_();
  return quorix::Ok();
}

}  // namespace vosdk::auth
