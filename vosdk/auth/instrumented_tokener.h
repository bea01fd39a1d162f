// A wrapper that records the acquisitions of a source that records none itself.
#ifndef QUORIX_VOSDK_AUTH_INSTRUMENTED_TOKENER_H_
#define QUORIX_VOSDK_AUTH_INSTRUMENTED_TOKENER_H_

#include <memory>

#include "base/log.h"
#include "vosdk/auth/capabilities.h"
#include "vosdk/auth/clock.h"
#include "vosdk/auth/metrics.h"

namespace vosdk::auth {

/// Records TokenAcquire (attempt from the context, else 1) and TokenLifetime around the
/// wrapped source's BearerToken; everything else passes through unchanged.
class InstrumentedBearerTokener : public BearerTokener,
                                  public Wrapper,
                                  public MetricsSetter,
                                  public AcquisitionBudgetProvider,
                                  public Stringer,
                                  public quorix::log::LogValuer {
 public:
  explicit InstrumentedBearerTokener(std::shared_ptr<BearerTokener> tokener,
                                     Clock clock = SystemClock())
      : tokener_(std::move(tokener)), clock_(std::move(clock)) {}

  /// The wrapped source's token, recorded; "instrumented bearer tokener has no wrapped
  /// tokener" without one.
  quorix::Result<::vosdk::auth::BearerToken> BearerToken(const conn::CallContext& ctx) override;
  /// The wrapped source's answer.
  quorix::Status HandleError(const conn::CallContext& ctx, const ::vosdk::auth::BearerToken& token,
                             const quorix::Error& err) override;
  std::shared_ptr<BearerTokener> Unwrap() const override { return tokener_; }
  /// Stores the sink, then hands the same sink to the wrapped source when it takes one.
  void SetMetrics(std::shared_ptr<Metrics> metrics) override;
  /// The wrapped source's budget.
  std::optional<std::chrono::nanoseconds> AcquisitionBudget() const override;
  /// "InstrumentedBearerTokener(<wrapped source's text>)".
  std::string String() const override;
  /// Group: type = "InstrumentedBearerTokener", tokener = the wrapped source.
  quorix::log::Value LogValue() const override;
  /// The current sink.
  std::shared_ptr<Metrics> metrics() const { return metrics_.Load(); }

 private:
  std::shared_ptr<BearerTokener> tokener_;
  Clock clock_;
  AtomicMetrics metrics_;
};

}  // namespace vosdk::auth

#endif  // QUORIX_VOSDK_AUTH_INSTRUMENTED_TOKENER_H_
