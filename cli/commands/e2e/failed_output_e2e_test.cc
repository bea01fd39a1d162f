// The real program with its standard output on a full device (/dev/full) through every
// way it prints: each output form of a listing, help, completion scripts, the
// documentation, log reads and following them. Each run ends with the one error line and a
// non-zero exit, instead of success with nothing written; a reader that closed its pipe
// ends the run quietly by SIGPIPE, as ever.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "quorix/compute/v1/disk.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakelogs/fake_log_server.h"

namespace quorix::e2e {
namespace {

constexpr char kProject[] = "project-e00full";
constexpr char kNoSpace[] = "Error: write output: no space left on device\n";

// Where the child's standard output goes.
enum class Stdout { kFullDevice, kClosedPipe };

// How a child ended and what it wrote on standard error.
struct Ended {
  int status = -1;  ///< as waitpid gives it
  bool in_time = false;
  std::string err;
};

class FailedOutputTest : public FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    for (const char* name : {"data-a", "data-b"}) {
      ::quorix::compute::v1::Disk disk;
      disk.mutable_metadata()->set_id(std::string("computedisk-e00") + name);
      disk.mutable_metadata()->set_parent_id(kProject);
      disk.mutable_metadata()->set_name(name);
      platform_->Put(disk);
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    logs_.AddEntry({{"__bucket__", "b"}, {"app", "web"}, {"level", "info"}},
                   std::chrono::duration_cast<std::chrono::nanoseconds>(now).count() - 60'000000000,
                   "started");
    cli_.SetEnv("QUORIX_LOGGING_ENDPOINT", logs_.BaseUrl());
  }

  // Runs the binary with `args` and standard output on `to`, at most `limit`: a child still
  // running then is killed.
  Ended RunWithStdout(const std::vector<std::string>& args, Stdout to,
                      std::chrono::seconds limit = std::chrono::seconds(30)) {
    int err[2] = {-1, -1}, pipe_out[2] = {-1, -1};
    if (::pipe2(err, O_CLOEXEC) != 0 || ::pipe2(pipe_out, O_CLOEXEC) != 0) return {};
    // The reader of the pipe is gone before the child writes a byte.
    ::close(pipe_out[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (to == Stdout::kFullDevice) {
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/full", O_WRONLY, 0);
    } else {
      posix_spawn_file_actions_adddup2(&actions, pipe_out[1], 1);
    }
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, cli_.Home().c_str());
    // SIGPIPE at its default action, whatever this test program does with it.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
    std::vector<std::string> argv_text = {QuorixBinary()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<std::string> env_text = cli_.Environment();
    std::vector<char*> argv, envp;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, argv_text[0].c_str(), &actions, &attr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(err[1]);
    ::close(pipe_out[1]);
    Ended ended;
    if (spawned != 0) {
      ::close(err[0]);
      return ended;
    }
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buf[4096];
    while (true) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) break;
      pollfd fd = {err[0], POLLIN, 0};
      if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
      const ssize_t n = ::read(err[0], buf, sizeof buf);
      if (n <= 0) {
        ended.in_time = true;
        break;
      }
      ended.err.append(buf, static_cast<size_t>(n));
    }
    if (!ended.in_time) ::kill(pid, SIGKILL);
    ::waitpid(pid, &ended.status, 0);
    ::close(err[0]);
    return ended;
  }

  tests::fakelogs::FakeLogServer logs_;
};

TEST_F(FailedOutputTest, EveryWayOfPrintingEndsWithTheWriteFailure) {
  const std::vector<std::string> list = {"compute", "disk", "list", "--format"};
  const std::vector<std::string> query = {"logging",  "query",
                                          "--bucket", "b",
                                          "--since",  "2024-01-31T11:00:00Z",
                                          "--until",  "2099-01-31T13:00:00Z"};
  const struct Case {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"version", {"version"}},
      {"root help", {"--help"}},
      {"generated command help", {"compute", "disk", "list", "--help"}},
      {"completion script", {"completion", "bash"}},
      {"documentation", {"docs", "telemetry-commands"}},
      {"json", Words(list, {"json"})},
      {"yaml", Words(list, {"yaml"})},
      {"table", Words(list, {"table"})},
      {"text", Words(list, {"text"})},
      {"jsonpath", Words(list, {"jsonpath={.items[*].metadata.name}"})},
      {"log query", query},
      {"log query json", Words(query, {"--format", "json"})},
      // The follow stops at its first failed write instead of polling on for good.
      {"log follow", {"logging", "query", "--bucket", "b", "--follow"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Ended r = RunWithStdout(c.args, Stdout::kFullDevice);
    ASSERT_TRUE(r.in_time) << r.err;
    ASSERT_TRUE(WIFEXITED(r.status)) << r.status;
    EXPECT_EQ(WEXITSTATUS(r.status), 5);
    EXPECT_EQ(r.err, kNoSpace);
  }
}

TEST_F(FailedOutputTest, AReaderThatClosedItsPipeEndsTheRunQuietly) {
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"version"},
                                             {"compute", "disk", "list", "--format", "json"},
                                             {"logging", "query", "--bucket", "b", "--follow"}}) {
    SCOPED_TRACE(args[0]);
    const Ended r = RunWithStdout(args, Stdout::kClosedPipe);
    ASSERT_TRUE(r.in_time) << r.err;
    EXPECT_TRUE(WIFSIGNALED(r.status) && WTERMSIG(r.status) == SIGPIPE) << r.status;
    EXPECT_EQ(r.err, "");
  }
}

}  // namespace
}  // namespace quorix::e2e
