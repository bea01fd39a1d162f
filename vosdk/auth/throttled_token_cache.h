// An in-memory copy of one entry of the credentials cache file, trusted for a while.
//
// While the copy is usable and the throttle period (300 s) since the last read or write
// has not passed, Get answers from memory without touching the file; otherwise it reads
// the entry again. Writes go to the file only when the token changed. Thread-safe.
#ifndef QUORIX_VOSDK_AUTH_THROTTLED_TOKEN_CACHE_H_
#define QUORIX_VOSDK_AUTH_THROTTLED_TOKEN_CACHE_H_

#include <chrono>
#include <mutex>
#include <string>

#include "base/log.h"
#include "vosdk/auth/clock.h"
#include "vosdk/auth/token_cache.h"

namespace vosdk::auth {

/// See the file comment.
class ThrottledTokenCache {
 public:
  ThrottledTokenCache(std::string path, std::chrono::nanoseconds throttle, std::string name,
                      quorix::log::Logger logger, Clock clock);

  /// The copy while usable and before the next check, else Refresh.
  quorix::Result<BearerToken> Get(const conn::CallContext& ctx);
  /// The entry read from the file now ("get from cache: <cause>" on failure, nothing
  /// changed); the copy becomes it and the next check is a throttle period away.
  quorix::Result<BearerToken> Refresh(const conn::CallContext& ctx);
  /// Keeps `token` and stores it in the file unless it equals the copy ("set cache:
  /// <cause>" on failure: memory keeps it, the file does not).
  quorix::Status Set(const conn::CallContext& ctx, const BearerToken& token);
  /// Removes the entry from the file and empties the copy ("remove from cache: <cause>").
  quorix::Status Remove(const conn::CallContext& ctx);
  /// Removes the entry when it holds `token` and empties the copy.
  quorix::Status RemoveIfEqual(const conn::CallContext& ctx, const BearerToken& token);
  /// Sets the logger of the file cache.
  void SetLogger(quorix::log::Logger logger) { cache_.SetLogger(std::move(logger)); }
  /// Replaces the throttle period.
  void SetCacheThrottle(std::chrono::nanoseconds throttle);

 private:
  quorix::Result<BearerToken> RefreshLocked(const conn::CallContext& ctx);

  TokenCache cache_;
  const std::string name_;
  const Clock clock_;
  std::mutex mu_;
  std::chrono::nanoseconds throttle_;  // guarded by mu_
  BearerToken cached_token_;           // the copy of the entry, guarded by mu_
  TimePoint next_check_;               // guarded by mu_
};

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_THROTTLED_TOKEN_CACHE_H_
