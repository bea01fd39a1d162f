// The metrics sink of the configuration reader: the token sources' events, plus the
// loading of the configuration and the resolution of credentials.
#ifndef QUORIX_VOSDK_CONFIG_READER_METRICS_H_
#define QUORIX_VOSDK_CONFIG_READER_METRICS_H_

#include <chrono>
#include <memory>
#include <string_view>

#include "vosdk/auth/metrics.h"

namespace vosdk::config::reader {

/// The reader's sink: auth::Metrics and two events of its own.
class Metrics : public auth::Metrics {
 public:
  /// A load finished: `source` "file" or "preloaded", `status` "success" or "error".
  virtual void ConfigLoad(const conn::CallContext& ctx, std::string_view source,
                          std::string_view status, std::chrono::nanoseconds duration) = 0;
  /// Credentials were resolved: `source` "env", "token-file", "imds", "federation",
  /// "service-account" or "unknown".
  virtual void CredentialsResolve(const conn::CallContext& ctx, std::string_view source,
                                  std::string_view status, std::chrono::nanoseconds duration) = 0;
};

/// A reader sink over a token-source sink: the shared events go to it (to the discarding
/// sink when it is null), the reader's own events nowhere.
class ExpandedAuthMetrics : public Metrics {
 public:
  explicit ExpandedAuthMetrics(std::shared_ptr<auth::Metrics> auth_metrics)
      : auth_metrics_(std::move(auth_metrics)) {}

  void CacheHit(const conn::CallContext& ctx, std::string_view kind) override {
    Sink()->CacheHit(ctx, kind);
  }
  void CacheInvalidate(const conn::CallContext& ctx, std::string_view kind) override {
    Sink()->CacheInvalidate(ctx, kind);
  }
  void CacheMiss(const conn::CallContext& ctx, std::string_view kind,
                 std::string_view result) override {
    Sink()->CacheMiss(ctx, kind, result);
  }
  void CacheRefresh(const conn::CallContext& ctx, std::string_view kind,
                    std::string_view result) override {
    Sink()->CacheRefresh(ctx, kind, result);
  }
  void CacheStore(const conn::CallContext& ctx, std::string_view kind,
                  std::string_view result) override {
    Sink()->CacheStore(ctx, kind, result);
  }
  void TokenAcquire(const conn::CallContext& ctx, std::string_view kind, std::string_view result,
                    std::chrono::nanoseconds latency, int attempt) override {
    Sink()->TokenAcquire(ctx, kind, result, latency, attempt);
  }
  void TokenLifetime(const conn::CallContext& ctx, std::string_view kind,
                     std::chrono::nanoseconds remaining) override {
    Sink()->TokenLifetime(ctx, kind, remaining);
  }
  void TokenRefresh(const conn::CallContext& ctx, std::string_view kind, std::string_view result,
                    std::chrono::nanoseconds duration, bool background) override {
    Sink()->TokenRefresh(ctx, kind, result, duration, background);
  }
  void ConfigLoad(const conn::CallContext&, std::string_view, std::string_view,
                  std::chrono::nanoseconds) override {}
  void CredentialsResolve(const conn::CallContext&, std::string_view, std::string_view,
                          std::chrono::nanoseconds) override {}

  /// The wrapped sink (may be null).
  const std::shared_ptr<auth::Metrics>& auth_metrics() const { return auth_metrics_; }

 private:
  auth::Metrics* Sink() const {
    return auth_metrics_ ? auth_metrics_.get() : auth::Discard().get();
  }

  std::shared_ptr<auth::Metrics> auth_metrics_;
};

/// `metrics` itself when it is a reader sink already, else an ExpandedAuthMetrics over it.
inline std::shared_ptr<Metrics> ExpandAuthMetrics(std::shared_ptr<auth::Metrics> metrics) {
  if (auto full = std::dynamic_pointer_cast<Metrics>(metrics)) return full;
  return std::make_shared<ExpandedAuthMetrics>(std::move(metrics));
}

}  // namespace vosdk::config::reader

#endif  // QUORIX_VOSDK_CONFIG_READER_METRICS_H_
