// The response headers and warnings trailers that the API calls of one run return.
//
// The entry makes one Container per run and puts it into the run's call context; the
// CLI's incoming-headers interceptor and HTTP transport append one Headers and one
// Trailers entry per response; at the end of the run the warning printer reads the
// trailers and the error report the headers; the run files its own warnings there too.
// Both lists only grow. An entry with nothing in it (no identifier, no warning) is only
// counted, so that a list of thousands of pages from a service that sends none keeps
// nothing for them.
#ifndef QUORIX_CLI_RUNTIME_GRPC_HEADERS_CONTAINER_H_
#define QUORIX_CLI_RUNTIME_GRPC_HEADERS_CONTAINER_H_

#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "quorix/common/v1/warning.pb.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::headers {

/// The support identifiers of one response (or, first, of the run itself).
struct Headers {
  std::string RequestID;
  std::string TraceID;
  std::string TraceURL;

  bool operator==(const Headers&) const = default;
};

/// The warnings of one response; null when the response carried none. Own: the run's own
/// warnings (AddOwnWarnings), whose texts are shown as they are, never read as templates.
struct Trailers {
  std::shared_ptr<quorix::common::v1::Warnings> Warnings;
  bool Own = false;
};

/// The run's collector; shared by every thread that makes calls. See the file comment.
class Container {
 public:
  void AddHeaders(std::string request_id, std::string trace_id, std::string trace_url);
  void AddTrailers(std::shared_ptr<quorix::common::v1::Warnings> warnings);
  /// Files warnings of the run's own (a pager that failed, say) among the responses' ones,
  /// for the warning printer at the end of the run.
  void AddOwnWarnings(std::shared_ptr<quorix::common::v1::Warnings> warnings);
  /// Copies of the entries, in the order they were added.
  std::vector<Headers> GetHeaders() const;
  /// Copies of the entries; the Warnings messages are shared, not copied.
  std::vector<Trailers> GetTrailers() const;

 private:
  mutable std::mutex mu_;
  // The entries that hold something, each with its place among all of them.
  std::vector<std::pair<size_t, Headers>> headers_;
  std::vector<std::pair<size_t, Trailers>> trailers_;
  size_t header_count_ = 0;
  size_t trailer_count_ = 0;
};

/// `ctx` carrying `container`.
vosdk::conn::CallContext ContextWithContainer(const vosdk::conn::CallContext& ctx,
                                              std::shared_ptr<Container> container);

/// The container `ctx` carries, or null. Every run the entry starts carries one in its call
/// context (main/entry.cc), so a run's calls, its update warning and its help's warnings
/// reach its end. A call made outside any run has none (a completion's listing of the
/// profiles, a call the SDK makes in a context of its own): what it would file, the
/// response's identifiers and warnings or a warning of its own, is dropped, as no run's end
/// is there to show it. Every reader goes by that one rule, so a run's output is the same
/// whichever part files it.
std::shared_ptr<Container> ContainerFromContext(const vosdk::conn::CallContext& ctx);

}  // namespace quorix::cli::headers

#endif  // QUORIX_CLI_RUNTIME_GRPC_HEADERS_CONTAINER_H_
