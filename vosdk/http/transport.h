// Requests as the CLI's web-service clients make them (the log query API, the assistant,
// release downloads, update checks): one request in, one whole response out.
//
// A Transport is the seam that wrappers decorate (recording response headers into the
// run's container, logging) and that tests replace with a recording fake. NewTransport
// sends through the one client (client.h).
#ifndef QUORIX_VOSDK_HTTP_TRANSPORT_H_
#define QUORIX_VOSDK_HTTP_TRANSPORT_H_

#include <memory>
#include <string>

#include "base/result.h"
#include "vosdk/http/client.h"
#include "vosdk/http/header.h"

namespace vosdk::http {

/// A response read to its end.
struct Response {
  int status = 0;
  HeaderList headers;
  std::string body;
};

class Transport {
 public:
  virtual ~Transport() = default;
  /// Sends `request` under `request.context` and returns the response of any status; an
  /// error only when no response came back (refused, reset, timed out, cancelled,
  /// malformed).
  virtual quorix::Result<Response> RoundTrip(const Request& request) = 0;
};

/// A transport over a client of `proxy` and `options`; safe to use from several threads at
/// once.
std::shared_ptr<Transport> NewTransport(conn::ProxyRule proxy,
                                        ClientOptions options = WebServiceOptions());

}  // namespace vosdk::http

#endif  // QUORIX_VOSDK_HTTP_TRANSPORT_H_
