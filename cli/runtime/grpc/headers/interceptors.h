// The CLI's two layers of the SDK's unary call chain.
//
// The region-routing one adds `x-region-routing-failover: allow` to every call. The
// incoming-headers one captures the response header and trailer metadata of the call and
// records, into the run's Container, the request ID, trace ID and trace link and the
// warnings that the platform sent in the `x-quorix-warnings-bin` trailer. It sits outside
// the SDK's retry and re-authentication layers, so what it records is the metadata of the
// call's last attempt; it records after failed calls too.
//
//   vosdk::WithDialOptions({vosdk::conn::WithChainUnaryInterceptor(CLIInterceptors(logger))})
#ifndef QUORIX_CLI_RUNTIME_GRPC_HEADERS_INTERCEPTORS_H_
#define QUORIX_CLI_RUNTIME_GRPC_HEADERS_INTERCEPTORS_H_

#include <memory>
#include <string_view>

#include "base/log.h"
#include "vosdk/conn/interceptor.h"

namespace quorix::cli::headers {

inline constexpr std::string_view kRequestIDKey = "x-request-id";
inline constexpr std::string_view kTraceIDKey = "x-trace-id";
inline constexpr std::string_view kTraceURLKey = "x-trace-ui";
/// A binary key: its values travel Base64-encoded over gRPC and arrive as raw bytes.
inline constexpr std::string_view kWarningsKey = "x-quorix-warnings-bin";

/// Adds the region failover permission to every call, unless `skip`.
std::shared_ptr<const vosdk::conn::UnaryInterceptor> RegionRoutingFailoverUnaryClientInterceptor(
    bool skip = false);

/// Records each call's response identifiers and warnings into the Container of the call's
/// context; logs through `logger`.
std::shared_ptr<const vosdk::conn::UnaryInterceptor> IncomingHeadersUnaryClientInterceptor(
    log::Logger logger);

/// What the dependency builder appends to the SDK's chain: the region-routing layer, then
/// the incoming-headers layer (outer first).
vosdk::conn::UnaryChain CLIInterceptors(log::Logger logger);

}  // namespace quorix::cli::headers

#endif  // QUORIX_CLI_RUNTIME_GRPC_HEADERS_INTERCEPTORS_H_
