// The create's flags: their order, the five the interactive create takes on their own,
// empty defaults, and repeatable lists that keep commas.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/commands/ai/common/duzezo/run_impl.h"

namespace quorix::cli::ai {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

std::vector<std::string> Names(const flags::FlagSet& fs) {
  std::vector<std::string> names;
  for (const auto& flag : fs.Shared()) names.emplace_back(flag->Name());
  return names;
}

TEST(DuzezoFlagsTest, EveryFlagInOrderWithoutShorthandsOrDefaults) {
  DuzezoRunImpl run;
  auto fs = run.NewFlagSet();
  EXPECT_THAT(Names(*fs), ElementsAreArray({"from-job",
                                            "parent-id",
                                            "name",
                                            "image",
                                            "container-command",
                                            "args",
                                            "working-dir",
                                            "container-port",
                                            "env",
                                            "env-secret",
                                            "volume",
                                            "inject-file",
                                            "shm-size",
                                            "ssh-key",
                                            "registry-secret",
                                            "platform",
                                            "preset",
                                            "disk-size",
                                            "subnet-id",
                                            "public",
                                            "async",
                                            "dry-run",
                                            "template",
                                            "input",
                                            "workspace-path",
                                            "primary-route-port",
                                            "auth-token-secret"}));
  for (const auto& flag : fs->Shared()) {
    EXPECT_EQ(flag->Shorthand(), '\0') << flag->Name();
    EXPECT_THAT(flag->DefValue(), ::testing::AnyOf("", "0", "false", "[]")) << flag->Name();
  }
}

TEST(DuzezoFlagsTest, TheSpecificSetBindsOnlyItsFive) {
  DuzezoRunImpl run;
  auto fs = run.SpecificFlagSet();
  EXPECT_THAT(Names(*fs), ElementsAre("template", "input", "workspace-path", "primary-route-port",
                                      "auth-token-secret"));
  ASSERT_THAT(fs->Parse(std::vector<std::string>{
                  "--template", "jupyter", "--input", "a=1", "--input", "b=2", "--workspace-path",
                  "/w", "--primary-route-port", "8888", "--auth-token-secret", "tok"}),
              IsOk());
  EXPECT_EQ(run.template_id, "jupyter");
  EXPECT_THAT(run.input_strings, ElementsAre("a=1", "b=2"));
  EXPECT_EQ(run.workspace_path, "/w");
  EXPECT_EQ(run.primary_route_port, 8888);
  EXPECT_EQ(run.auth_token_secret, "tok");
}

TEST(DuzezoFlagsTest, ListsAddOneValuePerOccurrence) {
  DuzezoRunImpl run;
  auto fs = run.NewFlagSet();
  ASSERT_THAT(
      fs->Parse(std::vector<std::string>{"--container-port", "80,81", "--env", "A=1,2", "--env",
                                         "B=", "--ssh-key", "ssh-ed25519 AAAA a,b"}),
      IsOk());
  EXPECT_THAT(run.container_port_strings, ElementsAre("80,81"));
  EXPECT_THAT(run.env_strings, ElementsAre("A=1,2", "B="));
  EXPECT_THAT(run.ssh_key_strings, ElementsAre("ssh-ed25519 AAAA a,b"));
  EXPECT_FALSE(fs->Parse(std::vector<std::string>{"--primary-route-port", "eighty"}));
}

}  // namespace
}  // namespace quorix::cli::ai
