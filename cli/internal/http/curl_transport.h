// The plain-HTTP transport of the CLI over libcurl.
//
// The URL goes out exactly as given (no path normalisation), only http and https are
// spoken, redirects are not followed (a redirect comes back as the 3xx answer it is), TLS
// peers and host names are verified, and the request's call context bounds it: its
// deadline is the transfer's time-out and its cancellation aborts the transfer at once.
// A header name or value holding a line break is refused before anything is sent.
#ifndef QUORIX_CLI_INTERNAL_HTTP_CURL_TRANSPORT_H_
#define QUORIX_CLI_INTERNAL_HTTP_CURL_TRANSPORT_H_

#include <chrono>
#include <memory>
#include <string>

#include "cli/internal/http/transport.h"

namespace quorix::cli::http {

struct CurlOptions {
  /// A file of PEM certificates to trust instead of the system's (tests' own CA).
  std::string ca_file;
  /// How long connecting may take.
  std::chrono::milliseconds connect_timeout{std::chrono::seconds(30)};
};

/// A transport over libcurl; safe to use from several threads at once. Connections are
/// kept and reused between requests.
std::shared_ptr<Transport> NewCurlTransport(CurlOptions options = {});

/// The process-wide default transport (a curl transport with default options).
std::shared_ptr<Transport> DefaultTransport();

}  // namespace quorix::cli::http

#endif  // QUORIX_CLI_INTERNAL_HTTP_CURL_TRANSPORT_H_
