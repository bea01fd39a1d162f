#include "base/net/wait.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <thread>
#include <vector>

namespace quorix::net {
namespace {

using Clock = std::chrono::steady_clock;

// `count` pipes, closed with the fixture.
class Pipes {
 public:
  explicit Pipes(size_t count) : ends_(count) {
    for (auto& e : ends_) EXPECT_EQ(::pipe2(e.data(), O_CLOEXEC | O_NONBLOCK), 0);
  }
  ~Pipes() {
    for (auto& e : ends_) {
      ::close(e[0]);
      ::close(e[1]);
    }
  }
  int read(size_t i) const { return ends_[i][0]; }
  void Put(size_t i) const { ASSERT_EQ(::write(ends_[i][1], "x", 1), 1); }
  // One pollfd a pipe, waiting to read.
  std::vector<pollfd> Readers() const {
    std::vector<pollfd> fds;
    for (const auto& e : ends_) fds.push_back({e[0], POLLIN, 0});
    return fds;
  }

 private:
  std::vector<std::array<int, 2>> ends_;
};

TEST(WaitFdsTest, ReportsWhichDescriptorsAreReadyAmongFewOrMany) {
  // Twelve is more than the wait keeps on its stack.
  for (size_t count : {size_t{2}, size_t{12}}) {
    SCOPED_TRACE(count);
    Pipes pipes(count);
    pipes.Put(count - 1);
    std::vector<pollfd> fds = pipes.Readers();
    fds.front().fd = -1;  // passed over
    int failure = 0;
    EXPECT_EQ(WaitFds(fds, nullptr, std::nullopt, &failure), WaitResult::kReady);
    EXPECT_EQ(failure, 0);
    for (size_t i = 0; i + 1 < count; ++i) EXPECT_EQ(fds[i].revents, 0) << i;
    EXPECT_EQ(fds.back().revents, POLLIN);
  }
}

TEST(WaitFdsTest, TheWakerWinsOverReadyDescriptorsAndADeadlineEndsAQuietWait) {
  Pipes pipes(3);
  std::vector<pollfd> fds = pipes.Readers();
  Waker waker;
  EXPECT_EQ(WaitFds(fds, &waker, Clock::now() + std::chrono::milliseconds(1)),
            WaitResult::kTimedOut);
  EXPECT_EQ(WaitFds(fds, &waker, Clock::now() - std::chrono::seconds(1)), WaitResult::kTimedOut);

  std::thread raiser([&waker] { waker.Raise(); });
  EXPECT_EQ(WaitFds(fds, &waker), WaitResult::kWoken);
  raiser.join();
  pipes.Put(1);
  EXPECT_EQ(WaitFds(fds, &waker), WaitResult::kWoken);

  waker.Lower();
  EXPECT_EQ(WaitFds(fds, &waker), WaitResult::kReady);
  EXPECT_EQ(fds[1].revents, POLLIN);
  EXPECT_EQ(WaitFd(pipes.read(1), POLLIN, &waker), WaitResult::kReady);
}

// poll refuses more descriptors than the process may open.
TEST(WaitFdsTest, AFailedPollCountsAsReadyWithItsErrnoAndNoEvents) {
  Pipes pipes(3);
  pipes.Put(0);
  std::vector<pollfd> fds = pipes.Readers();
  fds[0].revents = POLLIN;
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = 2;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  int failure = 0;
  const WaitResult result = WaitFds(fds, nullptr, std::nullopt, &failure);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(result, WaitResult::kReady);
  EXPECT_EQ(failure, EINVAL);
  for (const pollfd& p : fds) EXPECT_EQ(p.revents, 0);
}

}  // namespace
}  // namespace quorix::net
