// What token sources report, and where it goes.
//
// A source keeps an AtomicMetrics holder; its recording operations compute the kind
// label of the recording source (TypeOfTokener, "custom" without one) and make one call
// on the sink. The holder starts on the sink that discards, and SetMetrics replaces the
// sink with one atomic store while other threads record, without locks.
//
//   AtomicMetrics metrics;
//   metrics.CacheHit(ctx, this);               // to DiscardMetrics until a sink is stored
//   metrics.Store(std::make_shared<MySink>());
//
// A sink is called from whichever thread records, possibly from several at once.
#ifndef QUORIX_VOSDK_AUTH_METRICS_H_
#define QUORIX_VOSDK_AUTH_METRICS_H_

#include <atomic>
#include <chrono>
#include <memory>
#include <string_view>

#include "vosdk/auth/bearer_token.h"
#include "vosdk/auth/capabilities.h"
#include "vosdk/auth/clock.h"
#include "vosdk/conn/call_context.h"

namespace vosdk::auth {

/// The results recorded with an event.
inline constexpr std::string_view kResultSuccess = "success";
inline constexpr std::string_view kResultError = "error";

/// The sink of the token sources' events. `kind` is the recording source's kind label.
class Metrics {
 public:
  virtual ~Metrics() = default;
  /// A cache answered from what it holds.
  virtual void CacheHit(const conn::CallContext& ctx, std::string_view kind) = 0;
  /// A cache dropped its token after an authentication failure.
  virtual void CacheInvalidate(const conn::CallContext& ctx, std::string_view kind) = 0;
  /// A cache held no usable token; `result` tells whether one was then obtained.
  virtual void CacheMiss(const conn::CallContext& ctx, std::string_view kind,
                         std::string_view result) = 0;
  /// A cache re-read its stored entry after an authentication failure.
  virtual void CacheRefresh(const conn::CallContext& ctx, std::string_view kind,
                            std::string_view result) = 0;
  /// A cache tried to store a new token.
  virtual void CacheStore(const conn::CallContext& ctx, std::string_view kind,
                          std::string_view result) = 0;
  /// A source finished one token acquisition.
  virtual void TokenAcquire(const conn::CallContext& ctx, std::string_view kind,
                            std::string_view result, std::chrono::nanoseconds latency,
                            int attempt) = 0;
  /// A source obtained a token with an expiry; `remaining` is never negative.
  virtual void TokenLifetime(const conn::CallContext& ctx, std::string_view kind,
                             std::chrono::nanoseconds remaining) = 0;
  /// A background refresh finished; `background` is always true here.
  virtual void TokenRefresh(const conn::CallContext& ctx, std::string_view kind,
                            std::string_view result, std::chrono::nanoseconds duration,
                            bool background) = 0;
};

/// A sink that does nothing.
class DiscardMetrics : public Metrics {
 public:
  void CacheHit(const conn::CallContext&, std::string_view) override {}
  void CacheInvalidate(const conn::CallContext&, std::string_view) override {}
  void CacheMiss(const conn::CallContext&, std::string_view, std::string_view) override {}
  void CacheRefresh(const conn::CallContext&, std::string_view, std::string_view) override {}
  void CacheStore(const conn::CallContext&, std::string_view, std::string_view) override {}
  void TokenAcquire(const conn::CallContext&, std::string_view, std::string_view,
                    std::chrono::nanoseconds, int) override {}
  void TokenLifetime(const conn::CallContext&, std::string_view,
                     std::chrono::nanoseconds) override {}
  void TokenRefresh(const conn::CallContext&, std::string_view, std::string_view,
                    std::chrono::nanoseconds, bool) override {}
};

/// The process-wide DiscardMetrics.
const std::shared_ptr<Metrics>& Discard();

/// An atomically replaceable sink with the recording operations of the sources.
class AtomicMetrics {
 public:
  AtomicMetrics() = default;
  AtomicMetrics(const AtomicMetrics&) = delete;
  AtomicMetrics& operator=(const AtomicMetrics&) = delete;

  /// Publishes `metrics` (null: the discarding sink).
  void Store(std::shared_ptr<Metrics> metrics);
  /// The current sink; never null.
  std::shared_ptr<Metrics> Load() const;

  /// TokenAcquire "error" with the attempt of TokenAcquireAttempt(ctx, attempt).
  void TokenAcquireError(const conn::CallContext& ctx, const BearerTokener* source,
                         std::chrono::nanoseconds latency, int attempt) const;
  /// TokenAcquire "success" as above, then TokenLifetime of `token` at `now`.
  void TokenAcquireSuccess(const conn::CallContext& ctx, const BearerTokener* source,
                           std::chrono::nanoseconds latency, int attempt, const BearerToken& token,
                           TimePoint now) const;
  /// TokenLifetime with the time from `now` to the expiry (0 when past); nothing for a
  /// token without expiry.
  void TokenLifetime(const conn::CallContext& ctx, const BearerTokener* source, TimePoint now,
                     const BearerToken& token) const;
  /// TokenRefresh with the flag set.
  void TokenRefresh(const conn::CallContext& ctx, const BearerTokener* source,
                    std::string_view result, std::chrono::nanoseconds duration) const;
  void CacheHit(const conn::CallContext& ctx, const BearerTokener* source) const;
  void CacheMiss(const conn::CallContext& ctx, const BearerTokener* source,
                 std::string_view result) const;
  void CacheStore(const conn::CallContext& ctx, const BearerTokener* source,
                  std::string_view result) const;
  void CacheRefresh(const conn::CallContext& ctx, const BearerTokener* source,
                    std::string_view result) const;
  void CacheInvalidate(const conn::CallContext& ctx, const BearerTokener* source) const;

 private:
  std::atomic<std::shared_ptr<Metrics>> metrics_;
};

/// The option that gives a chain a sink: the outermost MetricsSetter gets it.
class MetricsOption : public TokenerOption {
 public:
  explicit MetricsOption(std::shared_ptr<Metrics> metrics) : metrics_(std::move(metrics)) {}
  void Apply(BearerTokener* tokener) const override;
  /// The sink.
  const std::shared_ptr<Metrics>& metrics() const { return metrics_; }

 private:
  std::shared_ptr<Metrics> metrics_;
};

/// A MetricsOption over `metrics`.
std::shared_ptr<const Option> WithMetrics(std::shared_ptr<Metrics> metrics);

/// Sets the sink of `tokener` when it is a MetricsSetter.
void PassMetrics(BearerTokener* tokener, const std::shared_ptr<Metrics>& metrics);

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_METRICS_H_
