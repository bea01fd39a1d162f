#include "base/net/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>

namespace quorix::net {
namespace {

TEST(WriteAllTest, ANonBlockingPipeThatFillsUpTakesTheWholeTextAsItIsRead) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC | O_NONBLOCK), 0);
  const std::string text(1 << 20, 'q');  // far more than the pipe holds
  std::string got;
  std::thread reader([&] {
    char buf[65536];
    while (got.size() < text.size()) {
      const ssize_t n = read(fds[0], buf, sizeof buf);
      if (n > 0) got.append(buf, static_cast<size_t>(n));
      if (n < 0) usleep(1000);
    }
  });
  EXPECT_EQ(WriteAll(fds[1], text), 0);
  reader.join();
  EXPECT_EQ(got, text);
  close(fds[0]);
  close(fds[1]);
}

TEST(WriteAllTest, AFailureGivesItsErrno) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  EXPECT_EQ(WriteAll(full, "x"), ENOSPC);
  close(full);

  struct sigaction ignore {
  }, saved{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &saved), 0);
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  close(fds[0]);
  EXPECT_EQ(WriteAll(fds[1], "x"), EPIPE);
  close(fds[1]);
  sigaction(SIGPIPE, &saved, nullptr);
  EXPECT_EQ(WriteAll(-1, "x"), EBADF);
  EXPECT_EQ(WriteAll(-1, ""), 0);
}

}  // namespace
}  // namespace quorix::net
