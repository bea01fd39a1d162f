// The request metadata that marks every call of a run: the W3C trace parent, the name of
// the invoked command, and the permission to fail over to another region.
//
//   CallContext ctx = ContextWithContainer(CallContext(), container);
//   ctx = ContextWithTraceID(ctx);                        // traceparent, first Headers entry
//   ctx = ContextWithCLICommand(ctx, "compute.instance.get");
#ifndef QUORIX_CLI_RUNTIME_GRPC_HEADERS_REQUEST_METADATA_H_
#define QUORIX_CLI_RUNTIME_GRPC_HEADERS_REQUEST_METADATA_H_

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/environment.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::headers {

inline constexpr std::string_view kTraceParentKey = "traceparent";
inline constexpr std::string_view kCLICommandKey = "x-quorix-cli-command";
inline constexpr std::string_view kRegionRoutingFailoverKey = "x-region-routing-failover";

using TraceID = std::array<uint8_t, 16>;
using SpanID = std::array<uint8_t, 8>;

/// The trace ID an assistant asked for: exactly 32 digits or lower-case letters a-f, not
/// all zero. Anything else (upper case included) gives none.
std::optional<TraceID> ParseTraceID(std::string_view text);

/// `bytes` as lower-case hexadecimal digits.
std::string HexID(const uint8_t* bytes, size_t size);

/// Fills `out` from the operating system's secure random source; false on failure.
using RandomSource = std::function<bool(uint8_t* out, size_t size)>;

/// `ctx` with the run's trace identity: the trace ID of the assistant settings
/// (QUORIX_AI_ASSISTANT_EXTERNAL_DATA of `env`) when valid, else a random
/// one, and a random span ID, sent as `traceparent` ("00-<trace>-<span>-01") with every
/// call. When `ctx` carries a Container, the trace ID becomes a Headers entry.
vosdk::conn::CallContext ContextWithTraceID(const vosdk::conn::CallContext& ctx,
                                            const Environment& env);
/// The same with the random source given (tests).
vosdk::conn::CallContext ContextWithTraceID(const vosdk::conn::CallContext& ctx,
                                            const Environment& env, const RandomSource& random);

/// `ctx` whose outgoing metadata has `x-quorix-cli-command` set to `command_path` alone;
/// `ctx` unchanged for an empty path.
vosdk::conn::CallContext ContextWithCLICommand(const vosdk::conn::CallContext& ctx,
                                               std::string_view command_path);

/// `ctx` whose outgoing metadata has `x-region-routing-failover` set to "allow".
vosdk::conn::CallContext ContextWithRegionRoutingFailover(const vosdk::conn::CallContext& ctx);

}  // namespace quorix::cli::headers

#endif  // QUORIX_CLI_RUNTIME_GRPC_HEADERS_REQUEST_METADATA_H_
