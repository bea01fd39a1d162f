// RpcStatus: the gRPC status a failed call ended with, as an error kind.
//
// Every call failure that leaves the transport is an Error of kind RpcStatus, whose text is
// "rpc error: code = Unavailable desc = …". The status stays reachable through any later
// wrapping (StatusOf), so the retry predicate, the authentication step and the time-out
// decide by its code wherever the error went.
//
//   if (const RpcStatus* st = StatusOf(err); st && st->code == grpc::StatusCode::UNAVAILABLE)
#ifndef QUORIX_VOSDK_CONN_RPC_STATUS_H_
#define QUORIX_VOSDK_CONN_RPC_STATUS_H_

#include <grpcpp/support/status.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vosdk::conn {

/// A gRPC status: its code, message and the serialized google.rpc.Status of its details
/// (empty when the status has none).
struct RpcStatus : quorix::ErrorKind {
  RpcStatus(grpc::StatusCode code, std::string message, std::string details = {})
      : code(code), message(std::move(message)), details(std::move(details)) {}
  grpc::StatusCode code;
  std::string message;
  std::string details;
};

/// The status code of a number a service sent (a google.rpc.Status's code): UNKNOWN for a
/// number outside the codes, which no grpc::StatusCode may hold.
grpc::StatusCode StatusCodeFromNumber(int64_t code);

/// The name of a status code as it appears in error texts ("Unavailable",
/// "DeadlineExceeded"); "Code(N)" for a number outside the known codes.
std::string CodeName(grpc::StatusCode code);

/// An error of kind RpcStatus with the text "rpc error: code = <name> desc = <message>".
quorix::Error StatusError(grpc::StatusCode code, std::string message, std::string details = {});

/// The same error that also wraps `cause` (such as the end of the call's context), so that
/// the cause's kind is found in the chain too.
quorix::Error StatusError(grpc::StatusCode code, std::string message, std::string details,
                          quorix::Error cause);

/// The status of a failed grpc::Status as an error.
quorix::Error FromGrpcStatus(const grpc::Status& status);

/// The first RpcStatus in the chain of `err`, or null.
inline const RpcStatus* StatusOf(const quorix::Error& err) { return err.As<RpcStatus>(); }

/// The status code of `err`: OK for no error, UNKNOWN for an error without a status.
grpc::StatusCode CodeOf(const quorix::Error* err);

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_RPC_STATUS_H_
