// A loopback TCP socket of the tests, bound to a port of its own for as long as it lives:
// not listening (connections are refused), or listening with no room left in its queue
// (connections are never answered).
#ifndef QUORIX_CLI_COMMANDS_AI_SSH_TESTING_LOOPBACK_LISTENER_H_
#define QUORIX_CLI_COMMANDS_AI_SSH_TESTING_LOOPBACK_LISTENER_H_

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace quorix::cli::ai::testing {

class LoopbackListener {
 public:
  explicit LoopbackListener(bool listen_full) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    socklen_t len = sizeof(addr);
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    if (!listen_full) return;
    listen(fd_, 0);
    for (int i = 0; i < 4; ++i) {
      const int c = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
      connect(c, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
      fillers_.push_back(c);
    }
  }
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;
  ~LoopbackListener() {
    for (int c : fillers_) close(c);
    close(fd_);
  }

  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
};

/// A loopback port that nothing holds once this returns.
inline int FreePort() { return LoopbackListener(/*listen_full=*/false).port(); }

}  // namespace quorix::cli::ai::testing

#endif  // QUORIX_CLI_COMMANDS_AI_SSH_TESTING_LOOPBACK_LISTENER_H_
