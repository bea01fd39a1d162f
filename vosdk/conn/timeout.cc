#include "vosdk/conn/timeout.h"

#include "vosdk/conn/rpc_status.h"

namespace vosdk::conn {
namespace {

using quorix::Error;
using quorix::Status;

class TimeoutLayer : public UnaryInterceptor {
 public:
  explicit TimeoutLayer(std::chrono::nanoseconds timeout) : timeout_(timeout) {}

  Status Intercept(const CallContext& ctx, const UnaryCall& call, const CallOptions& options,
                   const UnaryNext& next) const override {
    auto derived =
        ctx.WithTimeout(std::chrono::duration_cast<CallContext::Clock::duration>(timeout_));
    // The context goes before its scope (declared after it), so that the scope finds
    // nothing that could see the end and has nothing to cancel.
    const CancelScope cancel = std::move(derived.second);
    const CallContext bounded = std::move(derived.first);
    Status result = next(bounded, call, options);
    if (result) return result;
    const Error& err = result.error();
    const bool deadline = err.Is<ContextDeadlineExceededError>() ||
                          CodeOf(&err) == grpc::StatusCode::DEADLINE_EXCEEDED;
    // Only our own bound becomes a TimeoutError, never the caller's deadline.
    if (deadline && bounded.Done() && !ctx.Done()) return quorix::Fail(NewTimeoutError(err));
    return result;
  }

 private:
  std::chrono::nanoseconds timeout_;
};

}  // namespace

Error NewTimeoutError(Error wrapped) {
  return Error::Of(TimeoutError{}, Error::Wrap("vosdk request timeout", std::move(wrapped)));
}

std::shared_ptr<const UnaryInterceptor> UnaryClientTimeoutInterceptor(
    std::chrono::nanoseconds timeout) {
  return std::make_shared<const TimeoutLayer>(timeout);
}

}  // namespace vosdk::conn
