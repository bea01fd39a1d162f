#include "vosdk/conn/retry.h"

#include <random>
#include <string>

#include "vosdk/conn/rpc_status.h"

namespace vosdk::conn {
namespace {

using quorix::Error;
using quorix::Status;
using std::chrono::nanoseconds;

template <typename F>
class FuncRetryOption : public RetryOption {
 public:
  explicit FuncRetryOption(F fn) : fn_(std::move(fn)) {}
  void Apply(RetrySettings& settings) const override { fn_(settings); }

 private:
  F fn_;
};

template <typename F>
std::shared_ptr<const RetryOption> MakeRetryOption(F fn) {
  return std::make_shared<const FuncRetryOption<F>>(std::move(fn));
}

bool DefaultRetriable(const Error& err) {
  const grpc::StatusCode code = CodeOf(&err);
  return code == grpc::StatusCode::RESOURCE_EXHAUSTED || code == grpc::StatusCode::UNAVAILABLE;
}

// The error of a call whose context ended while it waited to retry.
Error ContextEndError(const CallContext& ctx) {
  Status err = ctx.Err();
  Error cause = err ? ContextCanceled() : err.error();
  const bool deadline = cause.Is<ContextDeadlineExceededError>();
  return StatusError(deadline ? grpc::StatusCode::DEADLINE_EXCEEDED : grpc::StatusCode::CANCELLED,
                     cause.Message(), {}, cause);
}

// One attempt, under its own time-out when one is set and the call's deadline does not
// come first (the attempt's context would then end exactly when the call's does).
inline Status Attempt(const RetrySettings& settings, const CallContext& ctx, const UnaryCall& call,
                      const CallOptions& options, const UnaryNext& next) {
  const auto timeout =
      std::chrono::duration_cast<CallContext::Clock::duration>(settings.per_attempt_timeout);
  if (timeout <= CallContext::Clock::duration::zero() || ctx.DeadlineWithin(timeout)) {
    return next(ctx, call, options);
  }
  // The scope outlives the attempt's context, and then has nothing to cancel.
  CancelScope cancel;
  auto derived = ctx.WithTimeout(timeout);
  cancel = std::move(derived.second);
  return next(derived.first, call, options);
}

// The attempts after a failed first one, while the settings allow them.
[[gnu::cold, gnu::noinline]] Status Retry(const RetrySettings& settings, const CallContext& ctx,
                                          const UnaryCall& call, const CallOptions& options,
                                          const UnaryNext& next, Status last) {
  for (unsigned attempt = 1;; ++attempt) {
    const Error& err = last.error();
    const grpc::StatusCode code = CodeOf(&err);
    bool retry = false;
    if (code == grpc::StatusCode::DEADLINE_EXCEEDED || code == grpc::StatusCode::CANCELLED) {
      if (ctx.Done()) return last;
      // An attempt that ran out of its own time-out is followed by the next one.
      retry = settings.per_attempt_timeout > nanoseconds(0);
    }
    if (!retry && (!settings.retriable || !settings.retriable(err))) return last;
    if (attempt >= settings.max_attempts) return last;
    const nanoseconds wait = settings.backoff ? settings.backoff(attempt) : nanoseconds(0);
    if (wait > nanoseconds(0)) {
      if (!ctx.SleepFor(std::chrono::duration_cast<CallContext::Clock::duration>(wait))) {
        return quorix::Fail(ContextEndError(ctx));
      }
    } else if (ctx.Done()) {
      return quorix::Fail(ContextEndError(ctx));
    }
    // Later attempts go with a copy of the caller's context that carries their number.
    const CallContext numbered =
        ctx.WithOutgoingValue(kRetryAttemptHeader, std::to_string(attempt));
    last = Attempt(settings, numbered, call, options, next);
    if (last) return last;
  }
}

// The call under `settings`: the first attempt goes with the caller's context itself.
inline Status Attempts(const RetrySettings& settings, const CallContext& ctx, const UnaryCall& call,
                       const CallOptions& options, const UnaryNext& next) {
  if (settings.max_attempts == 0) return next(ctx, call, options);
  Status first = Attempt(settings, ctx, call, options, next);
  if (first) [[likely]] {
    return first;
  }
  return Retry(settings, ctx, call, options, next, std::move(first));
}

class RetryLayer : public UnaryInterceptor {
 public:
  explicit RetryLayer(RetryOptions options) : settings_(DefaultRetrySettings()) {
    for (const auto& o : options) o->Apply(settings_);
  }

  Status Intercept(const CallContext& ctx, const UnaryCall& call, const CallOptions& options,
                   const UnaryNext& next) const override {
    for (const auto& opt : options) {
      if (dynamic_cast<const RetryOption*>(opt.get())) [[unlikely]] {
        return WithCallSettings(ctx, call, options, next);
      }
    }
    return Attempts(settings_, ctx, call, options, next);
  }

 private:
  // Retry options among the call's options override ours and stop here; a copy of the
  // settings only for the calls that bring some.
  [[gnu::noinline]] Status WithCallSettings(const CallContext& ctx, const UnaryCall& call,
                                            const CallOptions& options,
                                            const UnaryNext& next) const {
    RetrySettings per_call = settings_;
    CallOptions rest;
    rest.reserve(options.size());
    for (const auto& opt : options) {
      if (const auto* r = dynamic_cast<const RetryOption*>(opt.get())) {
        r->Apply(per_call);
      } else {
        rest.push_back(opt);
      }
    }
    return Attempts(per_call, ctx, call, rest, next);
  }

  RetrySettings settings_;
};

}  // namespace

std::shared_ptr<const RetryOption> RetryMax(unsigned attempts) {
  return MakeRetryOption([attempts](RetrySettings& s) { s.max_attempts = attempts; });
}

std::shared_ptr<const RetryOption> RetryPerAttemptTimeout(nanoseconds timeout) {
  return MakeRetryOption([timeout](RetrySettings& s) { s.per_attempt_timeout = timeout; });
}

std::shared_ptr<const RetryOption> RetryIf(std::function<bool(const Error&)> retriable) {
  return MakeRetryOption(
      [retriable = std::move(retriable)](RetrySettings& s) { s.retriable = retriable; });
}

std::shared_ptr<const RetryOption> RetryBackoff(std::function<nanoseconds(unsigned)> backoff) {
  return MakeRetryOption([backoff = std::move(backoff)](RetrySettings& s) { s.backoff = backoff; });
}

nanoseconds DefaultRetryBackoff(unsigned) {
  thread_local std::minstd_rand rng{std::random_device{}()};
  std::uniform_real_distribution<double> factor(0.9, 1.1);
  return nanoseconds(static_cast<int64_t>(50'000'000 * factor(rng)));
}

RetrySettings DefaultRetrySettings() {
  RetrySettings s;
  s.retriable = DefaultRetriable;
  s.backoff = DefaultRetryBackoff;
  return s;
}

std::shared_ptr<const UnaryInterceptor> UnaryClientRetryInterceptor(RetryOptions options) {
  return std::make_shared<const RetryLayer>(std::move(options));
}

}  // namespace vosdk::conn
