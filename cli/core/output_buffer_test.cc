#include "cli/core/output_buffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/core/output_failure.h"

namespace quorix::cli {
namespace {

// A pipe whose read end the test drains without blocking.
class Pipe {
 public:
  Pipe() {
    EXPECT_EQ(pipe2(fds_, O_CLOEXEC), 0);
    fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    fcntl(fds_[1], F_SETPIPE_SZ, 1 << 20);
  }
  ~Pipe() {
    if (fds_[0] >= 0) close(fds_[0]);
    close(fds_[1]);
  }
  int write_end() const { return fds_[1]; }
  void CloseReadEnd() {
    close(fds_[0]);
    fds_[0] = -1;
  }
  // What reached the pipe so far.
  std::string Drain() {
    std::string got;
    char buf[4096];
    ssize_t n = 0;
    while ((n = read(fds_[0], buf, sizeof buf)) > 0) got.append(buf, static_cast<size_t>(n));
    return got;
  }

 private:
  int fds_[2] = {-1, -1};
};

TEST(OutputBufferTest, WhatIsWrittenLeavesAtTheLineOrTheFlushInOrder) {
  struct Case {
    const char* name;
    bool line_by_line;
    const char* before_flush;  // what the pipe holds after "a\nb" and before the flush
  } cases[] = {
      {"block", false, ""},
      {"terminal", true, "a\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pipe pipe;
    OutputBuffer buffer(pipe.write_end(), c.line_by_line);
    std::ostream out(&buffer);
    out << "a\n" << 'b';
    EXPECT_EQ(pipe.Drain(), c.before_flush);
    out.flush();
    EXPECT_TRUE(out.good());
    EXPECT_EQ(pipe.Drain(), c.line_by_line ? "b" : "a\nb");
    EXPECT_EQ(buffer.Failure(), 0);
  }
}

TEST(OutputBufferTest, TextsLongerThanTheBlockArriveWholeAndInOrder) {
  Pipe pipe;
  OutputBuffer buffer(pipe.write_end(), false);
  std::ostream out(&buffer);
  const std::string big(3 * BUFSIZ + 17, 'x');
  out << "head " << big << " tail";
  out.flush();
  EXPECT_TRUE(out.good());
  EXPECT_EQ(pipe.Drain(), "head " + big + " tail");
}

TEST(OutputBufferTest, ThreadsWritingAtOnceKeepEachWriteWhole) {
  Pipe pipe;
  OutputBuffer buffer(pipe.write_end(), false);
  std::ostream out(&buffer);
  const std::string line(100, 'y');
  std::vector<std::thread> writers;
  for (int t = 0; t < 4; ++t) {
    writers.emplace_back([&out, line] {
      for (int i = 0; i < 200; ++i) out.write((line + "\n").data(), 101);
    });
  }
  for (std::thread& w : writers) w.join();
  out.flush();
  std::istringstream got(pipe.Drain());
  int lines = 0;
  for (std::string l; std::getline(got, l); ++lines) ASSERT_EQ(l, line);
  EXPECT_EQ(lines, 800);
}

TEST(OutputBufferTest, AFailedWriteIsRememberedAndRefusesEveryLaterOne) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  OutputBuffer buffer(full, false);
  std::ostream out(&buffer);
  // Held in the block: nothing failed yet.
  out << "listing";
  EXPECT_TRUE(out.good());
  EXPECT_EQ(buffer.Failure(), 0);
  out.flush();
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(buffer.Failure(), ENOSPC);
  EXPECT_FALSE(buffer.Closed());
  EXPECT_EQ(OutputWriteFailure(out).Message(), "write output: no space left on device");
  EXPECT_TRUE(OutputWriteFailure(out).Is<OutputWriteError>());
  // A writer that clears the stream and tries again is refused at once.
  out.clear();
  out << 'x';
  EXPECT_TRUE(out.bad());
  out.clear();
  out << std::string(2 * BUFSIZ, 'z');
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(buffer.Failure(), ENOSPC);
  close(full);
}

TEST(OutputBufferTest, AClosedPipeWithSigpipeIgnoredIsAFailureNamedClosed) {
  struct sigaction ignore {
  }, saved{};
  ignore.sa_handler = SIG_IGN;
  ASSERT_EQ(sigaction(SIGPIPE, &ignore, &saved), 0);
  Pipe pipe;
  pipe.CloseReadEnd();
  OutputBuffer buffer(pipe.write_end(), true);
  std::ostream out(&buffer);
  out << "line\n";
  EXPECT_TRUE(out.bad());
  EXPECT_EQ(buffer.Failure(), EPIPE);
  EXPECT_TRUE(buffer.Closed());
  sigaction(SIGPIPE, &saved, nullptr);
}

TEST(OutputBufferTest, AStreamOverAnotherBufferHasNoReason) {
  std::ostringstream text;
  text.setstate(std::ios::badbit);
  EXPECT_EQ(OutputBufferOf(text), nullptr);
  EXPECT_EQ(OutputWriteFailure(text).Message(), "write output: write failed");
}

}  // namespace
}  // namespace quorix::cli
