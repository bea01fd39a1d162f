#include "cli/commands/tunnel/tunnel_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/error_matchers.h"
#include "tests/commandgolden/command_golden.h"

namespace quorix::cli::tunnel {
namespace {

using ::testing::ElementsAre;

std::unique_ptr<Command> Group(std::string name) {
  return std::make_unique<Command>(std::move(name));
}

TEST(OverrideCommandsTest, DissolvesTheResourceGroupAndAddsTheTwoCommands) {
  auto root = Group("quorix");
  Command& v1 = root->AddCommand(Group("tunnel")).AddCommand(Group("v1"));
  Command& resource = v1.AddCommand(Group("tunnel"));
  resource.SetShort("TunnelService provides methods for managing tunnels.");
  for (const char* name : {"get", "list", "create", "update", "delete", "operation", "edit"}) {
    resource.AddCommand(Group(name));
  }
  ASSERT_THAT(OverrideCommands(*root), IsOk());
  EXPECT_THAT(quorix::testing::CommandNames(v1),
              ElementsAre("connect", "create", "delete", "edit", "get", "list", "operation",
                          "ssh-config", "update"));
}

TEST(OverrideCommandsTest, WithoutAGeneratedGroupAddsTheTwoCommands) {
  auto root = Group("quorix");
  Command& v1 = root->AddCommand(Group("tunnel")).AddCommand(Group("v1"));
  ASSERT_THAT(OverrideCommands(*root), IsOk());
  EXPECT_THAT(quorix::testing::CommandNames(v1), ElementsAre("connect", "ssh-config"));
  auto bare = Group("quorix");
  EXPECT_THAT(OverrideCommands(*bare), IsErrorWithMessage("command group \"tunnel v1\" not found"));
}

TEST(ConnectCommandTest, FlagsInTheirOrderWithTheirDefaults) {
  auto cmd = NewConnectCommand();
  EXPECT_EQ(cmd->Name(), "connect");
  quorix::testing::ExpectFlags(
      *cmd, {{"stdio", "bool", "false", {{"cli_mutually_exclusive", {"stdio listen"}}}},
             {"listen", "string", "127.0.0.1:0", {{"cli_mutually_exclusive", {"stdio listen"}}}},
             {"sni", "string", "", {}},
             {"insecure",
              "bool",
              "false",
              "Skip TLS certificate verification; prints a warning to stderr.",
              {}},
             {"connect-timeout", "duration", "10s", "TCP+TLS dial timeout per connection.", {}}});
  auto ssh_config = NewSSHConfigCommand(
      []() -> Result<std::string> { return std::string("/nowhere"); }, "quorix", "/bin/quorix");
  quorix::testing::ExpectFlags(
      *ssh_config, {{"print", "bool", "false", {{"cli_mutually_exclusive", {"print remove"}}}},
                    {"remove", "bool", "false", {{"cli_mutually_exclusive", {"print remove"}}}}});
}

}  // namespace
}  // namespace quorix::cli::tunnel
