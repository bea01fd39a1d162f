#include "cli/terminal/interactive/term/input.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <thread>

namespace quorix::cli::term {
namespace {

using std::chrono::milliseconds;

// Long enough for a loaded machine, far shorter than the test's own time bound: a Close
// that does not wake the read fails here instead of hanging the suite.
constexpr auto kWakeDeadline = std::chrono::seconds(10);

// Whether thread `tid` of this process sits in the poll of a read (the kernel's record of
// its current system call), so that a Close comes while the read waits, not before it.
bool InPoll(pid_t tid) {
  std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
  long number = -1;
  if (!(in >> number)) return false;  // "running"
#ifdef SYS_poll
  if (number == SYS_poll) return true;
#endif
  return number == SYS_ppoll;
}

class FdInputTest : public ::testing::TestWithParam<std::optional<milliseconds>> {
 protected:
  void SetUp() override { ASSERT_EQ(openpty(&master_, &slave_, nullptr, nullptr, nullptr), 0); }
  void TearDown() override {
    close(master_);
    close(slave_);
  }

  int master_ = -1;
  int slave_ = -1;
};

TEST_P(FdInputTest, CloseFromAnotherThreadWakesABlockedRead) {
  auto input = NewFdInput(slave_);
  ASSERT_TRUE(input.has_value()) << input.error().Message();
  std::atomic<pid_t> reader_tid{0};
  std::promise<Result<Chunk>> read;
  std::future<Result<Chunk>> got = read.get_future();
  std::thread reader([&] {
    reader_tid.store(static_cast<pid_t>(syscall(SYS_gettid)));
    read.set_value((*input)->Read(GetParam()));
  });

  const auto give_up = std::chrono::steady_clock::now() + kWakeDeadline;
  while (!(reader_tid.load() != 0 && InPoll(reader_tid.load())) &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(milliseconds(1));
  }
  EXPECT_EQ(got.wait_for(milliseconds(0)), std::future_status::timeout)
      << "the read returned before anything was typed or closed";
  (*input)->Close();
  const bool woke = got.wait_for(kWakeDeadline) == std::future_status::ready;
  if (!woke) {
    // A line ends the read (the terminal is in its line mode), so that the thread can be
    // joined and the failure reported.
    ASSERT_EQ(write(master_, "x\n", 2), 2);
  }
  reader.join();
  ASSERT_TRUE(woke) << "Close did not wake the read within " << kWakeDeadline.count() << " s";
  Result<Chunk> chunk = got.get();
  ASSERT_TRUE(chunk.has_value()) << chunk.error().Message();
  EXPECT_TRUE(chunk->ended);
  EXPECT_EQ(chunk->bytes, "");
}

// Without a time-out and with one far longer than the deadline: neither waits it out.
INSTANTIATE_TEST_SUITE_P(TimeOuts, FdInputTest,
                         ::testing::Values(std::nullopt, std::optional(milliseconds(600'000))));

}  // namespace
}  // namespace quorix::cli::term
