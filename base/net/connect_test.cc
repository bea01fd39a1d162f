#include "base/net/connect.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace quorix::net {
namespace {

// The number of descriptors this process has open.
int OpenDescriptors() {
  int n = 0;
  DIR* dir = ::opendir("/proc/self/fd");
  while (dirent* entry = ::readdir(dir)) n += entry->d_name[0] != '.';
  ::closedir(dir);
  return n - 1;  // the directory's own
}

// A loopback address; `listening` leaves a socket listening on it, else the port is free.
sockaddr_in Loopback(bool listening, int* listener) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  if (listening) {
    EXPECT_EQ(::listen(fd, 4), 0);
    *listener = fd;
  } else {
    ::close(fd);
  }
  return addr;
}

TEST(ConnectStreamTest, ConnectsOrSaysWhichStepFailedAndLeavesNoSocketBehind) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int listener = -1;
  const sockaddr_in open = Loopback(true, &listener);
  const sockaddr_in closed = Loopback(false, nullptr);
  const int before = OpenDescriptors();

  Connected c = ConnectStream(reinterpret_cast<const sockaddr*>(&open), sizeof open, deadline);
  ASSERT_EQ(c.end, Connected::kConnected);
  EXPECT_NE(::fcntl(c.fd, F_GETFL) & O_NONBLOCK, 0);
  EXPECT_NE(::fcntl(c.fd, F_GETFD) & FD_CLOEXEC, 0);
  ::close(c.fd);

  c = ConnectStream(reinterpret_cast<const sockaddr*>(&closed), sizeof closed, std::nullopt);
  EXPECT_EQ(c.end, Connected::kFailed);
  EXPECT_EQ(c.error, ECONNREFUSED);
  EXPECT_STREQ(c.step, "connect");
  EXPECT_EQ(c.fd, -1);

  sockaddr bad{};
  bad.sa_family = AF_APPLETALK;
  c = ConnectStream(&bad, sizeof bad, deadline);
  EXPECT_EQ(c.end, Connected::kFailed);
  EXPECT_STREQ(c.step, "socket");

  EXPECT_EQ(OpenDescriptors(), before);
  ::close(listener);
}

// A listener whose accept queue is full drops further handshakes, so a connect to it stays
// under way until the wait ends.
TEST(ConnectStreamTest, ARaisedWakerOrAPassedDeadlineEndsAConnectUnderWay) {
  int listener = -1;
  const sockaddr_in full = Loopback(false, nullptr);
  listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&full), sizeof full), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  std::vector<int> queued;
  for (int i = 0; i < 8; ++i) {
    Connected c = ConnectStream(reinterpret_cast<const sockaddr*>(&full), sizeof full,
                                std::chrono::steady_clock::now() + std::chrono::milliseconds(200));
    if (c.end != Connected::kConnected) break;
    queued.push_back(c.fd);
  }
  ASSERT_LT(queued.size(), 8u) << "the listener's queue never filled";
  Waker woken;
  woken.Raise();
  const int before = OpenDescriptors();
  Connected c =
      ConnectStream(reinterpret_cast<const sockaddr*>(&full), sizeof full, std::nullopt, &woken);
  EXPECT_EQ(c.end, Connected::kWoken);
  c = ConnectStream(reinterpret_cast<const sockaddr*>(&full), sizeof full,
                    std::chrono::steady_clock::now() + std::chrono::milliseconds(50));
  EXPECT_EQ(c.end, Connected::kTimedOut);
  EXPECT_EQ(c.fd, -1);
  EXPECT_EQ(OpenDescriptors(), before);

  for (int fd : queued) ::close(fd);
  ::close(listener);
}

}  // namespace
}  // namespace quorix::net
