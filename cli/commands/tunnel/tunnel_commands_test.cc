#include "cli/commands/tunnel/tunnel_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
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

TEST(ConnectFlagsTest, EachFlagLandsInItsField) {
  using std::chrono::seconds;
  struct Case {
    std::vector<std::string> argv;
    ConnectFlags want;
  };
  for (const Case& c : std::vector<Case>{
           {{}, {}},
           {{"--stdio"}, {.stdio = true}},
           {{"--listen", "127.0.0.1:5432"}, {.listen = "127.0.0.1:5432"}},
           {{"--sni=db.example.test", "--insecure"}, {.sni = "db.example.test", .insecure = true}},
           {{"--connect-timeout", "1m30s"}, {.connect_timeout = seconds(90)}},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    flags::FlagSet fs("connect");
    ConnectFlags f;
    AddConnectFlags(fs, f);
    ASSERT_THAT(fs.Parse(c.argv), IsOk());
    EXPECT_EQ(f.stdio, c.want.stdio);
    EXPECT_EQ(f.listen, c.want.listen);
    EXPECT_EQ(f.sni, c.want.sni);
    EXPECT_EQ(f.insecure, c.want.insecure);
    EXPECT_EQ(f.connect_timeout, c.want.connect_timeout);
  }
}

TEST(ConnectFlagsTest, BadValuesFailTheParse) {
  for (const std::vector<std::string>& argv : std::vector<std::vector<std::string>>{
           {"--connect-timeout", "10"},
           {"--stdio=maybe"},
           {"--sni"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(argv));
    flags::FlagSet fs("connect");
    ConnectFlags f;
    AddConnectFlags(fs, f);
    EXPECT_FALSE(fs.Parse(argv));
  }
}

TEST(SSHConfigFlagsTest, EachFlagLandsInItsFieldAndOthersFail) {
  struct Case {
    std::vector<std::string> argv;
    bool ok, print_only, remove;
  };
  for (const Case& c : std::vector<Case>{
           {{}, true, false, false},
           {{"--print"}, true, true, false},
           {{"--remove"}, true, false, true},
           {{"--remove=yes"}, false, false, false},
           {{"--stdio"}, false, false, false},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.argv));
    flags::FlagSet fs("ssh-config");
    SSHConfigOptions o;
    AddSSHConfigFlags(fs, o);
    EXPECT_EQ(static_cast<bool>(fs.Parse(c.argv)), c.ok);
    EXPECT_EQ(o.print_only, c.print_only);
    EXPECT_EQ(o.remove, c.remove);
  }
}

}  // namespace
}  // namespace quorix::cli::tunnel
