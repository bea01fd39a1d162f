// The error kinds of the log API client, found anywhere in a call's error chain.
#ifndef QUORIX_O11Y_LOKIAPI_ERRORS_H_
#define QUORIX_O11Y_LOKIAPI_ERRORS_H_

#include <string>
#include <string_view>

#include "base/result.h"
#include "o11y/lokiapi/codec.h"

namespace o11y::lokiapi {

/// An answer other than 200 whose body was a JSON string: "code %d: <message>".
struct ErrorStatusCodeWithHeaders : quorix::ErrorKind {
  int status_code = 0;
  OptString trace_id;
  OptString x_trace_id;
  std::string response;  ///< the error text of the body
};
Error NewErrorStatusCodeWithHeaders(ErrorStatusCodeWithHeaders e);

/// An answer other than 200 whose body could not be read as a JSON string:
/// "default (code %d): <cause>". Its trace IDs stay reachable for the error report.
struct UnreadErrorAnswer : quorix::ErrorKind {
  int status_code = 0;
  OptString trace_id;
  OptString x_trace_id;
};
Error NewUnreadErrorAnswer(UnreadErrorAnswer e, Error cause);

/// A body that could not be decoded: "decode <content type>: <cause>"; the body stays
/// reachable for callers that show it.
struct DecodeBodyError : quorix::ErrorKind {
  std::string content_type;
  std::string body;
  /// The text with the body on a line of its own ("body: ...").
  std::string Detailed(const Error& self) const;
};
Error NewDecodeBodyError(std::string content_type, std::string body, Error cause);

/// A 200 or error answer whose media type is not JSON: "unexpected Content-Type: %s".
struct InvalidContentTypeError : quorix::ErrorKind {
  std::string content_type;
};
Error NewInvalidContentTypeError(std::string content_type);

/// The kind of the security source's "no credential to give" answer.
struct SkipClientSecurityError : quorix::ErrorKind {};
/// "skip client security": a security source returns it, alone or wrapped, to send the
/// request without an Authorization header.
Error ErrSkipClientSecurity();

/// The media type of a Content-Type value, lower case, parameters dropped; the errors read
/// "mime: ...".
quorix::Result<std::string> ParseMediaType(std::string_view value);

}  // namespace o11y::lokiapi

#endif  // QUORIX_O11Y_LOKIAPI_ERRORS_H_
