// The managed Kubernetes v1 commands as the engine builds them from the schema and the
// recipe: the tree and its groups, and per method command its use line, Short, Example,
// argument limit, flags in order with kinds, defaults and annotations, `input_json_schema`
// and the old-help block (golden files testdata/<group>-<command>.txt: cluster create's
// request schema and cluster update's flag block among them), with the texts the commands
// are told by checked beside the goldens.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/de8v/v1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::de8v::v1::commands {
namespace {

using ::quorix::testing::DescribeMethodCommand;
using ::quorix::testing::FlagAnnotation;
using ::quorix::testing::FlagNames;
using ::quorix::testing::Golden;
using ::quorix::testing::HelpBlock;
using ::quorix::testing::SourceTreePath;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const char* const kResources[] = {"cluster", "node-group"};

class De8vV1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

std::vector<std::vector<std::string>> MethodCommands() {
  return {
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
      {"node-group", "preflight-check"},
      {"node-group", "get-compatibility-matrix"},
  };
}

// The request flags of node-group create in help order; update and preflight-check are
// told against them.
const std::vector<std::string> kNodeGroupSpecFlags = {
    "version",
    "auto-repair-conditions",
    "strategy-drain-timeout",
    "strategy-max-surge-percent",
    "strategy-max-surge-count",
    "strategy-max-unavailable-percent",
    "strategy-max-unavailable-count",
    "template-os",
    "template-cloud-init-user-data",
    "template-service-account-id",
    "template-max-pods",
    "template-boot-disk-block-size-bytes",
    "template-boot-disk-type",
    "template-boot-disk-disk-encryption-type",
    "template-boot-disk-size-bytes",
    "template-boot-disk-size-kibibytes",
    "template-boot-disk-size-mebibytes",
    "template-boot-disk-size-gibibytes",
    "template-filesystems",
    "template-gpu-cluster-id",
    "template-gpu-settings-drivers-preset",
    "template-gpu-settings-dra",
    "template-instance-metadata-labels",
    "template-local-disks-config-none",
    "template-local-disks-config-kubelet-ephemeral",
    "template-local-disks-passthrough-group-requested",
    "template-metadata-labels",
    "template-network-interfaces",
    "template-nvlink-nvl-instance-group-id",
    "template-preemptible",
    "template-reservation-policy-policy",
    "template-reservation-policy-reservation-ids",
    "template-resources-platform",
    "template-resources-preset",
    "template-taints",
    "template-on-demand",
    "template-follows-spot-price",
    "template-spot-pricing-policy-id",
    "fixed-node-count",
    "autoscaling-min-node-count",
    "autoscaling-max-node-count",
};

std::vector<std::string> Concat(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

std::vector<std::string> Without(std::vector<std::string> names, const std::string& name) {
  std::erase(names, name);
  return names;
}

TEST_F(De8vV1Test, TheVersionGroupHoldsTheClusterAndNodeGroupGroups) {
  EXPECT_EQ(v1_->Name(), "v1");
  EXPECT_EQ(v1_->Short(), "");
  EXPECT_EQ(v1_->Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_THAT(Names(*v1_), ElementsAre("cluster", "node-group"));
  for (const char* name : kResources) {
    Command& group = Find({name});
    EXPECT_EQ(group.Short(), "") << name;
    EXPECT_EQ(group.Long(), "") << name;
    EXPECT_TRUE(group.Aliases().empty()) << name;
    EXPECT_EQ(group.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands) << name;
    EXPECT_EQ(group.Annotation(kQuorixServiceCommand), "true") << name;
    EXPECT_EQ(group.Annotation(kNonlocalAliasesUnprocessed), "") << name;
  }
  EXPECT_EQ(Find({"cluster", "operation"}).Short(), "Manage operations for Cluster service.");
  EXPECT_EQ(Find({"node-group", "operation"}).Short(), "Manage operations for NodeGroup service.");
  // Listed by name, as help lists them; describe, get-credentials and get-token join at
  // start-up.
  EXPECT_THAT(Names(Find({"cluster"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list",
                          "list-control-plane-versions", "operation", "update"));
  EXPECT_THAT(Names(Find({"node-group"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name",
                          "get-compatibility-matrix", "list", "operation", "preflight-check",
                          "update", "upgrade"));
  // The node-group methods have no schema comments.
  for (const char* name : {"create", "delete", "get", "get-by-name", "get-compatibility-matrix",
                           "list", "preflight-check", "update", "upgrade"})
    EXPECT_EQ(Find({"node-group", name}).Short(), "") << name;
}

TEST_F(De8vV1Test, EveryMethodCommandMatchesItsGoldenFile) {
  for (const std::vector<std::string>& path : MethodCommands()) {
    Command& cmd = Find(path);
    const std::string name = path[0] + "-" + path[1] + ".txt";
    quorix::testing::ExpectDescriptionGolden(cmd, SourceTreePath(QUORIX_DE8V_V1_TESTDATA), name);
  }
}

// The edit and operation commands of each resource, in one golden file a resource
// (testdata/<resource>-edit-and-operations.txt): use lines, texts, argument limits and
// flags, which are not made from a request's schema and carry no annotations.
TEST_F(De8vV1Test, EditAndOperationCommandsMatchTheirGoldenFiles) {
  for (const char* resource : kResources) {
    quorix::testing::ExpectEditAndOperationsGolden(
        *v1_, resource, SourceTreePath(QUORIX_DE8V_V1_TESTDATA),
        std::string(resource) + "-edit-and-operations.txt");
  }
}

TEST_F(De8vV1Test, ClusterFlagsFollowTheRequestLevels) {
  EXPECT_THAT(FlagNames(Find({"cluster", "create"})),
              ElementsAre("async", "interactive", "parent-id", "name", "resource-version", "labels",
                          "control-plane-version", "control-plane-subnet-id",
                          "control-plane-etcd-cluster-size", "control-plane-audit-logs",
                          "control-plane-endpoints-public-endpoint",
                          "control-plane-endpoints-public-endpoint-allowed-cidrs",
                          "control-plane-karpenter", "kube-network-service-cidrs"));
  // The immutable subnet and service CIDRs have no flag in an update.
  Command& update = Find({"cluster", "update"});
  EXPECT_THAT(FlagNames(update),
              ElementsAre("patch", "full", "clear-mask", "diff", "async", "id", "parent-id", "name",
                          "resource-version", "labels", "labels-add", "labels-remove",
                          "control-plane-version", "control-plane-etcd-cluster-size",
                          "control-plane-audit-logs", "control-plane-endpoints-public-endpoint",
                          "control-plane-endpoints-public-endpoint-allowed-cidrs",
                          "control-plane-karpenter"));
  EXPECT_EQ(FlagAnnotation(update, "labels-remove", "force_reset"),
            std::vector<std::string>{"true"});
  // The presence flags name their message's path.
  EXPECT_EQ(FlagAnnotation(update, "control-plane-endpoints-public-endpoint", "field_mask"),
            std::vector<std::string>{"spec.control_plane.endpoints.public_endpoint"});
  Command& create = Find({"cluster", "create"});
  for (const char* flag : {"parent-id", "control-plane-subnet-id"})
    EXPECT_EQ(FlagAnnotation(create, flag, "quorix_annotation_required_flag"),
              std::vector<std::string>{"true"})
        << flag;
  EXPECT_THAT(FlagAnnotation(create, "name", "quorix_annotation_required_flag"), IsEmpty());
  // The request without fields has neither a schema nor generated help lines.
  Command& versions = Find({"cluster", "list-control-plane-versions"});
  versions.Flags();
  EXPECT_FALSE(versions.Annotation(kInputJsonSchema).has_value());
  EXPECT_EQ(HelpBlock(versions), "");
}

TEST_F(De8vV1Test, NodeGroupCommandsShareTheSpecificationFlags) {
  const std::vector<std::string> metadata = {"parent-id", "name", "resource-version", "labels"};
  const std::vector<std::string> preflight = {"no-preflight-check", "dry-run", "auto-approve"};
  EXPECT_THAT(FlagNames(Find({"node-group", "create"})),
              ElementsAreArray(
                  Concat({{"async", "interactive"}, metadata, kNodeGroupSpecFlags, preflight})));
  // Update: the update flavour's flags, --id and the relative labels, no NVLink group ID.
  EXPECT_THAT(FlagNames(Find({"node-group", "update"})),
              ElementsAreArray(
                  Concat({{"patch", "full", "clear-mask", "diff", "async", "id"},
                          metadata,
                          {"labels-add", "labels-remove"},
                          Without(kNodeGroupSpecFlags, "template-nvlink-nvl-instance-group-id"),
                          preflight})));
  // The stand-alone check: its context first, the ID, and nothing of the create's own.
  EXPECT_THAT(FlagNames(Find({"node-group", "preflight-check"})),
              ElementsAreArray(Concat({{"context-action", "context-tool", "context-unknown-paths",
                                        "context-paths-require-recreate", "id"},
                                       metadata,
                                       kNodeGroupSpecFlags})));
}

TEST_F(De8vV1Test, NodeGroupOneofFlagsListTheirRivals) {
  const std::map<std::string, std::vector<std::string>> lists = {
      {"template-on-demand", {"template-follows-spot-price", "template-spot-pricing-policy-id"}},
      {"template-follows-spot-price", {"template-on-demand", "template-spot-pricing-policy-id"}},
      {"template-spot-pricing-policy-id", {"template-follows-spot-price", "template-on-demand"}},
      {"fixed-node-count", {"autoscaling-max-node-count", "autoscaling-min-node-count"}},
      {"autoscaling-min-node-count", {"fixed-node-count"}},
      {"strategy-max-surge-percent", {"strategy-max-surge-count"}},
      {"template-boot-disk-size-bytes",
       {"template-boot-disk-size-gibibytes", "template-boot-disk-size-kibibytes",
        "template-boot-disk-size-mebibytes"}},
      {"template-local-disks-config-none", {"template-local-disks-config-kubelet-ephemeral"}},
      {"no-preflight-check", {"dry-run", "auto-approve"}},
      {"dry-run", {"no-preflight-check", "auto-approve"}},
      {"auto-approve", {"no-preflight-check", "dry-run"}},
  };
  for (const char* command : {"create", "update", "preflight-check"}) {
    Command& cmd = Find({"node-group", command});
    for (const auto& [flag, list] : lists) {
      if (cmd.Flags().Lookup(flag) == nullptr) continue;
      EXPECT_EQ(FlagAnnotation(cmd, flag, "quorix_annotation_mutually_exclusive_flag"), list)
          << command << " " << flag;
    }
    // A oneof's only member names no rival.
    EXPECT_THAT(FlagAnnotation(cmd, "template-resources-preset",
                               "quorix_annotation_mutually_exclusive_flag"),
                IsEmpty())
        << command;
  }
  // The create marks what the request requires; the update marks nothing.
  Command& create = Find({"node-group", "create"});
  Command& update = Find({"node-group", "update"});
  for (const char* flag :
       {"parent-id", "template-resources-platform", "template-resources-preset"}) {
    EXPECT_EQ(FlagAnnotation(create, flag, "quorix_annotation_required_flag"),
              std::vector<std::string>{"true"})
        << flag;
    EXPECT_THAT(FlagAnnotation(update, flag, "quorix_annotation_required_flag"), IsEmpty()) << flag;
  }
  EXPECT_EQ(FlagAnnotation(create, "template-taints", "json_list"),
            std::vector<std::string>{"true"});
  EXPECT_THAT(FlagAnnotation(create, "template-taints", "json_schema").at(0),
              HasSubstr("\"is_list\": true"));
}

TEST_F(De8vV1Test, EnumFlagsNameTheirValuesInLowerCase) {
  Command& create = Find({"node-group", "create"});
  const std::string block = HelpBlock(create);
  for (const char* value :
       {" * unspecified\n", " * network_ssd\n", " * network_ssd_non_replicated\n", " * auto\n",
        " * forbid\n", " * strict\n", " * disk_encryption_managed\n"})
    EXPECT_THAT(block, HasSubstr(value)) << value;
  EXPECT_EQ(create.Flags().Lookup("template-reservation-policy-policy")->DefValue(), "auto");
  EXPECT_THAT(HelpBlock(Find({"node-group", "preflight-check"})), HasSubstr(" * recreate\n"));
}

TEST_F(De8vV1Test, HeadingsMarkWhatTheRequestRequires) {
  const std::string created = HelpBlock(Find({"node-group", "create"}));
  EXPECT_THAT(created, HasSubstr("  Metadata [required]:"));
  EXPECT_THAT(created, HasSubstr("  Spec [required]:"));
  EXPECT_THAT(created, HasSubstr("Template [required]:"));
  EXPECT_THAT(created, HasSubstr("Resources [required]:"));
  EXPECT_THAT(created, HasSubstr("--template-cloud-init-user-data <value> (string)"));
  const std::string updated = HelpBlock(Find({"node-group", "update"}));
  EXPECT_THAT(updated, Not(HasSubstr("[required]:")));
  EXPECT_THAT(updated, Not(HasSubstr("Nvlink")));
  EXPECT_THAT(updated, HasSubstr("--labels-add <[key1=value1[,key2=value2...]]> (string->string)"));
  const std::string checked = HelpBlock(Find({"node-group", "preflight-check"}));
  EXPECT_THAT(checked, ::testing::StartsWith("  Context:"));
  EXPECT_THAT(checked, HasSubstr("  Metadata:"));
  EXPECT_THAT(checked, HasSubstr("  Spec:"));
  const std::string upgraded = HelpBlock(Find({"node-group", "upgrade"}));
  EXPECT_THAT(upgraded, HasSubstr("  LatestInfraVersion [required]:"));
  EXPECT_THAT(upgraded, HasSubstr("    --latest-infra-version  (bool)"));
}

TEST_F(De8vV1Test, GetWarnsOfItsIgnoredResourceVersion) {
  Command& get = Find({"cluster", "get"});
  EXPECT_EQ(FlagAnnotation(get, "resource-version", "deprecation_details"),
            std::vector<std::string>{
                R"({"description":"This field is ignored. Omit it from requests."})"});
  EXPECT_THAT(HelpBlock(get),
              HasSubstr("--resource-version <value> (string) [deprecated] This field is ignored. "
                        "Omit it from requests."));
}

// The edit commands carry the fetch request's flags and, for node groups, the preflight
// flags; the operation commands their own.
TEST_F(De8vV1Test, EditCommandsOfNodeGroupsCheckFirst) {
  EXPECT_THAT(FlagNames(Find({"cluster", "edit"})),
              ElementsAre("async", "editor", "id", "resource-version"));
  EXPECT_THAT(FlagNames(Find({"node-group", "edit"})),
              ElementsAre("async", "auto-approve", "dry-run", "editor", "id", "no-preflight-check",
                          "resource-version"));
  EXPECT_THAT(FlagNames(Find({"node-group", "edit-by-name"})),
              ElementsAre("async", "auto-approve", "dry-run", "editor", "name",
                          "no-preflight-check", "parent-id"));
  EXPECT_THAT(FlagNames(Find({"cluster", "create"})), Not(Contains("dry-run")));
  for (const char* resource : kResources) {
    EXPECT_TRUE(Find({resource, "edit"}).Annotations().empty());
    for (const char* op : {"get", "list", "wait"})
      EXPECT_TRUE(Find({resource, "operation", op}).Annotations().empty()) << resource << op;
  }
}

}  // namespace
}  // namespace quorix::cli::generated::de8v::v1::commands
