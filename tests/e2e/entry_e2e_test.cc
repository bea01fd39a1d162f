// The real binary at start-up: the commands that exist without configuration, unknown
// commands and flags, the first pre-run, a fault of the built-in tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/buildtree/build_tree.h"
#include "tests/e2e/cli_runner.h"

namespace quorix::e2e {
namespace {

using ::quorix::testing::BuildTreePath;

using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

TEST(EntryTest, VersionNeedsNoConfiguration) {
  CliRunner cli;
  RunResult r = cli.Run({"version"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::MatchesRegex("[0-9]+\\.[0-9]+\\.[0-9]+\n"));
  EXPECT_THAT(r.err, IsEmpty());

  r = cli.Run({"version", "--full"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out,
              ::testing::MatchesRegex("Quorix CLI [0-9]+\\.[0-9]+\\.[0-9]+ "
                                      "[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}-[0-9]{2}-[0-9]{2}Z "
                                      "[a-z0-9]+/[a-z0-9]+\n"));
}

TEST(EntryTest, HelpListsTheCommandsAndGlobalFlags) {
  CliRunner cli;
  RunResult r = cli.Run({"version", "--help"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, AllOf(HasSubstr("Display Quorix CLI version"), HasSubstr("--full"),
                           HasSubstr("--format"),
                           HasSubstr("Set the timeout for the main request, default is 1m0s.")));
}

TEST(EntryTest, UnknownCommandsAndFlagsAreBadInputWithSuggestions) {
  CliRunner cli;
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  const Case cases[] = {
      {{"versoin"},
       "Error: unknown command \"versoin\" for \"quorix\", did you mean \"version\" ?\n\n"
       "To see available options, use:\n    $ quorix --help\n"},
      {{"version", "--fulll"},
       "Error: unknown flag --fulll for \"quorix version\", did you mean --full ?\n\n"
       "To see available options, use:\n    $ quorix version --help\n"},
      {{"--nope"},
       "Error: unknown flag --nope for \"quorix\"\n\nTo see available options, use:\n    $ quorix "
       "--help\n"},
      // Groups whose APIs have no commands are gone after start-up.
      {{"gantrix"},
       "Error: unknown command \"gantrix\" for \"quorix\"\n\nTo see available options, use:\n    "
       "$ quorix --help\n"},
      // An empty version group goes too.
      {{"compute", "v2"},
       "Error: unknown command \"v2\" for \"quorix compute\", did you mean \"v1\" ?\n\n"
       "To see available options, use:\n    $ quorix compute --help\n"},
      // Through an alias, as without it, under the path typed.
      {{"compute", "v1", "disk", "lst"},
       "Error: unknown command \"lst\" for \"quorix compute v1 disk\", did you mean \"list\" ?"
       "\n\nTo see available options, use:\n    $ quorix compute v1 disk --help\n"},
      {{"compute", "v1", "disk", "list", "--bogus"},
       "Error: unknown flag --bogus for \"quorix compute v1 disk list\"\n\n"
       "To see available options, use:\n    $ quorix compute v1 disk list --help\n"},
  };
  for (const Case& c : cases) {
    RunResult r = cli.Run(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.args[0];
    EXPECT_EQ(r.err, c.err) << c.args[0];
    EXPECT_THAT(r.out, IsEmpty());
  }
}

TEST(EntryTest, TheRootLoadsTheConfigurationFirstAndHintsAtProfileCreation) {
  CliRunner cli;
  RunResult r = cli.Run({});
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_THAT(r.err, AllOf(StartsWith("Error: missing configuration: "),
                           HasSubstr("To configure quorix, run:\n\t$ quorix profile create\n")));

  r = cli.Run({"--profile", "dev", "--config", cli.HomePath("x.yaml")});
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_THAT(r.err, HasSubstr("$ quorix profile create dev --config=" + cli.HomePath("x.yaml")));

  cli.WriteConfig("default: a\nprofiles:\n    a: {}\n    b: {}\n");
  r = cli.Run({"--profile", "zz"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_THAT(r.err, HasSubstr("$ quorix profile activate a\n\t$ quorix profile activate b"));

  // A profile that names no way to sign in cannot make an SDK.
  r = cli.Run({});
  EXPECT_EQ(r.exit_code, 4) << r.err;
  EXPECT_EQ(r.err, "Error: get credentials: config: unsupported auth type: \n");

  cli.SetEnv("QUORIX_IAM_TOKEN", "v1.token");
  r = cli.Run({});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Manage Quorix resources."));
  EXPECT_THAT(r.err, IsEmpty());
}

TEST(EntryTest, BadOverridesAndUserAgentPrefixesAreBadInput) {
  CliRunner cli;
  cli.WriteConfig("profiles:\n    a: {}\n");
  cli.SetEnv("XRQ_OVERRIDE_RESOLVERS", "no-equals-sign");
  RunResult r = cli.Run({});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, StartsWith("Error: parse XRQ_OVERRIDE_RESOLVERS: "));

  // A port that does not fit 16 bits is refused, not dialled modulo 65536.
  for (const std::string port : {"99999", "100000000", "0"}) {
    const std::string entry = "*=127.0.0.1:" + port + ";insecure";
    cli.SetEnv("XRQ_OVERRIDE_RESOLVERS", entry);
    r = cli.Run({"compute", "disk", "list", "--parent-id", "p"});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_EQ(r.err, "Error: parse XRQ_OVERRIDE_RESOLVERS: port \"" + port +
                         "\" is out of range 1-65535 in \"" + entry + "\"\n");
  }

  cli.SetEnv("XRQ_OVERRIDE_RESOLVERS", std::nullopt);
  cli.SetEnv("QUORIX_CLI_USER_AGENT_PREFIX", "Acme/1.0");
  r = cli.Run({});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("QUORIX_CLI_USER_AGENT_PREFIX must contain lowercase products"));
}

TEST(EntryTest, AFaultOfTheBuiltInTreeStopsTheStart) {
  CliRunner cli(BuildTreePath(QUORIX_CONFLICT_TESTBIN));
  RunResult r = cli.Run({"version"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "command \"quorix version\" has duplicate name or alias \"version\"\n");
  EXPECT_THAT(r.out, IsEmpty());
}

}  // namespace
}  // namespace quorix::e2e
