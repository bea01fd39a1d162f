// The global flags that the entry hands to the layers it sets up before a run has its
// deps, through the real binary: --color reaches the console (the error report's lines),
// --profile and --config the report's hints, and --debug the logger a command makes for
// itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/cli_runner.h"

namespace quorix::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

TEST(GlobalFlagsTest, TheErrorReportIsColouredOnlyUnderColor) {
  CliRunner cli;
  const std::string hint = "To configure quorix, run:\n\t$ quorix profile create dev";
  RunResult r = cli.Run({"--profile", "dev", "--color"});
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_THAT(r.err, StartsWith("\x1b[31mError: missing configuration: "));
  EXPECT_THAT(r.err, HasSubstr("\x1b[0m\n\x1b[33m" + hint + "\x1b[0m\n"));

  // Standard error is a pipe here, so colour is off by default; the last --color decides,
  // and NO_COLOR turns it off whatever the flag says.
  for (const std::vector<std::string>& flags :
       {std::vector<std::string>{}, {"--color", "--color=false"}}) {
    std::vector<std::string> args = {"--profile", "dev"};
    args.insert(args.end(), flags.begin(), flags.end());
    r = cli.Run(args);
    EXPECT_EQ(r.exit_code, 4);
    EXPECT_THAT(r.err, StartsWith("Error: missing configuration: "));
    EXPECT_THAT(r.err, HasSubstr("\n" + hint + "\n"));
    EXPECT_THAT(r.err, Not(HasSubstr("\x1b[")));
  }
  cli.SetEnv("NO_COLOR", "1");
  r = cli.Run({"--profile", "dev", "--color"});
  EXPECT_EQ(r.exit_code, 4);
  EXPECT_THAT(r.err, StartsWith("Error: missing configuration: "));
  EXPECT_THAT(r.err, Not(HasSubstr("\x1b[")));
}

// `profile list` reads the configuration with a logger of its own, which writes debug
// lines only under --debug.
TEST(GlobalFlagsTest, DebugReachesTheLoggerOfACommand) {
  CliRunner cli;
  cli.WriteConfig("default: a\nprofiles:\n    a: {}\n");
  RunResult r = cli.Run({"profile", "list"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "a [default]\n");
  EXPECT_THAT(r.err, IsEmpty());

  r = cli.Run({"profile", "list", "--debug"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "a [default]\n");
  EXPECT_THAT(r.err, HasSubstr("level=DEBUG msg=\"logger has been successfully setup\"\n"));
  EXPECT_THAT(r.err,
              HasSubstr("msg=\"loading config\" path=" + cli.HomePath(".quorix/config.yaml")));
}

}  // namespace
}  // namespace quorix::e2e
