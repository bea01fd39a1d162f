// A program run through InOwnPidNamespace sees only its own processes: it is process 1
// there, and a signal it sends by the ID of a process outside reaches nothing.
#include "tests/testmain/own_pid_namespace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "base/child_process.h"
#include "base/environment.h"
#include "base/testing/error_matchers.h"

namespace quorix::testing {
namespace {

// What `script` prints and how it ends, run by sh through InOwnPidNamespace.
std::pair<std::string, ChildExit> RunContained(const std::string& script) {
  std::string out;
  ChildOptions run{.argv = InOwnPidNamespace({"/bin/sh", "-c", script}),
                   .env = ProcessEnvironment()};
  run.stdin_from = ChildInput::kNull;
  run.stdout_to = ChildOutput::kRead;
  run.on_stdout = AppendChunksTo(out);
  Result<ChildExit> exit = RunChild(run);
  EXPECT_THAT(exit, IsOk());
  return {out, exit ? *exit : ChildExit{}};
}

TEST(OwnPidNamespaceTest, TheProgramCannotSignalProcessesOutsideIt) {
  const std::vector<std::string> argv = InOwnPidNamespace({"/bin/true"});
  if (argv.size() == 1) GTEST_SKIP() << "this machine makes no PID namespace for a test";
  const std::string outside = std::to_string(::getpid());
  auto [out, exit] = RunContained("echo $$; kill -0 " + outside + " 2>/dev/null; echo $?");
  EXPECT_EQ(out, "1\n1\n") << "process 1 of its namespace, and this process out of its reach";
  EXPECT_TRUE(exit.Success()) << exit.Text();
  // Outside the namespace the same signal reaches this process.
  ChildOptions plain{.argv = {"/bin/sh", "-c", "kill -0 " + outside}, .env = ProcessEnvironment()};
  Result<ChildExit> reached = RunChild(plain);
  ASSERT_THAT(reached, IsOk());
  EXPECT_TRUE(reached->Success());
}

TEST(OwnPidNamespaceTest, TheProgramsExitStatusComesThrough) {
  auto [out, exit] = RunContained("echo ran; exit 3");
  EXPECT_EQ(out, "ran\n");
  EXPECT_EQ(exit.exit_status, 3);
}

}  // namespace
}  // namespace quorix::testing
