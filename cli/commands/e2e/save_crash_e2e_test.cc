// A save of the configuration file cut short between the write of its temporary file and
// the rename: the old file survives. The runner's binary is QUORIX_SAVE_CRASH_TESTBIN
// (main/testing), the program with a kill hook at that point, which quorix must not have.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sstream>

#include "tests/buildtree/build_tree.h"
#include "tests/e2e/cli_runner.h"

namespace quorix::e2e {
namespace {

using ::quorix::testing::BuildTreePath;

using ::testing::StartsWith;

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class InterruptedSaveTest : public ::testing::Test {
 protected:
  InterruptedSaveTest() : cli_(BuildTreePath(QUORIX_SAVE_CRASH_TESTBIN)) {}
  std::string ConfigPath() const { return cli_.HomePath(".quorix/config.yaml"); }
  CliRunner cli_;
};

constexpr char kTwo[] =
    "default: a\n"
    "profiles:\n"
    "    a:\n"
    "        endpoint: api.a.test\n"
    "        tenant-id: tenant-a\n"
    "    b:\n"
    "        endpoint: api.b.test\n";

TEST_F(InterruptedSaveTest, AnInterruptedSaveLeavesTheOldFile) {
  cli_.WriteConfig(kTwo);
  const std::string before = Read(ConfigPath());
  cli_.SetEnv("QUORIX_TEST_KILL_BEFORE_RENAME", "1");
  for (std::vector<std::string> args :
       {std::vector<std::string>{"config", "set", "parent-id", "project-new"},
        {"profile", "activate", "b"},
        {"profile", "delete", "b"},
        {"profile", "create", "c", "--endpoint", "x", "--token-file", "t", "--skip-auth"}}) {
    RunResult r = cli_.Run(args);
    EXPECT_EQ(r.exit_code, 128 + SIGKILL) << args[1] << r.err;
    EXPECT_EQ(Read(ConfigPath()), before) << args[1];
  }
  cli_.SetEnv("QUORIX_TEST_KILL_BEFORE_RENAME", std::nullopt);
  RunResult r = cli_.Run({"profile", "activate", "b"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(Read(ConfigPath()), StartsWith("default: b\n"));
}

}  // namespace
}  // namespace quorix::e2e
