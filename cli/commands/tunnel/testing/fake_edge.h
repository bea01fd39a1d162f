// A stand-in of the tunnel edge for tests: a TLS server on 127.0.0.1 with the test CA's
// certificate (127.0.0.1, ::1, localhost and every name under it) that plays one kind of
// far end on each connection, each connection on a thread of its own. Making one ignores
// SIGPIPE in the test program for good.
//
//   FakeEdge edge(EdgeBehaviour::kEcho);
//   ... dial edge.address() ...
//   EXPECT_THAT(edge.ServerNames(), ElementsAre("localhost"));
#ifndef QUORIX_CLI_COMMANDS_TUNNEL_TESTING_FAKE_EDGE_H_
#define QUORIX_CLI_COMMANDS_TUNNEL_TESTING_FAKE_EDGE_H_

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "proto/thread.h"

namespace quorix::testing {

enum class EdgeBehaviour {
  kEcho,           ///< sends back what it reads; ends its side after the client's end
  kCloseAtOnce,    ///< ends the connection cleanly right after the handshake
  kResetAtOnce,    ///< resets the connection right after the handshake
  kPongThenReset,  ///< reads a line, answers "pong\n", reads another line, then resets
  kReplyAfterEnd,  ///< reads to the client's end, then answers "got <n> bytes\n" and ends
  kSlowEcho,       ///< echoes in small pieces with pauses between them
  kSSHBanner,      ///< sends an SSH banner, reads the client's banner line, then ends
  kSilent,         ///< completes the handshake and then neither reads nor writes
};

struct EdgeOptions {
  /// The certificate and key (PEM); empty: the test CA's server certificate.
  std::string cert_pem;
  std::string key_pem;
  /// The highest protocol version offered (an OpenSSL version constant); 0: any.
  int max_version = 0;
  /// A port to listen on; 0: any free one.
  int port = 0;
};

class FakeEdge {
 public:
  explicit FakeEdge(EdgeBehaviour behaviour, EdgeOptions options = EdgeOptions());
  ~FakeEdge();
  FakeEdge(const FakeEdge&) = delete;
  FakeEdge& operator=(const FakeEdge&) = delete;

  int port() const { return port_; }
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  /// The server name each completed handshake carried ("" when none), in order.
  std::vector<std::string> ServerNames() const;
  /// The protocol versions of the completed handshakes ("TLSv1.3").
  std::vector<std::string> Versions() const;
  /// Everything the clients sent, across connections.
  std::string Received() const;
  /// Waits until `n` handshakes have completed; false at the time limit.
  bool WaitForHandshakes(size_t n, std::chrono::seconds limit = std::chrono::seconds(20)) const;
  /// Waits until `n` connections have ended on the edge's side.
  bool WaitForEnds(size_t n, std::chrono::seconds limit = std::chrono::seconds(20)) const;

 private:
  void Serve(int fd);

  EdgeBehaviour behaviour_;
  EdgeOptions options_;
  void* ctx_ = nullptr;  // SSL_CTX
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  quorix::proto::Thread acceptor_;
  mutable std::mutex mu_;
  mutable std::condition_variable cv_;
  std::vector<quorix::proto::Thread> connections_;
  std::vector<std::string> server_names_;
  std::vector<std::string> versions_;
  std::string received_;
  size_t ends_ = 0;
};

}  // namespace quorix::testing

#endif  // QUORIX_CLI_COMMANDS_TUNNEL_TESTING_FAKE_EDGE_H_
