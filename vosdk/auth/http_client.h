// A small HTTP/1.1 client for the instance-metadata service and the sign-in's token
// requests: plain HTTP, and HTTPS through OpenSSL.
//
// The metadata service is a plain-HTTP endpoint on the machine's own network; a sign-in
// provider's token endpoint is HTTPS. This client speaks just what those need, over a TCP
// socket, so the program links no HTTP library: one request per connection, bodies
// framed by Content-Length, chunked encoding or the end of the connection, redirections
// followed (at most 10; never from https to http). Every wait (connecting, the TLS
// handshake, sending, reading the answer and its body) ends when the call context does.
//
// HTTPS always verifies the peer: its chain against the trusted roots (the system's,
// which OpenSSL lets the standard SSL_CERT_FILE and SSL_CERT_DIR variables replace, or
// the CA file of ClientOptions) and its name against the URL's host (a DNS name or an IP
// address). TLS 1.2 is the least version spoken.
//
//   http::Request request{.url = "http://127.0.0.1:8080/v1/iam/sa/token", .headers = {{"Metadata",
//   "true"}}}; Result<http::Response> response = http::DefaultClient()->Do(ctx, request);
//   Result<std::string> body = http::ReadAtMost(*response->body, 65536);
//
// Errors read like `Get "http://…": dial tcp 127.0.0.1:1: connect: connection refused`;
// a context that ends gives its own error ("context deadline exceeded") as the cause.
#ifndef QUORIX_VOSDK_AUTH_HTTP_CLIENT_H_
#define QUORIX_VOSDK_AUTH_HTTP_CLIENT_H_

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "vosdk/conn/call_context.h"

namespace vosdk::auth::http {

/// A header field.
struct Header {
  std::string name;
  std::string value;
};

/// An absolute http:// or https:// URL, split.
struct Url {
  std::string scheme = "http";  ///< "http" or "https", in lower case
  std::string host;             ///< the host name or address (without brackets)
  std::string port;             ///< "80" (http) or "443" (https) when the URL names none
  std::string target;           ///< the path and query, "/" at least
};

/// Splits an absolute URL; fails as `parse "<url>": <reason>`, for another scheme with
/// `unsupported protocol scheme "ftp"`.
quorix::Result<Url> ParseUrl(std::string_view url);

/// A request; a body is sent with its Content-Length.
struct Request {
  std::string method = "GET";
  std::string url;
  std::vector<Header> headers = {};
  std::string body = {};
};

/// A response body, read from the connection as it arrives.
class Body {
 public:
  virtual ~Body() = default;
  /// Reads up to `n` bytes into `out`; 0 at the end of the body.
  virtual quorix::Result<size_t> Read(char* out, size_t n) = 0;
  /// Releases the connection; reading afterwards fails.
  virtual quorix::Status Close() = 0;
};

/// A response: its status, header fields and body.
struct Response {
  int status = 0;
  std::vector<Header> headers;
  std::unique_ptr<Body> body;
  /// The first value of the header `name` (compared without regard to case), or "".
  std::string_view HeaderValue(std::string_view name) const;
};

/// Sends requests.
class Client {
 public:
  virtual ~Client() = default;
  /// Sends `request` and returns the response once its header has arrived; the body
  /// stays bound to `ctx`.
  virtual quorix::Result<Response> Do(const conn::CallContext& ctx, const Request& request) = 0;
};

/// How a client trusts HTTPS servers.
struct ClientOptions {
  /// A PEM file of the trusted CA certificates; empty: the system's roots.
  std::string ca_file = {};
};

/// A client as described in the file comment.
std::shared_ptr<Client> NewClient(ClientOptions options);

/// The process-wide client: the system's roots, read at each HTTPS connection (so a
/// change of SSL_CERT_FILE is seen).
std::shared_ptr<Client> DefaultClient();

/// Reads at most `limit` bytes of `body`.
quorix::Result<std::string> ReadAtMost(Body& body, size_t limit);

/// Reads and drops the rest of `body`.
quorix::Status Discard(Body& body);

}  // namespace vosdk::auth::http

#endif  // QUORIX_VOSDK_AUTH_HTTP_CLIENT_H_
