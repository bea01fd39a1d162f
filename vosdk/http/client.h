// The program's one HTTP client, over libcurl (curl_library.h): the instance-metadata
// service and the sign-in's token requests (the SDK), and the CLI's web services (the log
// API, the assistant, release downloads and update checks, through transport.h).
//
// A request is sent, and Do returns once the response's header has arrived; its body is
// read as it arrives and stays bound to the call context. Every wait (resolving,
// connecting, the TLS handshake, sending, reading) ends when the context does: its
// deadline bounds the whole exchange and a cancellation ends it at once. The URL's path
// and query go out exactly as written; only http and https are spoken. Nothing is added
// to what the caller sends but the Host field, the user agent of the options and, without
// connection reuse, "Connection: close" (no Accept, Expect or implicit Content-Type). A
// header name or value holding a line break is refused before anything is sent.
//
// HTTPS always verifies the peer: its chain against the trusted roots and its name
// against the URL's host (a DNS name or an IP address); TLS 1.2 is the least version. The
// roots are the program's one rule's, as gRPC's connections take them
// (vosdk/conn/trusted_roots.h): judged at the first https request of a process, and
// refused roots fail every https request with the rule's own error, unwrapped ("TLS roots
// from SSL_CERT_FILE: read …"); an http request reads none.
//
// A client is made with the program's proxy rule (vosdk/conn/proxy.h), which it asks for
// every URL: there is no client that skips it. An https URL goes through the proxy's
// CONNECT tunnel, an http URL as a request to the proxy; libcurl is handed the proxy's
// parts (its host and port, its user and password), never a URL to read again, and reads
// none of the proxy variables itself. Every failure of a request through a proxy names it,
// masked, and its variable: `proxy http://bob:**@127.0.0.1:3128 (from HTTPS_PROXY): …`.
//
// Callers differ in what they need; ClientOptions holds each difference. The defaults
// serve metadata and sign-in; WebServiceOptions() the CLI's web services.
//
//   auto client = http::NewClient(conn::ProxyRule(run_env));
//   http::Request request{.url = "http://127.0.0.1:8080/v1/iam/sa/token",
//                         .headers = {{"Metadata", "true"}}};
//   Result<http::StreamedResponse> response = client->Do(ctx, request);
//   Result<std::string> body = http::ReadAtMost(*response->body, 65536);
#ifndef QUORIX_VOSDK_HTTP_CLIENT_H_
#define QUORIX_VOSDK_HTTP_CLIENT_H_

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/conn/proxy.h"
#include "vosdk/http/header.h"
#include "vosdk/http/url.h"

namespace vosdk::http {

/// A request. A method other than GET and HEAD sends its body with a Content-Length.
struct Request {
  std::string method = "GET";
  /// The whole URL; the path and query are sent exactly as written here.
  std::string url;
  HeaderList headers = {};
  std::string body = {};
  /// The deadline, cancellation and values of a request sent through a Transport
  /// (Client::Do takes its context apart).
  conn::CallContext context = {};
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

/// A response whose body is still to be read: its status, header fields and body.
struct StreamedResponse {
  int status = 0;
  HeaderList headers;
  std::unique_ptr<Body> body;
  /// The first value of the header `name` (compared without regard to case), or "".
  std::string_view HeaderValue(std::string_view name) const;
};

/// How errors read. Both wrap the cause in the request's method and URL, and a context
/// that ends gives its own error ("context deadline exceeded") as the cause.
enum class ErrorStyle {
  /// `Get "http://…": dial tcp 127.0.0.1:1: connect: connection refused`: the method in
  /// title case, the URL of the request that failed (after redirections), the cause named
  /// by the step that failed ("dial tcp", "tls: failed to verify certificate: …",
  /// "unexpected EOF"); a body's read errors are not wrapped.
  kDial,
  /// `GET "http://…": Couldn't connect to server`: the method as sent, the URL as given,
  /// libcurl's text of the failure, a failed verification's with the reason ("certificate
  /// verify failed: unable to get local issuer certificate"); a body's read errors are
  /// wrapped alike.
  kTransfer,
};

/// What differs between the callers; the defaults are those of metadata and sign-in.
struct ClientOptions {
  /// A PEM file of trusted CA certificates in place of the roots the environment names
  /// (tests' own CA); empty: the program's roots (vosdk/conn/trusted_roots.h).
  std::string ca_file = {};
  /// Redirections followed (at most 10; never from https to http; 301, 302 and 303 turn a
  /// request with a body into a GET without one), or returned as the 3xx answer they are.
  bool follow_redirects = true;
  /// Connections kept and reused between requests, or one request a connection.
  bool reuse_connections = false;
  /// HTTP/2 offered over TLS, or HTTP/1.1 only.
  bool http2 = false;
  /// The User-Agent field sent before the request's own fields; empty: none.
  std::string user_agent = "quorix";
  /// How long connecting may take; zero: as long as the context allows.
  std::chrono::milliseconds connect_timeout{0};
  ErrorStyle errors = ErrorStyle::kDial;
  /// Asked before each redirection is followed (after the https rule above), with the URL
  /// it leaves and the one it goes to; an error ends the request with that error as its
  /// cause. Empty: every redirection the rules above allow is followed.
  std::function<quorix::Status(const Url& from, const Url& to)> check_redirect = {};
};

/// The options of the CLI's web services: redirections returned, connections reused,
/// HTTP/2, no user agent of the client's own (the
/// caller sets it), 30 s to connect, libcurl's error texts; `ca_file` as above.
ClientOptions WebServiceOptions(std::string ca_file = {});

/// Sends requests; safe to use from several threads at once.
class Client {
 public:
  virtual ~Client() = default;
  /// Sends `request` and returns the response once its header has arrived; the body
  /// stays bound to `ctx`.
  virtual quorix::Result<StreamedResponse> Do(const conn::CallContext& ctx,
                                              const Request& request) = 0;
};

/// A client as the file comment describes it, through the proxies of `proxy`.
std::shared_ptr<Client> NewClient(conn::ProxyRule proxy, ClientOptions options = {});

/// Reads at most `limit` bytes of `body`.
quorix::Result<std::string> ReadAtMost(Body& body, size_t limit);

/// Reads and drops the rest of `body`.
quorix::Status Discard(Body& body);

}  // namespace vosdk::http

#endif  // QUORIX_VOSDK_HTTP_CLIENT_H_
