// Servers on 127.0.0.1 that fail the way broken networks and proxies do, for testing what
// a client makes of transport failures.
//
//   auto reset = StartResettingServer();     // accepts, then resets the connection
//   auto proxy = StartHttp2StatusServer(524);  // answers every request with HTTP status 524
#ifndef QUORIX_TESTS_TLSSERVER_RAW_SERVERS_H_
#define QUORIX_TESTS_TLSSERVER_RAW_SERVERS_H_

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "proto/thread.h"

namespace quorix::testing {

/// A TCP listener on 127.0.0.1 that runs a function for every accepted connection; it
/// stops listening when destroyed.
class RawServer {
 public:
  /// Runs `serve(fd)` for each connection, on the accepting thread; `serve` owns the fd.
  explicit RawServer(std::function<void(int fd)> serve);
  ~RawServer();
  RawServer(const RawServer&) = delete;
  RawServer& operator=(const RawServer&) = delete;

  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  quorix::proto::Thread thread_;
};

/// Accepts each connection, reads what the client sends first and resets it (RST).
std::unique_ptr<RawServer> StartResettingServer();

/// Answers each connection with an HTTP/1.1 response of `status` and closes it.
std::unique_ptr<RawServer> StartHttp1Server(int status);

/// Speaks just enough HTTP/2 to answer each request with a response header of `status`
/// (and no gRPC status), as a proxy in front of a server does.
std::unique_ptr<RawServer> StartHttp2StatusServer(int status);

/// A port of 127.0.0.1 that nothing listens on (bound, then released).
int UnusedPort();

/// Whether this process sees no network interface but loopback (the test namespace),
/// so that a name lookup cannot leave the machine.
bool InLoopbackOnlyNetwork();

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_TLSSERVER_RAW_SERVERS_H_
