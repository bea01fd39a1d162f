// The unary call chain: interceptors above one transport.
//
// Each pooled connection runs every call through its chain of UnaryInterceptor layers,
// outermost first, and ends at the transport that puts the call on the wire. A layer sees
// the call context, the call (method path, request, response to fill) and the call
// options, and calls `next` zero, one or several times: the retry layer calls it once per
// attempt, the authentication layer again after a refreshed token, and each of those calls
// runs the rest of the chain afresh.
//
//   class Stamp : public UnaryInterceptor {
//     quorix::Status Intercept(const CallContext& ctx, const UnaryCall& call,
//                              const CallOptions& options, const UnaryNext& next) const override {
//       return next(ctx.WithOutgoingValue("x-stamp", "1"), call, options);
//     }
//   };
#ifndef QUORIX_VOSDK_CONN_INTERCEPTOR_H_
#define QUORIX_VOSDK_CONN_INTERCEPTOR_H_

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/conn/call_option.h"

namespace google::protobuf {
class Message;
}  // namespace google::protobuf

namespace vosdk::conn {

/// The response header of a call's latest attempt that got one, kept by the call itself:
/// layers that read the header of what they pass on (for the request ID of an error) read
/// it here rather than add a capture to the options of every call (see HeaderReader).
struct AttemptHeader {
  /// The header of the latest attempt that got one.
  Metadata metadata;
  /// How many attempts have written it.
  uint64_t writes = 0;
};

/// The fixed parts of one unary call.
struct UnaryCall {
  /// The method path, "/quorix.iam.v1.ProfileService/Get".
  std::string_view method;
  /// The request message.
  const google::protobuf::Message* request;
  /// The message the response is decoded into.
  google::protobuf::Message* response;
  /// Where the transport writes the response header of every attempt; null when the chain
  /// runs without one (layers then capture the header through their options).
  AttemptHeader* header = nullptr;
};

class UnaryNext;

/// One layer of the chain; holds no per-call state, so one instance serves every call.
class UnaryInterceptor {
 public:
  virtual ~UnaryInterceptor() = default;
  /// Handles one call, usually by calling `next` with a derived context or options.
  virtual quorix::Status Intercept(const CallContext& ctx, const UnaryCall& call,
                                   const CallOptions& options, const UnaryNext& next) const = 0;
};

/// The end of a chain: makes the call.
class UnaryInvoker {
 public:
  virtual ~UnaryInvoker() = default;
  /// Makes one call attempt.
  virtual quorix::Status Invoke(const CallContext& ctx, const UnaryCall& call,
                                const CallOptions& options) const = 0;
};

/// The interceptors of a chain, outermost first.
using UnaryChain = std::vector<std::shared_ptr<const UnaryInterceptor>>;

/// The rest of a chain after one layer.
class UnaryNext {
 public:
  UnaryNext(std::span<const std::shared_ptr<const UnaryInterceptor>> rest, const UnaryInvoker& end)
      : rest_(rest), end_(&end) {}

  /// Runs the remaining layers and the transport.
  quorix::Status operator()(const CallContext& ctx, const UnaryCall& call,
                            const CallOptions& options) const {
    if (rest_.empty()) return end_->Invoke(ctx, call, options);
    return rest_.front()->Intercept(ctx, call, options, UnaryNext(rest_.subspan(1), *end_));
  }

 private:
  std::span<const std::shared_ptr<const UnaryInterceptor>> rest_;
  const UnaryInvoker* end_;
};

/// Runs `call` through `chain` and then `end`.
inline quorix::Status InvokeChain(const UnaryChain& chain, const UnaryInvoker& end,
                                  const CallContext& ctx, const UnaryCall& call,
                                  const CallOptions& options) {
  return UnaryNext(chain, end)(ctx, call, options);
}

/// An interceptor made of a function with Intercept's signature (small layers and tests).
template <typename F>
std::shared_ptr<const UnaryInterceptor> MakeUnaryInterceptor(F fn) {
  class FuncInterceptor : public UnaryInterceptor {
   public:
    explicit FuncInterceptor(F fn) : fn_(std::move(fn)) {}
    quorix::Status Intercept(const CallContext& ctx, const UnaryCall& call,
                             const CallOptions& options, const UnaryNext& next) const override {
      return fn_(ctx, call, options, next);
    }

   private:
    F fn_;
  };
  return std::make_shared<const FuncInterceptor>(std::move(fn));
}

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_INTERCEPTOR_H_
