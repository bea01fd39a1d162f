// HTTP requests as the CLI's plain-HTTPS clients make them (the log query API, the
// assistant, release downloads): one request in, one whole response out.
//
// A Transport is the seam that wrappers decorate (recording response headers into the
// run's container, logging) and that tests replace with a recording fake.
#ifndef QUORIX_CLI_INTERNAL_HTTP_TRANSPORT_H_
#define QUORIX_CLI_INTERNAL_HTTP_TRANSPORT_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::http {

/// Header fields in the order they were given or received; names compare without case.
using HeaderList = std::vector<std::pair<std::string, std::string>>;

/// Every value of the fields named `name` (compared without case), in order.
std::vector<std::string> HeaderValues(const HeaderList& headers, std::string_view name);
/// The first value of the field named `name`, or "".
std::string HeaderValue(const HeaderList& headers, std::string_view name);

struct Request {
  std::string method = "GET";
  /// The whole URL; the path and query are sent exactly as written here.
  std::string url;
  HeaderList headers;
  std::string body;
  /// Deadline and cancellation of the request, and the run's values (its container).
  vosdk::conn::CallContext context;
};

struct Response {
  int status = 0;
  HeaderList headers;
  std::string body;
};

class Transport {
 public:
  virtual ~Transport() = default;
  /// Sends `request` and returns the response of any status; an error only when no
  /// response came back (refused, reset, timed out, cancelled, malformed).
  virtual Result<Response> RoundTrip(const Request& request) = 0;
};

}  // namespace quorix::cli::http

#endif  // QUORIX_CLI_INTERNAL_HTTP_TRANSPORT_H_
