// The deprecated managed Kubernetes v1alpha1 commands as the engine builds them from the
// schema and the recipe: the version group, the two deprecated groups with their records,
// per method command its use line, texts, argument limit, flags and annotations (golden
// files testdata/<group>-<command>.txt), and the node-group update's oneof exclusions.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/de8v/v1alpha1/recipe.h"
#include "google/protobuf/util/json_util.h"
#include "quorix/annotations.pb.h"
#include "quorix/de8v/v1alpha1/cluster_service.pb.h"
#include "quorix/de8v/v1alpha1/node_group_service.pb.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::de8v::v1alpha1::commands {
namespace {

using ::quorix::testing::DescribeMethodCommand;
using ::quorix::testing::FlagAnnotation;
using ::quorix::testing::FlagNames;
using ::quorix::testing::Golden;
using ::quorix::testing::SourceTreePath;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

class De8vV1alpha1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

const std::vector<std::vector<std::string>>& MethodCommands() {
  static const auto* paths = new std::vector<std::vector<std::string>>{
      {"cluster", "get"},
      {"cluster", "get-by-name"},
      {"cluster", "list"},
      {"cluster", "create"},
      {"cluster", "update"},
      {"cluster", "delete"},
      {"cluster", "list-control-plane-versions"},
      {"node-group", "get"},
      {"node-group", "get-by-name"},
      {"node-group", "list"},
      {"node-group", "create"},
      {"node-group", "update"},
      {"node-group", "delete"},
      {"node-group", "upgrade"},
  };
  return *paths;
}

TEST_F(De8vV1alpha1Test, TheVersionGroupHoldsTwoDeprecatedGroups) {
  EXPECT_EQ(v1_->Name(), "v1alpha1");
  EXPECT_EQ(v1_->Short(), "");
  EXPECT_EQ(v1_->Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_THAT(Names(*v1_), ElementsAre("cluster", "node-group"));
  struct Case {
    const char* group;
    const char* deprecated;
    const char* json;
    const google::protobuf::ServiceDescriptor* service;
  };
  const Case cases[] = {
      {"cluster",
       "Command cluster is deprecated. Cluster v1alpha1 API is deprecated, please migrate to v1.",
       kClusterDeprecation,
       ::quorix::de8v::v1alpha1::GetClusterRequest::descriptor()->file()->FindServiceByName(
           "ClusterService")},
      {"node-group",
       "Command node-group is deprecated. NodeGroup v1alpha1 API is deprecated, please migrate "
       "to v1.",
       kNodeGroupDeprecation,
       ::quorix::de8v::v1alpha1::GetNodeGroupRequest::descriptor()->file()->FindServiceByName(
           "NodeGroupService")},
  };
  for (const Case& c : cases) {
    Command& group = Find({c.group});
    EXPECT_EQ(group.Short(), "") << c.group;
    EXPECT_EQ(group.Long(), "") << c.group;
    EXPECT_EQ(group.Annotation("deprecated"), c.deprecated) << c.group;
    EXPECT_EQ(group.Annotation("deprecation_details"), c.json) << c.group;
    // The recipe's record is the schema's.
    ASSERT_NE(c.service, nullptr) << c.group;
    const auto& options = c.service->options();
    ASSERT_TRUE(options.HasExtension(::quorix::service_deprecation_details)) << c.group;
    std::string schema;
    ASSERT_TRUE(google::protobuf::util::MessageToJsonString(
                    options.GetExtension(::quorix::service_deprecation_details), &schema)
                    .ok());
    EXPECT_EQ(schema, c.json) << c.group;
    for (const auto& child : group.Commands())
      EXPECT_FALSE(child->Annotation("deprecated").has_value()) << child->Name();
  }
  EXPECT_THAT(Names(Find({"cluster"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list",
                          "list-control-plane-versions", "operation", "update"));
  EXPECT_THAT(Names(Find({"node-group"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list",
                          "operation", "update", "upgrade"));
}

TEST_F(De8vV1alpha1Test, EveryMethodCommandMatchesItsGoldenFile) {
  for (const std::vector<std::string>& path : MethodCommands()) {
    Command& cmd = Find(path);
    const std::string name = path[0] + "-" + path[1] + ".txt";
    quorix::testing::ExpectDescriptionGolden(cmd, SourceTreePath(QUORIX_DE8V_V1ALPHA1_TESTDATA),
                                             name);
    // Only the one method with a schema comment has a Short.
    EXPECT_EQ(cmd.Short(), path[1] == "list-control-plane-versions"
                               ? "ListControlPlaneVersions returns all k8s release versions "
                                 "available in Quorix API."
                               : "")
        << cmd.CommandPath();
  }
}

// The edit and operation commands of both groups: use lines, texts, argument limits and
// flags, which are not made from a request's schema.
TEST_F(De8vV1alpha1Test, EditAndOperationCommandsMatchTheirGoldenFiles) {
  for (const char* group : {"cluster", "node-group"}) {
    quorix::testing::ExpectEditAndOperationsGolden(*v1_, group,
                                                   SourceTreePath(QUORIX_DE8V_V1ALPHA1_TESTDATA),
                                                   std::string(group) + "-edit-and-operations.txt");
  }
}

TEST_F(De8vV1alpha1Test, ClusterUpdateHasNoFlagsForImmutableFields) {
  const std::vector<std::string> update = FlagNames(Find({"cluster", "update"}));
  EXPECT_THAT(update, Not(Contains("control-plane-subnet-id")));
  EXPECT_THAT(update, Not(Contains("kube-network-service-cidrs")));
  EXPECT_THAT(FlagNames(Find({"cluster", "create"})), Contains("control-plane-subnet-id"));
  EXPECT_THAT(FlagNames(Find({"node-group", "upgrade"})),
              ElementsAre("async", "id", "latest-infra-version"));
  EXPECT_THAT(FlagNames(Find({"node-group", "delete"})), ElementsAre("async", "id"));
}

TEST_F(De8vV1alpha1Test, NodeGroupUpdateOneofMembersExcludeEachOther) {
  Command& update = Find({"node-group", "update"});
  using List = std::vector<std::string>;
  const std::map<std::string, List> lists = {
      {"fixed-node-count", {"autoscaling-max-node-count", "autoscaling-min-node-count"}},
      {"autoscaling-min-node-count", {"fixed-node-count"}},
      {"autoscaling-max-node-count", {"fixed-node-count"}},
      {"strategy-max-surge-percent", {"strategy-max-surge-count"}},
      {"strategy-max-unavailable-count", {"strategy-max-unavailable-percent"}},
      {"template-boot-disk-size-gibibytes",
       {"template-boot-disk-size-bytes", "template-boot-disk-size-kibibytes",
        "template-boot-disk-size-mebibytes"}},
  };
  for (const auto& [flag, list] : lists) {
    EXPECT_EQ(FlagAnnotation(update, flag, "quorix_annotation_mutually_exclusive_flag"), list)
        << flag;
  }
  EXPECT_EQ(FlagAnnotation(update, "template-taints", "json_list"), List{"true"});
  EXPECT_EQ(FlagAnnotation(update, "labels-remove", "force_reset"), List{"true"});
  // No preflight check in the alpha API.
  EXPECT_THAT(FlagNames(update), Not(Contains("dry-run")));
  EXPECT_THAT(FlagNames(update), Not(Contains("no-preflight-check")));
}

}  // namespace
}  // namespace quorix::cli::generated::de8v::v1alpha1::commands
