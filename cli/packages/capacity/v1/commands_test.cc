// The capacity v1 commands as the engine builds them from the schema and the recipe: the
// version group with its allowance, block-group, interval and advice groups, per method
// command its use line, Short, argument limit, flags, request schema and old-help block
// (golden files testdata/<group>-<command>.txt), the allowance's edit and operation
// commands, and beside the goldens the rules they are told by: which groups only read,
// the hidden spellings of the resource affinity's flags and how the operations end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/capacity/v1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::capacity::v1 {
namespace {

using ::quorix::testing::DescribeMethodCommand;
using ::quorix::testing::FlagNames;
using ::quorix::testing::Golden;
using ::quorix::testing::SourceTreePath;
using ::testing::ElementsAre;

std::string TestData() { return SourceTreePath(QUORIX_CAPACITY_V1_TESTDATA); }

class CapacityV1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

std::vector<std::vector<std::string>> MethodCommands() {
  return {
      {"capacity-allowance", "list"},
      {"capacity-allowance", "list-by-capacity-block-group"},
      {"capacity-allowance", "get"},
      {"capacity-allowance", "get-by-parent-and-capacity-block-group"},
      {"capacity-allowance", "create"},
      {"capacity-allowance", "update"},
      {"capacity-allowance", "delete"},
      {"capacity-block-group", "get"},
      {"capacity-block-group", "get-by-resource-affinity"},
      {"capacity-block-group", "list"},
      {"capacity-block-group", "list-resources"},
      {"capacity-interval", "get"},
      {"capacity-interval", "list"},
      {"resource-advice", "list"},
  };
}

TEST_F(CapacityV1Test, TheVersionGroupHoldsFourGroupsOfWhichThreeOnlyRead) {
  EXPECT_EQ(v1_->Name(), "v1");
  EXPECT_THAT(Names(*v1_), ElementsAre("capacity-allowance", "capacity-block-group",
                                       "capacity-interval", "resource-advice"));
  EXPECT_THAT(
      Names(Find({"capacity-allowance"})),
      ElementsAre("create", "delete", "edit", "get", "get-by-parent-and-capacity-block-group",
                  "list", "list-by-capacity-block-group", "operation", "update"));
  EXPECT_THAT(Names(Find({"capacity-block-group"})),
              ElementsAre("get", "get-by-resource-affinity", "list", "list-resources"));
  EXPECT_THAT(Names(Find({"capacity-interval"})), ElementsAre("get", "list"));
  EXPECT_THAT(Names(Find({"resource-advice"})), ElementsAre("list"));
  const std::map<std::string, std::string> shorts = {
      {"capacity-allowance",
       "Capacity Allowance service manages project limits for Capacity Block Groups."},
      {"capacity-block-group",
       "Capacity Block Group service provides read access to Capacity Block Groups resources."},
      {"capacity-interval",
       "Capacity Interval service provides read access to Capacity Intervals resources."},
  };
  for (const auto& [group, text] : shorts) {
    Command& g = Find({group});
    EXPECT_EQ(g.Short(), text);
    EXPECT_EQ(g.Annotation(kQuorixServiceCommand), "true") << group;
    EXPECT_EQ(g.Annotation(kNonlocalAliasesUnprocessed), "") << group;
  }
  EXPECT_THAT(std::string(Find({"resource-advice"}).Short()),
              ::testing::StartsWith("ResourceAdvisorService provides insights"));
  EXPECT_EQ(Find({"capacity-allowance", "operation"}).Short(),
            "Manage operations for CapacityAllowance service.");
}

TEST_F(CapacityV1Test, EveryMethodCommandMatchesItsGoldenFile) {
  for (const std::vector<std::string>& path : MethodCommands()) {
    Command& cmd = Find(path);
    const std::string file = path[0] + "-" + path[1] + ".txt";
    quorix::testing::ExpectDescriptionGolden(cmd, TestData(), file);
  }
  quorix::testing::ExpectEditAndOperationsGolden(*v1_, "capacity-allowance", TestData(),
                                                 "capacity-allowance-edit-and-operations.txt");
}

TEST_F(CapacityV1Test, ArgumentLimits) {
  const std::map<std::vector<std::string>, int> limits = {
      {{"capacity-allowance", "get"}, 2},
      {{"capacity-allowance", "update"}, 2},
      {{"capacity-allowance", "delete"}, 2},
      {{"capacity-allowance", "list-by-capacity-block-group"}, 1},
      {{"capacity-allowance", "edit"}, 1},
      {{"capacity-block-group", "get"}, 2},
      {{"capacity-block-group", "list-resources"}, 2},
      {{"capacity-block-group", "get-by-resource-affinity"}, 1},
      {{"capacity-interval", "get"}, 2},
      {{"resource-advice", "list"}, 1},
  };
  for (const auto& [path, max] : limits) quorix::testing::ExpectAtMostArgs(Find(path), max);
}

// Only the List methods page; the block group's list of allowances is one call, and the
// reads have no command flags of their own.
TEST_F(CapacityV1Test, OnlyTheListsPage) {
  EXPECT_THAT(FlagNames(Find({"capacity-allowance", "list-by-capacity-block-group"})),
              ElementsAre("capacity-block-group-id", "page-size", "page-token"));
  for (const char* group :
       {"capacity-allowance", "capacity-block-group", "capacity-interval", "resource-advice"}) {
    std::vector<std::string> names = FlagNames(Find({group, "list"}));
    ASSERT_GE(names.size(), 2u) << group;
    EXPECT_EQ(names[0], "interactive") << group;
    EXPECT_EQ(names[1], "all") << group;
  }
  EXPECT_THAT(FlagNames(Find({"capacity-block-group", "list-resources"})), ElementsAre("id"));
  EXPECT_EQ(Find({"capacity-allowance", "delete"}).Flags().Lookup("async")->Usage(),
            "If set, returns operation id. Otherwise, waits for the operation to complete");
}

// The affinity's flags keep the digit with its letter; the other spelling is a hidden
// second name that the normaliser maps and help does not show.
TEST_F(CapacityV1Test, TheAffinityFlagsTakeAHiddenSpellingWithAHyphenBeforeTheDigit) {
  Command& cmd = Find({"capacity-block-group", "get-by-resource-affinity"});
  EXPECT_THAT(FlagNames(cmd),
              ElementsAre("parent-id", "region", "resource-affinity-compute-v1-fabric",
                          "resource-affinity-compute-v1-platform"));
  EXPECT_EQ(cmd.Annotation(kFlagAliases),
            "[{\"alias\":\"resource-affinity-compute-v-1-fabric\",\"flag\":\"resource-affinity-"
            "compute-v1-fabric\",\"hidden\":true},{\"alias\":\"resource-affinity-compute-v-1-"
            "platform\",\"flag\":\"resource-affinity-compute-v1-platform\",\"hidden\":true}]");
  ASSERT_TRUE(cmd.Flags().Set("resource-affinity-compute-v-1-platform", "gpu-h100"));
  EXPECT_EQ(cmd.Flags().Lookup("resource-affinity-compute-v1-platform")->value().String(),
            "gpu-h100");
  EXPECT_EQ(cmd.Flags().Lookup("resource-affinity-compute-v-1-platform")->Name(),
            "resource-affinity-compute-v1-platform");
  for (const auto& path : MethodCommands()) {
    if (path[1] == "get-by-resource-affinity") continue;
    EXPECT_EQ(Find(path).Annotation(kFlagAliases), "null") << path[0] << " " << path[1];
  }
}

}  // namespace
}  // namespace quorix::cli::generated::capacity::v1
