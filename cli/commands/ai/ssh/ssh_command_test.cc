// The parse of `ssh <id>`'s command line into its options, and the flags the command
// registers.
#include "cli/commands/ai/ssh/ssh_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/error_matchers.h"

namespace quorix::cli::ai {
namespace {

TEST(ParseSshOptionsTest, TheIdAndEachFlagInItsFieldWithTheDefaultsElsewhere) {
  struct Case {
    std::vector<std::string> argv;
    SshOptions want;
  };
  const std::vector<Case> cases = {
      {{"aijob-e00a"}, {.id = "aijob-e00a"}},
      {{}, {}},
      {{"-i", "/k/id_ed25519", "aijob-e00a"},
       {.id = "aijob-e00a", .identity_file = "/k/id_ed25519"}},
      {{"aiendpoint-e00b", "--identity-file=/k/x", "--shell", "bash -l", "--private"},
       {.id = "aiendpoint-e00b",
        .identity_file = "/k/x",
        .shell_command = "bash -l",
        .use_private = true}},
      {{"-s", "zsh", "--", "duzezo-e00c"}, {.id = "duzezo-e00c", .shell_command = "zsh"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    auto options = ParseSshOptions(c.argv);
    ASSERT_THAT(options, IsOk());
    EXPECT_EQ(options->id, c.want.id);
    EXPECT_EQ(options->identity_file, c.want.identity_file);
    EXPECT_EQ(options->shell_command, c.want.shell_command);
    EXPECT_EQ(options->use_private, c.want.use_private);
  }

  auto unknown = ParseSshOptions(std::vector<std::string>{"aijob-e00a", "--port", "22"});
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().Message(), "unknown flag: --port");
  auto bare = ParseSshOptions(std::vector<std::string>{"aijob-e00a", "-i"});
  ASSERT_FALSE(bare.has_value());
  EXPECT_EQ(bare.error().Message(), "flag needs an argument: 'i' in -i");
}

TEST(SshCommandForTest, OneArgumentAndTheThreeFlags) {
  auto cmd = SshCommandFor("job", FetchJobOrEndpoint("job"));
  EXPECT_EQ(cmd->Name(), "ssh");
  std::vector<std::string> names;
  for (const auto& flag : cmd->Flags().Shared()) {
    names.push_back(std::string(flag->Name()) + "/" +
                    (flag->Shorthand() ? std::string(1, flag->Shorthand()) : ""));
  }
  EXPECT_THAT(names, ::testing::ElementsAre("identity-file/i", "shell/s", "private/"));
  EXPECT_EQ(cmd->Flags().Lookup("shell")->DefValue(), "sh");
}

}  // namespace
}  // namespace quorix::cli::ai
