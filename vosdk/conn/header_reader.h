// HeaderReader: the response header of the calls a layer passes on.
//
// A layer that reads the header of what it passes on (the request ID its errors carry)
// needs the header of the latest attempt made below it. A call run by a Connection keeps
// that header itself (UnaryCall::header, written by the transport for every attempt), and
// the reader only notes how many attempts had written it before; for a call without that
// place it captures the header through an option added to the options it passes on.
//
//   HeaderReader header(call, options);
//   Status s = next(ctx, call, header.options());
//   std::string_view id = header.header().First("x-request-id");
#ifndef QUORIX_VOSDK_CONN_HEADER_READER_H_
#define QUORIX_VOSDK_CONN_HEADER_READER_H_

#include <cstdint>
#include <optional>

#include "vosdk/conn/call_option.h"
#include "vosdk/conn/interceptor.h"

namespace vosdk::conn {

/// See the file comment. Lives on the stack of one pass of a layer.
class HeaderReader {
 public:
  HeaderReader(const UnaryCall& call, const CallOptions& options);
  HeaderReader(const HeaderReader&) = delete;
  HeaderReader& operator=(const HeaderReader&) = delete;

  /// The options to pass on: `options` itself, or with the capture added.
  const CallOptions& options() const { return capture_ ? with_capture_ : options_; }
  /// The header of the latest attempt made since this reader was made that got one;
  /// empty when none did.
  const Metadata& header() const;

 private:
  const AttemptHeader* slot_;
  uint64_t writes_before_ = 0;
  const CallOptions& options_;
  std::optional<ScopedHeaderCapture> capture_;
  CallOptions with_capture_;
};

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_HEADER_READER_H_
