// The idempotency key: one random key per logical call, sent as "x-idempotency-key".
//
// IdempotencyKeyInterceptor is the outermost layer of the SDK's chain, so every retry
// attempt and the attempt after re-authentication carry the same key, and the server can
// recognise repeats of a mutating call. Every unary call gets a key, reads included.
#ifndef QUORIX_VOSDK_CONN_IDEMPOTENCY_H_
#define QUORIX_VOSDK_CONN_IDEMPOTENCY_H_

#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/conn/call_option.h"
#include "vosdk/conn/interceptor.h"

namespace vosdk::conn {

/// The metadata key of the idempotency key (lower case, as sent).
inline constexpr std::string_view kIdempotencyKeyHeader = "x-idempotency-key";

/// A call option asking for a given idempotency key; the last non-empty one counts.
class IdempotencyKeyOption : public CallOption {
 public:
  explicit IdempotencyKeyOption(std::string key) : key_(std::move(key)) {}
  const std::string& key() const { return key_; }

 private:
  std::string key_;
};

/// An IdempotencyKeyOption with `key`.
std::shared_ptr<const CallOption> WithIdempotencyKey(std::string key);

/// `ctx` whose outgoing metadata holds `key` as the only idempotency key.
CallContext AddCustomIdempotencyKeyToOutgoingContext(const CallContext& ctx, std::string_view key);

/// `ctx` with a new random (version 4) UUID as idempotency key; "generate key: …" when
/// the random source fails.
quorix::Result<CallContext> AddNewIdempotencyKeyToOutgoingContext(const CallContext& ctx);

/// `ctx` unchanged when it already holds a key, else with a new one.
quorix::Result<CallContext> EnsureIdempotencyKeyInOutgoingContext(const CallContext& ctx);

/// A random version 4 UUID in canonical text (36 characters, lower-case hexadecimal).
quorix::Result<std::string> NewUUID();

/// Sets the call's key (an option's, else the caller's, else a new one) before the rest
/// of the chain; a failure ends the call with "idempotency key: …".
std::shared_ptr<const UnaryInterceptor> IdempotencyKeyInterceptor();

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_IDEMPOTENCY_H_
