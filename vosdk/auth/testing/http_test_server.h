// Loopback HTTP servers for tests: a scripted server on 127.0.0.1 (plain HTTP, or HTTPS
// with a certificate the test gives), a server that accepts connections and never answers,
// and a port where nothing listens.
//
//   HttpTestServer server([](const httplib::Request&, httplib::Response& res) {
//     res.status = 503;
//   });
//   auto source = NewIMDSTokenizer(server.Url("/v1/iam/sa/token"));
//   EXPECT_EQ(server.RequestCount(), 3);
#ifndef QUORIX_VOSDK_AUTH_TESTING_HTTP_TEST_SERVER_H_
#define QUORIX_VOSDK_AUTH_TESTING_HTTP_TEST_SERVER_H_

#include <httplib.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "proto/thread.h"

namespace vosdk::auth::testing {

/// What a request carried.
struct RecordedRequest {
  std::string method;
  std::string path;
  std::string metadata_header;  ///< the value of "Metadata"
  std::chrono::steady_clock::time_point at;
};

/// The certificate (PEM) and private key (PEM) an HTTPS test server presents.
struct TlsIdentity {
  std::string cert_pem;
  std::string key_pem;
};

/// An HTTP server on 127.0.0.1 and a free port, answering with `handler`, for its lifetime.
class HttpTestServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  explicit HttpTestServer(Handler handler);
  /// The same over TLS, presenting `identity`.
  HttpTestServer(Handler handler, const TlsIdentity& identity);
  ~HttpTestServer();
  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;

  /// "http://127.0.0.1:<port><path>" ("https://…" over TLS).
  std::string Url(std::string_view path) const;
  /// The same with `host` for 127.0.0.1 (the server listens on 127.0.0.1 only).
  std::string Url(std::string_view host, std::string_view path) const;
  /// The port.
  int port() const { return port_; }
  /// How many requests arrived.
  int RequestCount() const;
  /// The requests, in order of arrival.
  std::vector<RecordedRequest> Requests() const;

 private:
  void Start(Handler handler);

  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  int port_ = 0;
  quorix::proto::Thread thread_;
  mutable std::mutex mu_;
  std::vector<RecordedRequest> requests_;
};

/// A listening socket on 127.0.0.1 that never accepts: connections open and then hear
/// nothing.
class SilentServer {
 public:
  SilentServer();
  ~SilentServer();
  SilentServer(const SilentServer&) = delete;
  SilentServer& operator=(const SilentServer&) = delete;
  /// "http://127.0.0.1:<port><path>".
  std::string Url(std::string_view path) const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

/// A port on 127.0.0.1 where nothing listens (connections are refused).
int RefusingPort();

}  // namespace vosdk::auth::testing

#endif  // QUORIX_VOSDK_AUTH_TESTING_HTTP_TEST_SERVER_H_
