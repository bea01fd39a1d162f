// The service error: a failed API call with the platform's structured details.
//
// Every error that leaves the SDK's interceptor chain carries a serviceerror::Error kind:
// the call's error (`wrapped`, usually a gRPC status), the quorix.common.v1.ServiceError
// details decoded from its status, and the request ID the server returned in the
// "x-request-id" response header. The error's text is FormatDetails():
//
//   rpc error: code = InvalidArgument desc = bad name
//   request = 7f1c…
//   caused by service error:
//     Bad Request E42: service compute, violations:
//       name: too long
//
//   if (const auto* se = err.As<serviceerror::Error>()) { se->details … se->request_id … }
#ifndef QUORIX_VOSDK_SERVICEERROR_SERVICE_ERROR_H_
#define QUORIX_VOSDK_SERVICEERROR_SERVICE_ERROR_H_

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/error.h"
#include "vosdk/conn/interceptor.h"
#include "vosdk/conn/metadata.h"
#include "vosdk/serviceerror/detail.h"

namespace vosdk::serviceerror {

/// Renders one detail; an empty result means the detail's own String().
using DetailFormatter = std::function<std::string(const Detail&)>;

/// The service error kind; see the file comment.
struct Error : quorix::ErrorKind {
  explicit Error(quorix::Error wrapped) : wrapped(std::move(wrapped)) {}

  /// The underlying error (the call's status error, or an operation's error).
  quorix::Error wrapped;
  /// The decoded details in order: the status's, then the caller's extra ones.
  std::vector<std::shared_ptr<const Detail>> details;
  /// The first "x-request-id" value of the response header; empty when none came.
  std::string request_id;

  /// The error's text: the wrapped text, the request part and the details, each detail
  /// rendered by `formatter` (or its own String() when the formatter is absent or answers
  /// empty).
  std::string FormatDetails(const DetailFormatter& formatter = nullptr) const;
};

/// `err` as a service error with the details of its status and of `extra`, and the
/// request ID of `header`. An error whose chain holds a service error already is returned
/// unchanged.
quorix::Error FromRPCError(const quorix::Error& err, const conn::Metadata& header,
                           std::span<const google::protobuf::Any> extra = {});

/// The same decoding without a response header, for errors that did not come from a call:
/// `err` unchanged when no detail decodes.
quorix::Error FromError(const quorix::Error& err,
                        std::span<const google::protobuf::Any> extra = {});

/// The innermost layer of the chain: turns every call failure into a service error.
std::shared_ptr<const conn::UnaryInterceptor> UnaryClientInterceptor();

}  // namespace vosdk::serviceerror

#endif  // QUORIX_VOSDK_SERVICEERROR_SERVICE_ERROR_H_
