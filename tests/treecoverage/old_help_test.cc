// The old help (QUORIX_OLD_HELP) of every generated command types its request flags as the
// help printer types the command's other flags, whatever its package: the tree's records
// hold no flag line typed by its value's own name ("<value> (stringToString)"), and
// through the real binary the updates of several packages read alike, no heading of an
// update marked "[required]" as none of its flags is, in any package. A JSON list's
// element skeleton follows an empty line, "(schema)" and an empty line in every package.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/cli_runner.h"
#include "tests/treecoverage/tree_records.h"

namespace quorix::testing::old_help {
namespace {

using ::testing::ContainsRegex;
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

TEST(TreeOldHelpTest, NoPackagesUpdateMarksAnythingRequired) {
  ASSERT_TRUE(ProgramTree().read);
  std::string marked;
  size_t updates = 0;
  for (const OldHelp& h : ProgramTree().old_help) {
    if (!h.path.ends_with(" update")) continue;
    ++updates;
    if (!h.required_line.empty()) marked += "\n  " + h.path + ": " + h.required_line;
  }
  EXPECT_EQ(marked, "") << "an update's old help marks a heading or flag required:";
  EXPECT_GE(updates, 50u);
}

TEST(TreeOldHelpTest, EveryPackageFramesAJsonListsSkeleton) {
  ASSERT_TRUE(ProgramTree().read);
  std::string unframed;
  size_t json_flags = 0;
  for (const OldHelp& h : ProgramTree().old_help) {
    json_flags += h.json_flags;
    if (!h.unframed_schema_line.empty())
      unframed += "\n  " + h.path + ": " + h.unframed_schema_line;
  }
  EXPECT_EQ(unframed, "") << "a JSON list's skeleton without \"(schema)\" around it:";
  // The JSON lists of compute, VPC, storage, the secrets and more: the walk met them.
  EXPECT_GT(json_flags, 20u);

  // Through the binary, a compute image create and a VPC pool create frame theirs alike:
  // empty lines of blanks up to the column, every skeleton row but the last padded.
  const auto in_column = [](size_t column, const std::vector<std::string>& rows) {
    std::string text;
    for (const std::string& r : rows)
      text += (r.empty() ? std::string(column - 1, ' ') : std::string(column, ' ') + r) + "\n";
    return text;
  };
  e2e::CliRunner cli;
  cli.SetEnv("QUORIX_OLD_HELP", "1");
  e2e::RunResult image = cli.Run({"compute", "image", "create", "--help"});
  ASSERT_EQ(image.exit_code, 0) << image.err;
  EXPECT_THAT(image.out,
              HasSubstr("      --unsupported-presets <value> (json array) Platform "
                        "presets that cannot use this image. Each item includes the "
                        "reason.\n" +
                        in_column(49, {"", "(schema)", "", "[{                   ",
                                       "  \"platform\": string,", "  \"preset\": string,  ",
                                       "  \"reason\": string   ", "}]"})));
  e2e::RunResult pool = cli.Run({"vpc", "pool", "create", "--help"});
  ASSERT_EQ(pool.exit_code, 0) << pool.err;
  EXPECT_THAT(pool.out,
              HasSubstr("      --cidrs <value> (json array) CIDR blocks defined by the "
                        "pool.\n" +
                        in_column(35, {"", "(schema)", ""}) + std::string(35, ' ') + "[{  "));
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
      {{"msp", "postgresql", "v1alpha1", "cluster", "update"},
       {"\n  Metadata: ", "\n    Bootstrap:\n", "\n        Disk:\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command[0] + " " + c.command[1]);
    std::vector<std::string> args = c.command;
    args.push_back("--help");
    e2e::RunResult r = cli.Run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const std::string& line : c.lines) EXPECT_THAT(r.out, HasSubstr(line));
    // A JSON list's skeleton still says what each element holds ("// [required]").
    EXPECT_THAT(r.out, Not(ContainsRegex(R"([^/] \[required\])")));
  }
  // A create's required oneof keeps its mark.
  e2e::RunResult create = cli.Run({"compute", "filesystem", "create", "--help"});
  ASSERT_EQ(create.exit_code, 0) << create.err;
  EXPECT_THAT(create.out, HasSubstr("\n    Size one of [required]: Size of the disk."));
  EXPECT_THAT(create.out, HasSubstr("--forbid-deletion  (bool) "));
}

}  // namespace
}  // namespace quorix::testing::old_help
