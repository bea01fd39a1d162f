// The old help (QUORIX_OLD_HELP) of every generated command types its request flags as the
// help printer types the command's other flags, whatever its package: the tree's records
// hold no flag line typed by its value's own name ("<value> (stringToString)"), and
// through the real binary the updates of several packages read alike, a oneof heading of
// an update without "[required]" as none of its flags carries one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/cli_runner.h"
#include "tests/treecoverage/tree_records.h"

namespace quorix::testing::old_help {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

TEST(TreeOldHelpTest, EveryPackageTypesItsRequestFlagsAsTheHelpPrinterDoes) {
  ASSERT_TRUE(ProgramTree().read);
  std::string typed_by_value;
  for (const OldHelp& h : ProgramTree().old_help) {
    if (!h.value_type_line.empty()) typed_by_value += "\n  " + h.path + ": " + h.value_type_line;
  }
  EXPECT_EQ(typed_by_value, "") << "old help typed by the value's own type name:";
  // Every generated command has one: the walk did not miss the tree.
  EXPECT_GT(ProgramTree().old_help.size(), 400u);
}

TEST(TreeOldHelpTest, UpdatesOfEveryPackageReadAlike) {
  e2e::CliRunner cli;
  cli.SetEnv("QUORIX_OLD_HELP", "1");
  const std::string map = "<[key1=value1[,key2=value2...]]> (string->string)";
  const std::string list = "<value1[,value2...]> (string array)";
  struct Case {
    std::vector<std::string> command;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{"compute", "disk", "update"},
       {"--labels " + map, "--labels-remove " + list, "--forbid-deletion  (bool) ",
        "\n    Size one of: Size of the disk."}},
      {{"compute", "filesystem", "update"},
       {"--labels-add " + map, "--forbid-deletion  (bool) ", "\n    Size one of: "}},
      {{"compute", "image", "update"},
       {"--unsupported-presets <value> (json array) ", "--recommended-platforms " + list,
        "--unsupported-platforms " + map}},
      {{"vpc", "network", "update"}, {"--labels " + map, "--labels-remove " + list}},
      {{"kms", "symmetric-key", "update"}, {"--labels " + map, "--labels-remove " + list}},
      {{"dns", "zone", "update"}, {"--labels " + map, "--labels-remove " + list}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command[0] + " " + c.command[1]);
    std::vector<std::string> args = c.command;
    args.push_back("--help");
    e2e::RunResult r = cli.Run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const std::string& line : c.lines) EXPECT_THAT(r.out, HasSubstr(line));
    EXPECT_THAT(r.out, Not(HasSubstr("one of [required]")));
  }
  // A create's required oneof keeps its mark.
  e2e::RunResult create = cli.Run({"compute", "filesystem", "create", "--help"});
  ASSERT_EQ(create.exit_code, 0) << create.err;
  EXPECT_THAT(create.out, HasSubstr("\n    Size one of [required]: Size of the disk."));
  EXPECT_THAT(create.out, HasSubstr("--forbid-deletion  (bool) "));
}

}  // namespace
}  // namespace quorix::testing::old_help
