#include "base/standard_streams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace quorix {
namespace {

// Each case closes some of the three streams in a process of its own, fills them, then
// opens a file: the file takes none of their numbers, and each closed stream still fails
// its own use with EBADF while an open one is left as it was.
TEST(StandardStreamsTest, AClosedStreamIsFilledAndStillFails) {
  const struct {
    std::string name;
    bool closed[3];
  } cases[] = {
      {"output", {false, true, false}}, {"input", {true, false, false}},
      {"error", {false, false, true}},  {"all three", {true, true, true}},
      {"none", {false, false, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int report[2];
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    const pid_t pid = ::fork();
    if (pid == 0) {
      // The report goes out on a descriptor above the three.
      const int out = ::fcntl(report[1], F_DUPFD_CLOEXEC, 10);
      for (int fd = 0; fd < 3; ++fd)
        if (c.closed[fd]) ::close(fd);
      FillClosedStandardStreams();
      std::string text;
      const int file = ::open("/proc/self/status", O_RDONLY | O_CLOEXEC);
      text += "file " + std::string(file > 2 ? "above" : "below") + "\n";
      char byte = 'x';
      for (int fd = 0; fd < 3; ++fd) {
        errno = 0;
        const ssize_t n = fd == 0 ? ::read(fd, &byte, 0) : ::write(fd, &byte, 0);
        text += std::to_string(fd) + (n < 0 && errno == EBADF ? " fails\n" : " works\n");
      }
      (void)!::write(out, text.data(), text.size());
      ::_exit(0);
    }
    ::close(report[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(report[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    std::string want = "file above\n";
    for (int fd = 0; fd < 3; ++fd)
      want += std::to_string(fd) + (c.closed[fd] ? " fails\n" : " works\n");
    EXPECT_EQ(text, want);
  }
}

}  // namespace
}  // namespace quorix
