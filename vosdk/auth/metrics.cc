#include "vosdk/auth/metrics.h"

namespace vosdk::auth {

const std::shared_ptr<Metrics>& Discard() {
  static const std::shared_ptr<Metrics> discard = std::make_shared<DiscardMetrics>();
  return discard;
}

void AtomicMetrics::Store(std::shared_ptr<Metrics> metrics) {
  metrics_.store(metrics ? std::move(metrics) : Discard());
}

std::shared_ptr<Metrics> AtomicMetrics::Load() const {
  std::shared_ptr<Metrics> m = metrics_.load();
  return m ? m : Discard();
}

void AtomicMetrics::TokenAcquireError(const conn::CallContext& ctx, const BearerTokener* source,
                                      std::chrono::nanoseconds latency, int attempt) const {
  Load()->TokenAcquire(ctx, KindOf(source), kResultError, latency,
                       TokenAcquireAttempt(ctx, attempt));
}

void AtomicMetrics::TokenAcquireSuccess(const conn::CallContext& ctx, const BearerTokener* source,
                                        std::chrono::nanoseconds latency, int attempt,
                                        const BearerToken& token, TimePoint now) const {
  Load()->TokenAcquire(ctx, KindOf(source), kResultSuccess, latency,
                       TokenAcquireAttempt(ctx, attempt));
  TokenLifetime(ctx, source, now, token);
}

void AtomicMetrics::TokenLifetime(const conn::CallContext& ctx, const BearerTokener* source,
                                  TimePoint now, const BearerToken& token) const {
  if (token.expires_at == TimePoint{}) return;
  auto remaining = std::chrono::duration_cast<std::chrono::nanoseconds>(token.expires_at - now);
  if (remaining < std::chrono::nanoseconds::zero()) remaining = std::chrono::nanoseconds::zero();
  Load()->TokenLifetime(ctx, KindOf(source), remaining);
}

void AtomicMetrics::TokenRefresh(const conn::CallContext& ctx, const BearerTokener* source,
                                 std::string_view result, std::chrono::nanoseconds duration) const {
  Load()->TokenRefresh(ctx, KindOf(source), result, duration, true);
}

void AtomicMetrics::CacheHit(const conn::CallContext& ctx, const BearerTokener* source) const {
  Load()->CacheHit(ctx, KindOf(source));
}

void AtomicMetrics::CacheMiss(const conn::CallContext& ctx, const BearerTokener* source,
                              std::string_view result) const {
  Load()->CacheMiss(ctx, KindOf(source), result);
}

void AtomicMetrics::CacheStore(const conn::CallContext& ctx, const BearerTokener* source,
                               std::string_view result) const {
  Load()->CacheStore(ctx, KindOf(source), result);
}

void AtomicMetrics::CacheRefresh(const conn::CallContext& ctx, const BearerTokener* source,
                                 std::string_view result) const {
  Load()->CacheRefresh(ctx, KindOf(source), result);
}

void AtomicMetrics::CacheInvalidate(const conn::CallContext& ctx,
                                    const BearerTokener* source) const {
  Load()->CacheInvalidate(ctx, KindOf(source));
}

void MetricsOption::Apply(BearerTokener* tokener) const {
  ApplyToTokenerOrWrapped(tokener, [&](BearerTokener* t) {
    auto* setter = dynamic_cast<MetricsSetter*>(t);
    if (setter == nullptr) return false;
    setter->SetMetrics(metrics_);
    return true;
  });
}

std::shared_ptr<const Option> WithMetrics(std::shared_ptr<Metrics> metrics) {
  return std::make_shared<const MetricsOption>(std::move(metrics));
}

void PassMetrics(BearerTokener* tokener, const std::shared_ptr<Metrics>& metrics) {
  if (auto* setter = dynamic_cast<MetricsSetter*>(tokener)) setter->SetMetrics(metrics);
}

}  // namespace vosdk::auth
