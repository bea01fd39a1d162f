// The applications v1alpha1 commands as the engine builds them from the schema and the
// recipe: the version group with its release and template groups, per method command its
// use line, Short, argument limit, flags, request schema and old-help block (golden files
// testdata/<group>-<command>.txt), the release's edit and operation commands, and beside
// the goldens the rules they are told by: the release group's second name, what an update
// may change, and the input-only values.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/applications/v1alpha1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::applications::v1alpha1 {
namespace {

using ::quorix::testing::DescribeMethodCommand;
using ::quorix::testing::FlagAnnotations;
using ::quorix::testing::FlagNames;
using ::quorix::testing::Golden;
using ::quorix::testing::SourceTreePath;
using ::testing::ElementsAre;

std::string TestData() { return SourceTreePath(QUORIX_APPLICATIONS_V1ALPHA1_TESTDATA); }

class ApplicationsV1alpha1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

TEST_F(ApplicationsV1alpha1Test, TheVersionGroupHoldsReleasesAndTemplates) {
  EXPECT_EQ(v1_->Name(), "v1alpha1");
  EXPECT_THAT(Names(*v1_), ElementsAre("k8s-release", "vm-app-template"));
  Command& releases = Find({"k8s-release"});
  EXPECT_EQ(releases.Short(), "");
  EXPECT_THAT(releases.Aliases(), ElementsAre("k-8-s-release"));
  EXPECT_EQ(releases.Annotation(kQuorixServiceCommand), "true");
  EXPECT_THAT(Names(releases),
              ElementsAre("create", "delete", "edit", "get", "list", "operation", "update"));
  EXPECT_EQ(Find({"k8s-release", "operation"}).Short(),
            "Manage operations for K8SRelease service.");
  Command& templates = Find({"vm-app-template"});
  EXPECT_EQ(templates.Short(), "Provides access to the VM app template catalog.");
  EXPECT_TRUE(templates.Aliases().empty());
  EXPECT_THAT(Names(templates), ElementsAre("get", "list"));
}

TEST_F(ApplicationsV1alpha1Test, EveryMethodCommandMatchesItsGoldenFile) {
  const std::vector<std::vector<std::string>> commands = {
      {"k8s-release", "get"},      {"k8s-release", "list"},   {"k8s-release", "create"},
      {"k8s-release", "update"},   {"k8s-release", "delete"}, {"vm-app-template", "get"},
      {"vm-app-template", "list"},
  };
  for (const std::vector<std::string>& path : commands) {
    Command& cmd = Find(path);
    const std::string file = path[0] + "-" + path[1] + ".txt";
    quorix::testing::ExpectDescriptionGolden(cmd, TestData(), file);
  }
  quorix::testing::ExpectEditAndOperationsGolden(*v1_, "k8s-release", TestData(),
                                                 "k8s-release-edit-and-operations.txt");
}

// What identifies a release is fixed once it exists: an update changes only its values
// and set pairs, besides the metadata.
TEST_F(ApplicationsV1alpha1Test, AnUpdateChangesOnlyValuesAndSetPairs) {
  EXPECT_THAT(
      FlagNames(Find({"k8s-release", "update"})),
      ElementsAre("patch", "full", "clear-mask", "diff", "async", "id", "parent-id", "name",
                  "resource-version", "labels", "labels-add", "labels-remove", "values", "set"));
  Command& create = Find({"k8s-release", "create"});
  EXPECT_THAT(
      FlagNames(create),
      ElementsAre("async", "interactive", "parent-id", "name", "resource-version", "labels",
                  "cluster-id", "product-slug", "namespace", "application-name", "values", "set"));
  std::vector<std::string> marked;
  for (const std::string& flag : FlagNames(create))
    if (FlagAnnotations(create, flag).contains("quorix_annotation_required_flag"))
      marked.push_back(flag);
  EXPECT_THAT(marked, ElementsAre("parent-id", "cluster-id", "product-slug", "namespace",
                                  "application-name"));
  for (const char* name : {"get", "update", "delete"})
    quorix::testing::ExpectAtMostArgs(Find({"k8s-release", name}), 2);
  quorix::testing::ExpectAtMostArgs(Find({"k8s-release", "edit"}), 1);
  quorix::testing::ExpectAtMostArgs(Find({"vm-app-template", "get"}), 2);
  quorix::testing::ExpectAtMostArgs(Find({"vm-app-template", "list"}), 1);
}

}  // namespace
}  // namespace quorix::cli::generated::applications::v1alpha1
