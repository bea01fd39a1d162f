#include "vosdk/serviceerror/retriable.h"

#include <charconv>
#include <string_view>

#include "vosdk/conn/call_context.h"
#include "vosdk/conn/rpc_status.h"
#include "vosdk/serviceerror/service_error.h"

namespace vosdk::serviceerror {
namespace {

// Whether `message` holds `prefix` directly followed by a number from 520 to 529.
bool HasProxyStatus(std::string_view message, std::string_view prefix) {
  for (size_t pos = message.find(prefix); pos != std::string_view::npos;
       pos = message.find(prefix, pos + 1)) {
    std::string_view rest = message.substr(pos + prefix.size());
    size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits == 0) continue;
    long long code = 0;
    auto [end, ec] = std::from_chars(rest.data(), rest.data() + digits, code);
    if (ec != std::errc() || end != rest.data() + digits) continue;  // too large: no
    if (code >= 520 && code <= 529) return true;
  }
  return false;
}

}  // namespace

bool IsRetriableQuorixError(const quorix::Error& err) {
  if (err.Is<conn::ContextCanceledError>() || err.Is<conn::ContextDeadlineExceededError>()) {
    return false;
  }
  if (const auto* se = err.As<Error>()) {
    using RetryType = ::quorix::common::v1::ServiceError::RetryType;
    for (const auto& detail : se->details) {
      switch (detail->RetryType()) {
        case RetryType::ServiceError_RetryType_CALL:
          return true;
        case RetryType::ServiceError_RetryType_UNIT_OF_WORK:
        case RetryType::ServiceError_RetryType_NOTHING:
          return false;
        default:
          break;
      }
    }
  }
  if (const conn::RpcStatus* st = conn::StatusOf(err)) {
    switch (st->code) {
      case grpc::StatusCode::RESOURCE_EXHAUSTED:
      case grpc::StatusCode::UNAVAILABLE:
        return true;
      case grpc::StatusCode::UNKNOWN:
        // gRPC's own wording, and the wording of a peer that relays a proxy's answer.
        return HasProxyStatus(st->message, "Received http2 header with status: ") ||
               HasProxyStatus(st->message, "unexpected HTTP status code received from server: ");
      default:
        return false;
    }
  }
  return err.Message().find("name resolution") != std::string::npos;
}

std::shared_ptr<const conn::RetryOption> WithServiceRetry() {
  return conn::RetryIf(IsRetriableQuorixError);
}

}  // namespace vosdk::serviceerror
