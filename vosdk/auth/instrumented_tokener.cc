#include "vosdk/auth/instrumented_tokener.h"

#include "vosdk/auth/log_object.h"

namespace vosdk::auth {

quorix::Result<BearerToken> InstrumentedBearerTokener::BearerToken(const conn::CallContext& ctx) {
  if (!tokener_) return quorix::Fail("instrumented bearer tokener has no wrapped tokener");
  const auto start = std::chrono::steady_clock::now();
  quorix::Result<::vosdk::auth::BearerToken> token = tokener_->BearerToken(ctx);
  const auto latency = std::chrono::steady_clock::now() - start;
  if (!token) {
    metrics_.TokenAcquireError(ctx, this, latency, 0);
    return token;
  }
  metrics_.TokenAcquireSuccess(ctx, this, latency, 0, *token, clock_());
  return token;
}

quorix::Status InstrumentedBearerTokener::HandleError(const conn::CallContext& ctx,
                                                      const ::vosdk::auth::BearerToken& token,
                                                      const quorix::Error& err) {
  if (!tokener_) return quorix::Fail(err);
  return tokener_->HandleError(ctx, token, err);
}

void InstrumentedBearerTokener::SetMetrics(std::shared_ptr<Metrics> metrics) {
  metrics_.Store(metrics);
  PassMetrics(tokener_.get(), metrics);
}

std::optional<std::chrono::nanoseconds> InstrumentedBearerTokener::AcquisitionBudget() const {
  return ForwardAcquisitionBudget(tokener_.get());
}

std::string InstrumentedBearerTokener::String() const {
  return "InstrumentedBearerTokener(" + ObjectText(tokener_.get()) + ")";
}

quorix::log::Value InstrumentedBearerTokener::LogValue() const {
  return quorix::log::Value::Group{{"type", "InstrumentedBearerTokener"},
                                   {"tokener", ObjectValue(tokener_.get())}};
}

}  // namespace vosdk::auth
