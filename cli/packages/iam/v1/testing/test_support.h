// What the IAM v1 command tests share: the engine's texts they expect, a fixture over the
// built tree, the golden files' names, and the checks every method command's row makes.
#ifndef QUORIX_CLI_PACKAGES_IAM_V1_TESTING_TEST_SUPPORT_H_
#define QUORIX_CLI_PACKAGES_IAM_V1_TESTING_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/iam/v1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::iam::v1::test_support {

inline constexpr char kAsyncOperation[] =
    "If set, returns operation id. Otherwise, waits for the operation to complete";
inline constexpr char kAsyncResource[] =
    "If set, returns operation id. Otherwise, waits for the operation to complete and returns "
    "its resource";
inline constexpr char kEditShort[] =
    "Edit resource via external text editor. Uses get command to receive the current state.";
inline constexpr char kEditByNameShort[] =
    "Edit resource via external text editor. Uses get-by-name command to receive the current "
    "state.";

/// A test over the IAM v1 tree as the engine builds it.
class IamV1TreeTest : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

/// testdata/<path words joined by "-"><suffix>.
inline std::string GoldenName(const std::vector<std::string>& path, std::string_view suffix) {
  std::string name;
  for (const std::string& word : path) name += (name.empty() ? "" : "-") + word;
  return name + std::string(suffix);
}

inline std::string TestData() { return quorix::testing::SourceTreePath(QUORIX_IAM_V1_TESTDATA); }

/// A method command as its row gives it.
struct CommandRow {
  std::vector<std::string> path;
  std::string use;
  int max_args;
  std::string short_text;  // "" where the schema documents nothing
};

/// Expects `cmd` to show `row`'s use line and Short, no Long and no aliases, to take at most
/// `row.max_args` arguments, and its flags and old-help block to match their golden files.
inline void ExpectMethodCommand(Command& cmd, const CommandRow& row) {
  const std::string where = cmd.CommandPath();
  EXPECT_EQ(cmd.Use(), row.use) << where;
  EXPECT_EQ(cmd.Short(), row.short_text) << where;
  EXPECT_EQ(cmd.Long(), "") << where;
  EXPECT_TRUE(cmd.Aliases().empty()) << where;
  quorix::testing::ExpectAtMostArgs(cmd, row.max_args);

  const std::string flags = quorix::testing::FlagsText(cmd);
  const std::string flags_want =
      quorix::testing::Golden(TestData(), GoldenName(row.path, ".flags.txt"), flags);
  // A command without flags has an empty golden file, the same as a missing one.
  if (!flags.empty()) {
    ASSERT_FALSE(flags_want.empty()) << "no golden flags of " << where;
  }
  EXPECT_EQ(flags, flags_want) << where;
  const std::string block = quorix::testing::HelpBlock(cmd);
  EXPECT_EQ(block, quorix::testing::Golden(TestData(), GoldenName(row.path, ".help.txt"), block))
      << where;
}

/// Expects `cmd`'s request schema to match testdata/<path>.schema.json.
inline void ExpectSchemaGolden(Command& cmd, const std::vector<std::string>& path) {
  const std::string schema(cmd.Annotation(kInputJsonSchema).value_or(""));
  EXPECT_EQ(schema, quorix::testing::Golden(TestData(), GoldenName(path, ".schema.json"), schema))
      << cmd.CommandPath();
}

}  // namespace quorix::cli::generated::iam::v1::test_support

#endif  // QUORIX_CLI_PACKAGES_IAM_V1_TESTING_TEST_SUPPORT_H_
