#include "cli/commands/ai/ssh/ssh_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace quorix::cli::ai {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// A loopback socket bound to a port of its own; listening with no room left in its queue
// when `full`, so that further connections are never answered.
class Listener {
 public:
  explicit Listener(bool listen_full) {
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
  ~Listener() {
    for (int c : fillers_) close(c);
    close(fd_);
  }
  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
};

TEST(SshClientDialTest, RefusedAndUnansweredConnectionsAreConnectionErrors) {
  {
    Listener closed(/*listen_full=*/false);  // bound, not listening: refused
    auto client = SshClient::New();
    ASSERT_TRUE(client.has_value());
    auto dialed = (*client)->Dial("127.0.0.1", closed.port(), std::chrono::seconds(5));
    ASSERT_FALSE(dialed.has_value());
    EXPECT_TRUE(dialed.error().Is<SshConnectError>());
    EXPECT_EQ(dialed.error().Message(),
              "connect to 127.0.0.1:" + std::to_string(closed.port()) + ": connection refused");
  }
  {
    Listener full(/*listen_full=*/true);
    auto client = SshClient::New();
    ASSERT_TRUE(client.has_value());
    auto dialed = (*client)->Dial("127.0.0.1", full.port(), std::chrono::milliseconds(300));
    ASSERT_FALSE(dialed.has_value());
    EXPECT_TRUE(dialed.error().Is<SshConnectError>()) << dialed.error().Message();
    EXPECT_EQ(dialed.error().Message(),
              "connect to 127.0.0.1:" + std::to_string(full.port()) + ": timed out after 300 ms");
  }
}

TEST(SshClientDialTest, Ipv6AddressesAreDialledAndNamesAreNot) {
  auto client = SshClient::New();
  ASSERT_TRUE(client.has_value());
  auto dialed = (*client)->Dial("::1", 1, std::chrono::seconds(1));
  ASSERT_FALSE(dialed.has_value());
  // Refused, or no IPv6 loopback at all: either way the address was read as IPv6.
  EXPECT_THAT(dialed.error().Message(), StartsWith("connect to [::1]:1: "));
  auto named = (*client)->Dial("localhost", 22, std::chrono::seconds(1));
  ASSERT_FALSE(named.has_value());
  EXPECT_EQ(named.error().Message(), "connect to localhost:22: not an IP address");
}

}  // namespace
}  // namespace quorix::cli::ai
