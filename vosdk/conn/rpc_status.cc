#include "vosdk/conn/rpc_status.h"

#include <fmt/format.h>

namespace vosdk::conn {

grpc::StatusCode StatusCodeFromNumber(int64_t code) {
  if (code < grpc::StatusCode::OK || code > grpc::StatusCode::UNAUTHENTICATED)
    return grpc::StatusCode::UNKNOWN;
  return static_cast<grpc::StatusCode>(code);
}

std::string CodeName(grpc::StatusCode code) {
  switch (code) {
    case grpc::StatusCode::OK:
      return "OK";
    case grpc::StatusCode::CANCELLED:
      return "Canceled";
    case grpc::StatusCode::UNKNOWN:
      return "Unknown";
    case grpc::StatusCode::INVALID_ARGUMENT:
      return "InvalidArgument";
    case grpc::StatusCode::DEADLINE_EXCEEDED:
      return "DeadlineExceeded";
    case grpc::StatusCode::NOT_FOUND:
      return "NotFound";
    case grpc::StatusCode::ALREADY_EXISTS:
      return "AlreadyExists";
    case grpc::StatusCode::PERMISSION_DENIED:
      return "PermissionDenied";
    case grpc::StatusCode::RESOURCE_EXHAUSTED:
      return "ResourceExhausted";
    case grpc::StatusCode::FAILED_PRECONDITION:
      return "FailedPrecondition";
    case grpc::StatusCode::ABORTED:
      return "Aborted";
    case grpc::StatusCode::OUT_OF_RANGE:
      return "OutOfRange";
    case grpc::StatusCode::UNIMPLEMENTED:
      return "Unimplemented";
    case grpc::StatusCode::INTERNAL:
      return "Internal";
    case grpc::StatusCode::UNAVAILABLE:
      return "Unavailable";
    case grpc::StatusCode::DATA_LOSS:
      return "DataLoss";
    case grpc::StatusCode::UNAUTHENTICATED:
      return "Unauthenticated";
    default:
      return fmt::format("Code({})", static_cast<int>(code));
  }
}

namespace {

std::string StatusText(grpc::StatusCode code, std::string_view message) {
  return fmt::format("rpc error: code = {} desc = {}", CodeName(code), message);
}

}  // namespace

quorix::Error StatusError(grpc::StatusCode code, std::string message, std::string details) {
  std::string text = StatusText(code, message);
  return quorix::Error::Of(RpcStatus(code, std::move(message), std::move(details)),
                           std::move(text));
}

quorix::Error StatusError(grpc::StatusCode code, std::string message, std::string details,
                          quorix::Error cause) {
  std::string text = StatusText(code, message);
  return quorix::Error::Of(RpcStatus(code, std::move(message), std::move(details)),
                           quorix::Error::WithCause(std::move(text), std::move(cause)));
}

quorix::Error FromGrpcStatus(const grpc::Status& status) {
  return StatusError(status.error_code(), status.error_message(), status.error_details());
}

grpc::StatusCode CodeOf(const quorix::Error* err) {
  if (!err) return grpc::StatusCode::OK;
  if (const RpcStatus* st = StatusOf(*err)) return st->code;
  return grpc::StatusCode::UNKNOWN;
}

}  // namespace vosdk::conn
