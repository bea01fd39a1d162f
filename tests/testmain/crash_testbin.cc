// A test program, with the common main, whose tests end it by a signal on purpose: the
// helper of crash_report_test.cc, which runs one test of it at a time. ctest never runs it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>

extern char** environ;

namespace {

[[gnu::noinline]] void WriteThroughNull() {
  // Read at run time, so the compiler cannot drop the write.
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}

[[gnu::noinline]] void AbortOnPurpose() { std::abort(); }

[[gnu::noinline]] void ThrowOnPurpose() { throw std::runtime_error("thrown on purpose"); }

TEST(CrashTestbin, WritesThroughNull) { WriteThroughNull(); }

TEST(CrashTestbin, Aborts) { AbortOnPurpose(); }

// An exception that leaves a thread ends the program in std::terminate.
TEST(CrashTestbin, ThrowsOnAThread) {
  std::thread thread(&ThrowOnPurpose);
  thread.join();
}

// Another process sends the signal: a shell that stays until this process is gone (or a
// few seconds), so that the report can read its command line.
TEST(CrashTestbin, IsSentSIGABRT) {
  const std::string pid = std::to_string(::getpid());
  std::string sh = "/bin/sh", c = "-c",
              script = "kill -ABRT " + pid + "; for _ in $(seq 100); do kill -0 " + pid +
                       " 2>/dev/null || exit 0; sleep 0.05; done";
  char* argv[] = {sh.data(), c.data(), script.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t sender = -1;
  ASSERT_EQ(::posix_spawn(&sender, "/bin/sh", &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  for (;;) ::pause();
}

}  // namespace
