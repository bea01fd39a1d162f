// A save of the configuration file cut short between the write of its temporary file and
// the rename: the old file survives. The runner's binary is QUORIX_SAVE_CRASH_TESTBIN
// (main/testing), the program with a kill hook at that point, which quorix must not have.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>

#include "tests/buildtree/build_tree.h"
#include "tests/e2e/cli_runner.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::e2e {
namespace {

using ::quorix::testing::BuildTreePath;

using ::testing::StartsWith;

std::string ReadSaved(const std::string& path) {
  return vosdk::config::testing::ReadFile(path).value_or("");
}

class InterruptedSaveTest : public ::testing::Test {
 protected:
  InterruptedSaveTest() : cli_(BuildTreePath(QUORIX_SAVE_CRASH_TESTBIN)) {}
  std::string ConfigPath() const { return cli_.HomePath(".quorix/config.yaml"); }
  CliRunner cli_;
};

// Two profiles, so that activate and delete have one to act on.
constexpr char kTwoProfiles[] = R"(default: a
profiles:
    a:
        endpoint: api.a.test
    b:
        endpoint: api.b.test
)";

TEST_F(InterruptedSaveTest, AnInterruptedSaveLeavesTheOldFile) {
  cli_.WriteConfig(kTwoProfiles);
  const std::string before = ReadSaved(ConfigPath());
  cli_.SetEnv("QUORIX_TEST_KILL_BEFORE_RENAME", "1");
  for (std::vector<std::string> args :
       {std::vector<std::string>{"config", "set", "parent-id", "project-new"},
        {"profile", "activate", "b"},
        {"profile", "delete", "b"},
        {"profile", "create", "c", "--endpoint", "x", "--token-file", "t", "--skip-auth"}}) {
    RunResult r = cli_.Run(args);
    EXPECT_EQ(r.exit_code, 128 + SIGKILL) << args[1] << r.err;
    EXPECT_EQ(ReadSaved(ConfigPath()), before) << args[1];
  }
  cli_.SetEnv("QUORIX_TEST_KILL_BEFORE_RENAME", std::nullopt);
  RunResult r = cli_.Run({"profile", "activate", "b"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(ReadSaved(ConfigPath()), StartsWith("default: b\n"));
}

}  // namespace
}  // namespace quorix::e2e
