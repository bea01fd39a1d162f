// The eight compute v1 edit commands as the engine builds them: texts, positional
// arguments, flags (kinds, defaults, usage texts, no annotations, sorted by name) and no
// command annotations; nothing of them built with the tree.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/core/command.h"
#include "cli/generated/engine/version_group.h"
#include "cli/generated/quorix/compute/v1/recipe.h"

namespace quorix::cli::generated::compute::v1 {
namespace {

using ::testing::ElementsAreArray;

constexpr char kEditorUsage[] = "Editor to run for action. Default: vi";
constexpr char kAsyncUsage[] =
    "If set, returns operation id. Otherwise, waits for the operation to complete and returns "
    "its resource.";

struct EditFlag {
  std::string name;
  std::string type;
  std::string def;
  std::string usage;
};

class EditCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }

  Command* Find(std::string_view group, std::string_view name) {
    for (const auto& g : v1_->Commands()) {
      if (g->Name() != group) continue;
      for (const auto& c : g->Commands()) {
        if (c->Name() == name) return c.get();
      }
    }
    return nullptr;
  }

  std::unique_ptr<Command> v1_;
};

TEST_F(EditCommandsTest, EveryStorageGroupHasBothEditCommandsBuiltLazily) {
  for (const char* group : {"disk", "disk-snapshot", "filesystem", "image"}) {
    for (const char* name : {"edit", "edit-by-name"}) {
      Command* cmd = Find(group, name);
      ASSERT_NE(cmd, nullptr) << group << " " << name;
      EXPECT_FALSE(cmd->FlagsBuilt()) << group << " " << name;
    }
  }
}

TEST_F(EditCommandsTest, TheEightCommandsAsTold) {
  const std::vector<EditFlag> by_id = {{"async", "bool", "false", kAsyncUsage},
                                       {"editor", "string", "", kEditorUsage},
                                       {"id", "string", "", ""}};
  const std::vector<EditFlag> by_name = {{"async", "bool", "false", kAsyncUsage},
                                         {"editor", "string", "", kEditorUsage},
                                         {"name", "string", "", ""},
                                         {"parent-id", "string", "", ""}};
  for (const char* group : {"disk", "disk-snapshot", "filesystem", "image"}) {
    for (bool named : {false, true}) {
      Command* cmd = Find(group, named ? "edit-by-name" : "edit");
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

      const std::vector<EditFlag>& want = named ? by_name : by_id;
      std::vector<std::string> names, want_names;
      for (flags::Flag* f : cmd->Flags().Ordered()) names.emplace_back(f->Name());
      for (const EditFlag& f : want) want_names.push_back(f.name);
      EXPECT_THAT(names, ElementsAreArray(want_names)) << where;
      EXPECT_TRUE(cmd->Flags().SortFlags()) << where;
      for (const EditFlag& w : want) {
        const flags::Flag* f = cmd->Flags().Lookup(w.name);
        ASSERT_NE(f, nullptr) << where << " --" << w.name;
        EXPECT_EQ(f->value().Type(), w.type) << where << " --" << w.name;
        EXPECT_EQ(f->DefValue(), w.def) << where << " --" << w.name;
        EXPECT_EQ(f->Usage(), w.usage) << where << " --" << w.name;
        EXPECT_EQ(f->Shorthand(), 0) << where << " --" << w.name;
        EXPECT_TRUE(f->Annotations().empty()) << where << " --" << w.name;
      }
      EXPECT_TRUE(cmd->Annotations().empty()) << where;
    }
  }
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1
