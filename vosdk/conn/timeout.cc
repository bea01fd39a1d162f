#include "vosdk/conn/timeout.h"

#include "vosdk/conn/rpc_status.h"

namespace vosdk::conn {
namespace {

using quorix::Error;
using quorix::Status;

// A failed call's error: a TimeoutError when our own bound ended it, never when the
// caller's deadline or cancellation did. Out of the way of the successful call's code.
[[gnu::cold, gnu::noinline]] Status Failure(Status result, const CallContext& bounded,
                                            const CallContext& ctx) {
  const Error& err = result.error();
  const bool deadline =
      err.Is<ContextDeadlineExceededError>() || CodeOf(&err) == grpc::StatusCode::DEADLINE_EXCEEDED;
  if (deadline && bounded.Done() && !ctx.Done()) return quorix::Fail(NewTimeoutError(err));
  return result;
}

class TimeoutLayer : public UnaryInterceptor {
 public:
  explicit TimeoutLayer(std::chrono::nanoseconds timeout)
      : timeout_(std::chrono::duration_cast<CallContext::Clock::duration>(timeout)) {}

  Status Intercept(const CallContext& ctx, const UnaryCall& call, const CallOptions& options,
                   const UnaryNext& next) const override {
    // A caller's deadline that comes first leaves nothing to bound: the bounded context
    // would end exactly when the caller's does, and its end would not be ours.
    if (ctx.DeadlineWithin(timeout_)) return next(ctx, call, options);
    // The scope outlives the context (declared before it), so that it finds nothing that
    // could see the end and has nothing to cancel.
    CancelScope cancel;
    auto derived = ctx.WithTimeout(timeout_);
    cancel = std::move(derived.second);
    const CallContext& bounded = derived.first;
    Status result = next(bounded, call, options);
    if (result) [[likely]] {
      return result;
    }
    return Failure(std::move(result), bounded, ctx);
  }

 private:
  CallContext::Clock::duration timeout_;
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
