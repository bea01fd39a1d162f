// The eight compute v1 edit commands as the engine builds them: texts, positional
// arguments, flags (kinds, defaults, usage texts, no annotations, sorted by name) and no
// command annotations; nothing of them built with the tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/compute/v1/recipe.h"
#include "tests/commandgolden/command_golden.h"

namespace quorix::cli::generated::compute::v1::edit_commands {
namespace {

using ::quorix::testing::ExpectFlags;
using ::quorix::testing::FlagRow;

constexpr char kEditorUsage[] = "Editor to run for action. Default: vi";
constexpr char kAsyncUsage[] =
    "If set, returns operation id. Otherwise, waits for the operation to complete and returns "
    "its resource.";

class EditCommandsTest : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }

  // The command `name` of `group`, or null.
  Command* Lookup(std::string_view group, std::string_view name) {
    return quorix::testing::LookupCommand(*v1_, {std::string(group), std::string(name)});
  }
};

TEST_F(EditCommandsTest, EveryStorageGroupHasBothEditCommandsBuiltLazily) {
  for (const char* group : {"disk", "disk-snapshot", "filesystem", "image"}) {
    for (const char* name : {"edit", "edit-by-name"}) {
      Command* cmd = Lookup(group, name);
      ASSERT_NE(cmd, nullptr) << group << " " << name;
      EXPECT_FALSE(cmd->FlagsBuilt()) << group << " " << name;
    }
  }
}

TEST_F(EditCommandsTest, TheEightCommandsAsTold) {
  // None of them has a shorthand or an annotation.
  const std::vector<FlagRow> by_id = {{"async", "bool", "false", kAsyncUsage, {}},
                                      {"editor", "string", "", kEditorUsage, {}},
                                      {"id", "string", "", "", {}}};
  const std::vector<FlagRow> by_name = {{"async", "bool", "false", kAsyncUsage, {}},
                                        {"editor", "string", "", kEditorUsage, {}},
                                        {"name", "string", "", "", {}},
                                        {"parent-id", "string", "", "", {}}};
  for (const char* group : {"disk", "disk-snapshot", "filesystem", "image"}) {
    for (bool named : {false, true}) {
      Command* cmd = Lookup(group, named ? "edit-by-name" : "edit");
      ASSERT_NE(cmd, nullptr);
      const std::string where = std::string(group) + (named ? " edit-by-name" : " edit");
      EXPECT_EQ(cmd->Use(), named ? "edit-by-name" : "edit [id]") << where;
      EXPECT_EQ(cmd->Short(), std::string("Edit resource via external text editor. Uses ") +
                                  (named ? "get-by-name" : "get") +
                                  " command to receive the current state.")
          << where;
      EXPECT_EQ(cmd->Long(), "") << where;
      EXPECT_EQ(cmd->Example(), "") << where;
      EXPECT_TRUE(cmd->Aliases().empty()) << where;

      std::vector<std::string> args;
      if (!named) {
        args.push_back("computedisk-e00x");
        EXPECT_TRUE(cmd->ValidateArgs(args)) << where;
      }
      args.push_back("x");
      Status over = cmd->ValidateArgs(args);
      ASSERT_FALSE(over) << where;
      if (!named) {
        EXPECT_EQ(over.error().Message(), "accepts at most 1 arg(s), received 2");
      }
      EXPECT_TRUE(cmd->ValidateArgs({})) << where;

      ExpectFlags(*cmd, named ? by_name : by_id);
      EXPECT_TRUE(cmd->Flags().SortFlags()) << where;
      EXPECT_TRUE(cmd->Annotations().empty()) << where;
    }
  }
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1::edit_commands
