// The real binary answers help and completion from its command table, and gives every
// command line the table cannot answer to the live tree: the output is the same either
// way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/cli_runner.h"

namespace quorix::e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Pairs of command lines that must print the same: the first is answered from the table,
// the second makes the table give way to the live tree (a flag value only the live tree
// reads) or reaches the same page another way.
TEST(HelpTableTest, HelpIsTheSameWhicheverTreeAnswers) {
  CliRunner cli;
  struct Case {
    std::vector<std::string> table;
    std::vector<std::string> other;
  };
  const Case cases[] = {
      {{"compute", "disk", "create", "--help"},
       {"compute", "disk", "create", "--labels", "a=b", "--help"}},
      {{"compute", "disk", "create", "--help"}, {"help", "compute", "disk", "create"}},
      {{"compute", "instance", "create", "-h"},
       {"compute", "instance", "create", "--help", "--format", "json"}},
      // An alias shows its original's help under the path typed.
      {{"compute", "v1", "disk", "create", "--help"},
       {"compute", "v1", "disk", "create", "--labels", "a=b", "--help"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.other.back());
    RunResult a = cli.Run(c.table);
    RunResult b = cli.Run(c.other);
    EXPECT_EQ(a.exit_code, 0) << a.err;
    EXPECT_EQ(b.exit_code, 0) << b.err;
    EXPECT_THAT(a.out, HasSubstr("SYNOPSIS"));
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.err, b.err);
  }
}

// A "-h" that is a flag's value asks for no help: the command runs.
TEST(HelpTableTest, AHelpWordThatIsAValueRunsTheCommand) {
  CliRunner cli;
  RunResult r = cli.Run({"--profile", "-h", "version"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::MatchesRegex("[0-9]+\\.[0-9]+\\.[0-9]+\n"));
  EXPECT_THAT(r.err, IsEmpty());
}

TEST(HelpTableTest, UnknownCommandsWithHelpAreBadInputWithSuggestions) {
  CliRunner cli;
  RunResult r = cli.Run({"compute", "disc", "get", "--help"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err,
            "Error: unknown command \"disc\" for \"quorix compute\", did you mean \"disk\" ?\n\n"
            "To see available options, use:\n    $ quorix compute --help\n");
  EXPECT_THAT(r.out, IsEmpty());
}

TEST(HelpTableTest, CompletionFromTheTableAndFromTheConfiguration) {
  CliRunner cli;
  cli.WriteConfig(
      "default: one\nprofiles:\n    one:\n        endpoint: api.test\n    two:\n"
      "        endpoint: api.test\n");
  struct Case {
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      // An enum's values, kept in the table.
      {{"__completeNoDesc", "compute", "disk", "create", "--type", ""},
       "network_ssd\nnetwork_hdd\nnetwork_ssd_non_replicated\nnetwork_ssd_io_m3\n:4\n"},
      // The profile names are read from the configuration by the live tree.
      {{"__complete", "profile", "activate", ""}, "one\ntwo\n:4\n"},
      // So is a global flag's, whose completion the table tree runs itself.
      {{"__complete", "compute", "disk", "get", "--profile", ""}, "one\ntwo\n:4\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    RunResult r = cli.Run(c.args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "Completion ended with directive: NoFileComp\n");
  }
}

}  // namespace
}  // namespace quorix::e2e
