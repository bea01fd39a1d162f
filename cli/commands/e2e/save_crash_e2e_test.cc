// A save of the configuration file cut short between the write of its temporary file and
// the rename: the old file survives. The runner's binary is QUORIX_SAVE_CRASH_TESTBIN
// (main/testing), the program with a kill hook at that point, which quorix must not have.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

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

// A termination signal between the write and the rename of a file linked in from another
// folder: the process ends by it, the file keeps its old text, and neither folder keeps a
// lock or temporary file.
TEST_F(InterruptedSaveTest, ASignalBeforeTheRenameLeavesNeitherLockNorTemporaryFile) {
  struct Case {
    std::string what;
    std::string link;  // in the home directory
    std::string text;  // the file's text before
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"configuration",
       ".quorix/config.yaml",
       kTwoProfiles,
       {"config", "set", "parent-id", "project-new"}},
      {"feedback state",
       ".quorix/.feedback_suggestion.yaml",
       "disabled: false\n",
       {"feedback", "disable"}},
      {"SSH configuration", ".ssh/config", "Host old\n    Port 22\n", {"tunnel", "ssh-config"}},
  };
  const std::string elsewhere = cli_.HomePath("dotfiles");
  std::filesystem::create_directories(elsewhere);
  std::filesystem::create_directories(cli_.HomePath(".ssh"));
  cli_.WriteConfig(kTwoProfiles);
  for (const Case& c : cases) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(c.what + " / signal " + std::to_string(signal));
      const std::string target =
          elsewhere + "/" + std::filesystem::path(c.link).filename().string();
      vosdk::config::testing::WriteFile(target, c.text);
      const std::string link = cli_.HomePath(c.link);
      std::filesystem::remove(link);
      std::filesystem::create_symlink(target, link);
      const std::set<std::string> here =
          vosdk::config::testing::EntryNames(cli_.HomePath(".quorix"));
      const std::set<std::string> there = vosdk::config::testing::EntryNames(elsewhere);
      cli_.SetEnv("QUORIX_TEST_SIGNAL_BEFORE_RENAME", std::to_string(signal));
      RunResult r = cli_.Run(c.args);
      cli_.SetEnv("QUORIX_TEST_SIGNAL_BEFORE_RENAME", std::nullopt);
      EXPECT_EQ(r.exit_code, 128 + signal) << r.err;
      EXPECT_EQ(ReadSaved(target), c.text);
      EXPECT_EQ(vosdk::config::testing::EntryNames(elsewhere), there);
      EXPECT_EQ(vosdk::config::testing::EntryNames(cli_.HomePath(".quorix")), here);
    }
  }
}

}  // namespace
}  // namespace quorix::e2e
