// An http proxy on 127.0.0.1 that reaches loopback only, and records every request it is
// sent, for testing which connections go through a proxy and what they tell it: a CONNECT
// is answered with a tunnel, a request for an absolute http URL ("GET http://h:p/x") is
// sent on to its server in origin form, the rest of the connection piped as it is.
//
//   auto proxy = ConnectProxy::Start();
//   setenv("HTTPS_PROXY", proxy->Url().c_str(), 1);
//   ... a call ...
//   EXPECT_EQ(proxy->Requests().size(), 1u);  // "CONNECT 127.0.0.1:443 HTTP/1.1\r\n..."
#ifndef QUORIX_TESTS_TLSSERVER_CONNECT_PROXY_H_
#define QUORIX_TESTS_TLSSERVER_CONNECT_PROXY_H_

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "proto/thread.h"

namespace quorix::testing {

class ConnectProxy {
 public:
  struct Options {
    /// Every request is answered with this status instead of a tunnel (403: refused); 0
    /// tunnels. A target that is not on loopback is always refused.
    int refuse_with = 0;
    /// Every request is read and recorded, and never answered: a proxy that hangs.
    bool silent = false;
    /// Every request is read and recorded, and the connection closed unanswered.
    bool close = false;
    /// Every request is read, recorded and answered with these bytes, then the connection
    /// closed: a proxy that answers garbage. Empty: a proxy that speaks HTTP.
    std::string answer;
  };

  /// A proxy listening on a free port of 127.0.0.1.
  static std::unique_ptr<ConnectProxy> Start(Options options);
  static std::unique_ptr<ConnectProxy> Start() { return Start(Options{}); }
  ~ConnectProxy();
  ConnectProxy(const ConnectProxy&) = delete;
  ConnectProxy& operator=(const ConnectProxy&) = delete;

  int port() const { return port_; }
  /// "http://127.0.0.1:<port>".
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  /// The head of every request received so far (its request line and header lines), in
  /// the order they came.
  std::vector<std::string> Requests() const;

 private:
  explicit ConnectProxy(Options options);
  void Serve(int fd);

  Options options_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mu_;
  std::vector<std::string> requests_;
  std::vector<quorix::proto::Thread> tunnels_;  // guarded by mu_
  quorix::proto::Thread acceptor_;
};

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_TLSSERVER_CONNECT_PROXY_H_
