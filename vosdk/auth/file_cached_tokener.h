// The credentials cache file in front of a source that is costly to ask (a browser
// sign-in, a token exchange), so that later commands and other processes reuse its token
// until it expires or is refused.
//
//   auto cached = NewFileCacheTokener(named_exchange, options);   // no file access yet
//   Result<BearerToken> t = cached->BearerToken(ctx);   // memory, the file, or a new token
//
// The entry's key is the wrapped source's Name. When a call is refused, HandleError reads
// the file at once: a different token stored by another process is adopted; the refused
// one is removed, so the next BearerToken acquires a new token. A stored token that no
// request header could carry (token.h, TokenFault) is no hit: a new one replaces it.
//
// Another run that holds the file's lock is waited for a while (token_cache.h); past that,
// this run goes on without the file: its tokens come from the wrapped source and are kept
// in memory only, with a debug line saying so.
//
// Tokens are compared at the file's precision (whole seconds), so a token acquired here
// equals its stored copy. All state is guarded: calls may overlap freely.
#ifndef QUORIX_VOSDK_AUTH_FILE_CACHED_TOKENER_H_
#define QUORIX_VOSDK_AUTH_FILE_CACHED_TOKENER_H_

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/log.h"
#include "vosdk/auth/capabilities.h"
#include "vosdk/auth/clock.h"
#include "vosdk/auth/metrics.h"
#include "vosdk/auth/throttled_token_cache.h"

namespace vosdk::auth {

/// See the file comment.
class RenewableFileCachedTokener : public NamedTokener,
                                   public Wrapper,
                                   public LoggerSetter,
                                   public MetricsSetter,
                                   public AcquisitionBudgetProvider,
                                   public quorix::log::LogValuer {
 public:
  /// Use NewFileCacheTokener.
  RenewableFileCachedTokener(std::shared_ptr<NamedTokener> tokener, Clock clock);

  /// A usable cached token (a hit), else a new one from the wrapped source, stored.
  quorix::Result<::vosdk::auth::BearerToken> BearerToken(const conn::CallContext& ctx) override;
  /// Adopts a different stored token or removes the refused one, then returns the wrapped
  /// source's answer.
  quorix::Status HandleError(const conn::CallContext& ctx, const ::vosdk::auth::BearerToken& token,
                             const quorix::Error& err) override;
  /// The cache name: the wrapped source's Name.
  std::string Name() const override { return name_; }
  std::shared_ptr<BearerTokener> Unwrap() const override { return tokener_; }
  void SetLogger(quorix::log::Logger logger) override;
  /// Stores the sink, then hands it to the wrapped source when that takes one.
  void SetMetrics(std::shared_ptr<Metrics> metrics) override;
  std::optional<std::chrono::nanoseconds> AcquisitionBudget() const override {
    return ForwardAcquisitionBudget(tokener_.get());
  }
  /// Group: type = "RenewableFileCachedTokener", tokener, name.
  quorix::log::Value LogValue() const override;

  /// Replaces the throttle period (default 300 s).
  void SetCacheThrottle(std::chrono::nanoseconds throttle);

 private:
  quorix::Result<ThrottledTokenCache*> InitCache(const conn::CallContext& ctx);
  quorix::log::Logger GetLogger() const;
  // From now on, this run does without the file (held elsewhere, as `why` tells).
  void GoOnWithoutCache(const quorix::Error& why);
  bool WithoutCache() const;
  // The token of this run kept in memory while usable, else a new one from the source.
  quorix::Result<::vosdk::auth::BearerToken> BearerTokenWithoutCache(const conn::CallContext& ctx);

  const std::shared_ptr<NamedTokener> tokener_;
  const std::string name_;
  const Clock clock_;
  AtomicMetrics metrics_;

  mutable std::mutex mu_;
  std::chrono::nanoseconds throttle_ = std::chrono::seconds(300);  // guarded by mu_
  std::string cache_file_name_;                                    // guarded by mu_
  quorix::log::Logger logger_;                  // with this source's attributes; guarded by mu_
  std::unique_ptr<ThrottledTokenCache> cache_;  // made on first use, guarded by mu_
  bool without_cache_ = false;                  // the file is held elsewhere; guarded by mu_
  ::vosdk::auth::BearerToken uncached_;         // this run's token then; guarded by mu_
};

/// A file cache over `tokener` with `options` applied in order (options it does not take
/// go on to the wrapped sources).
std::shared_ptr<RenewableFileCachedTokener> NewFileCacheTokener(
    std::shared_ptr<NamedTokener> tokener,
    const std::vector<std::shared_ptr<const Option>>& options = {}, Clock clock = SystemClock());

/// Serialises BearerToken of the wrapped chain within the process, so at most one
/// acquisition (one browser sign-in) runs at a time; HandleError is not serialised.
class InAppSyncTokener : public BearerTokener,
                         public Wrapper,
                         public MetricsSetter,
                         public AcquisitionBudgetProvider,
                         public quorix::log::LogValuer {
 public:
  explicit InAppSyncTokener(std::shared_ptr<BearerTokener> tokener)
      : tokener_(std::move(tokener)) {}

  /// The wrapped source's answer, obtained while holding the lock.
  quorix::Result<::vosdk::auth::BearerToken> BearerToken(const conn::CallContext& ctx) override;
  quorix::Status HandleError(const conn::CallContext& ctx, const ::vosdk::auth::BearerToken& token,
                             const quorix::Error& err) override {
    return tokener_->HandleError(ctx, token, err);
  }
  std::shared_ptr<BearerTokener> Unwrap() const override { return tokener_; }
  void SetMetrics(std::shared_ptr<Metrics> metrics) override {
    PassMetrics(tokener_.get(), metrics);
  }
  std::optional<std::chrono::nanoseconds> AcquisitionBudget() const override {
    return ForwardAcquisitionBudget(tokener_.get());
  }
  /// Group: type = "InAppSyncTokener", tokener.
  quorix::log::Value LogValue() const override;

 private:
  const std::shared_ptr<BearerTokener> tokener_;
  std::mutex mu_;
};

/// An InAppSyncTokener over `tokener`.
std::shared_ptr<InAppSyncTokener> NewInAppSyncTokener(std::shared_ptr<BearerTokener> tokener);

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_FILE_CACHED_TOKENER_H_
