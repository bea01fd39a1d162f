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

class RetryLayer : public UnaryInterceptor {
 public:
  explicit RetryLayer(RetryOptions options) : settings_(DefaultRetrySettings()) {
    for (const auto& o : options) o->Apply(settings_);
  }

  Status Intercept(const CallContext& ctx, const UnaryCall& call, const CallOptions& options,
                   const UnaryNext& next) const override {
    // Retry options among the call's options override ours and stop here.
    const RetrySettings* settings = &settings_;
    RetrySettings per_call;
    CallOptions rest;
    bool has_retry_options = false;
    for (const auto& opt : options) {
      if (dynamic_cast<const RetryOption*>(opt.get())) has_retry_options = true;
    }
    if (has_retry_options) {
      per_call = settings_;
      rest.reserve(options.size());
      for (const auto& opt : options) {
        if (const auto* r = dynamic_cast<const RetryOption*>(opt.get())) {
          r->Apply(per_call);
        } else {
          rest.push_back(opt);
        }
      }
      settings = &per_call;
    }
    const CallOptions& pass = has_retry_options ? rest : options;

    if (settings->max_attempts == 0) return next(ctx, call, pass);
    Status last = quorix::Ok();
    for (unsigned attempt = 0; attempt < settings->max_attempts; ++attempt) {
      // The first attempt goes with the caller's context itself, later ones with a copy
      // that carries the attempt's number.
      CallContext numbered;
      if (attempt > 0) {
        const nanoseconds wait = settings->backoff ? settings->backoff(attempt) : nanoseconds(0);
        if (wait > nanoseconds(0)) {
          if (!ctx.SleepFor(std::chrono::duration_cast<CallContext::Clock::duration>(wait))) {
            return quorix::Fail(ContextEndError(ctx));
          }
        } else if (ctx.Done()) {
          return quorix::Fail(ContextEndError(ctx));
        }
        numbered = ctx.WithOutgoingValue(kRetryAttemptHeader, std::to_string(attempt));
      }
      const CallContext& attempt_ctx = attempt > 0 ? numbered : ctx;
      if (settings->per_attempt_timeout > nanoseconds(0)) {
        auto derived = attempt_ctx.WithTimeout(
            std::chrono::duration_cast<CallContext::Clock::duration>(
                settings->per_attempt_timeout));
        // The attempt's context goes before its scope, which then has nothing to cancel.
        const CancelScope cancel = std::move(derived.second);
        const CallContext bounded = std::move(derived.first);
        last = next(bounded, call, pass);
      } else {
        last = next(attempt_ctx, call, pass);
      }
      if (last) return last;
      const Error& err = last.error();
      const grpc::StatusCode code = CodeOf(&err);
      if (code == grpc::StatusCode::DEADLINE_EXCEEDED || code == grpc::StatusCode::CANCELLED) {
        if (ctx.Done()) return last;
        if (settings->per_attempt_timeout > nanoseconds(0)) continue;
      }
      if (!settings->retriable || !settings->retriable(err)) return last;
    }
    return last;
  }

 private:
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
  return MakeRetryOption([retriable = std::move(retriable)](RetrySettings& s) { s.retriable = retriable; });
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
