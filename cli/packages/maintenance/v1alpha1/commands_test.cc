// The maintenance v1alpha1 commands as the engine builds them from the schema and the
// recipe: the version group with its maintenance group, per method command its use line,
// Short, Example, argument limit, flags, request schema and old-help block (golden files
// testdata/maintenance-<command>.txt), the edit command, and beside the goldens what the
// service's Update gives them: an update and an edit without --async, and no operation
// group, since nothing is left running.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/maintenance/v1alpha1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::maintenance::v1alpha1 {
namespace {

using ::quorix::testing::DescribeMethodCommand;
using ::quorix::testing::FlagNames;
using ::quorix::testing::Golden;
using ::quorix::testing::SourceTreePath;
using ::testing::ElementsAre;

std::string TestData() { return SourceTreePath(QUORIX_MAINTENANCE_V1ALPHA1_TESTDATA); }

class MaintenanceV1alpha1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

TEST_F(MaintenanceV1alpha1Test, TheGroupHoldsGetListUpdateAndEditOnly) {
  EXPECT_EQ(v1_->Name(), "v1alpha1");
  EXPECT_THAT(Names(*v1_), ElementsAre("maintenance"));
  Command& group = Find({"maintenance"});
  EXPECT_EQ(group.Short(), "A set of methods for managing maintenance operations.");
  EXPECT_EQ(group.Annotation(kQuorixServiceCommand), "true");
  EXPECT_THAT(Names(group), ElementsAre("edit", "get", "list", "update"));
}

TEST_F(MaintenanceV1alpha1Test, EveryMethodCommandMatchesItsGoldenFile) {
  for (const char* name : {"get", "list", "update"}) {
    Command& cmd = Find({"maintenance", name});
    const std::string file = std::string("maintenance-") + name + ".txt";
    quorix::testing::ExpectDescriptionGolden(cmd, TestData(), file);
  }
  quorix::testing::ExpectEditAndOperationsGolden(*v1_, "maintenance", TestData(),
                                                 "maintenance-edit.txt");
}

// The update answers with the changed maintenance: no --async on update or edit; the list
// makes one call, with no paging flags.
TEST_F(MaintenanceV1alpha1Test, NothingIsLeftRunningAndTheListDoesNotPage) {
  EXPECT_THAT(
      FlagNames(Find({"maintenance", "update"})),
      ElementsAre("patch", "full", "clear-mask", "diff", "id", "parent-id", "name",
                  "resource-version", "labels", "labels-add", "labels-remove", "scheduled-at"));
  EXPECT_EQ(Find({"maintenance", "edit"}).Flags().Lookup("async"), nullptr);
  EXPECT_NE(Find({"maintenance", "edit"}).Flags().Lookup("editor"), nullptr);
  EXPECT_THAT(FlagNames(Find({"maintenance", "list"})), ElementsAre("parent-id"));
  quorix::testing::ExpectAtMostArgs(Find({"maintenance", "get"}), 2);
  quorix::testing::ExpectAtMostArgs(Find({"maintenance", "update"}), 2);
  quorix::testing::ExpectAtMostArgs(Find({"maintenance", "list"}), 1);
  quorix::testing::ExpectAtMostArgs(Find({"maintenance", "edit"}), 1);
}

}  // namespace
}  // namespace quorix::cli::generated::maintenance::v1alpha1
