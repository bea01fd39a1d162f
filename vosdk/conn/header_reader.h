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
#include <memory>

#include "vosdk/conn/call_option.h"
#include "vosdk/conn/interceptor.h"

namespace vosdk::conn {

/// See the file comment. Lives on the stack of one pass of a layer.
class HeaderReader {
 public:
  // Inline for the call that keeps its header, the common case.
  HeaderReader(const UnaryCall& call, const CallOptions& options)
      : slot_(call.header), options_(options) {
    if (slot_) [[likely]] {
      writes_before_ = slot_->writes;
    } else {
      capture_ = std::make_unique<Capture>(options);
    }
  }
  HeaderReader(const HeaderReader&) = delete;
  HeaderReader& operator=(const HeaderReader&) = delete;

  /// The options to pass on: `options` itself, or with the capture added.
  const CallOptions& options() const { return capture_ ? capture_->options : options_; }
  /// The header of the latest attempt made since this reader was made that got one;
  /// empty when none did.
  const Metadata& header() const;

 private:
  // The header captured through an option, for a call that keeps none (one run outside
  // a Connection). Held apart and made and ended out of line, so that the reader of a
  // call that keeps its header is a few words on the stack with little code.
  struct Capture {
    explicit Capture(const CallOptions& passed);
    ~Capture();
    ScopedHeaderCapture header;
    CallOptions options;  // the options passed on, with the capture
  };

  const AttemptHeader* slot_;
  uint64_t writes_before_ = 0;
  const CallOptions& options_;
  std::unique_ptr<Capture> capture_;
};

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_HEADER_READER_H_
