// The managed Kubernetes schema as the registry holds it after start-up: quorix.de8v.v1
// (clusters, node groups, node templates) and the deprecated quorix.de8v.v1alpha1. The
// figures, names and rules are the schema's own; a mismatch means a file, message, option
// or rule was lost or mistyped.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "buf/validate/validate.pb.h"
#include "quorix/annotations.pb.h"
#include "vosdk/proto/census/census.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

namespace pb = google::protobuf;
using ::testing::ElementsAre;
using ::testing::ValuesIn;

constexpr const char* kPackages[] = {"quorix.de8v.v1", "quorix.de8v.v1alpha1"};

constexpr CensusCase kPackageCensus[] = {
    {"quorix.de8v.v1",
     {.files = 15,
      .content_free_files = 9,
      .messages = 67,
      .map_entries = 2,
      .enums = 8,
      .services = 2,
      .methods = 16}},
    {"quorix.de8v.v1alpha1",
     {.files = 10,
      .content_free_files = 4,
      .messages = 50,
      .map_entries = 1,
      .enums = 6,
      .services = 2,
      .methods = 14}},
};
INSTANTIATE_TEST_SUITE_P(De8v, SchemaPackageCensusTest, ValuesIn(kPackageCensus));

constexpr CensusCase kFileCensus[] = {
    {"quorix/de8v/v1/addon.proto", kContentFree},
    {"quorix/de8v/v1/addon_service.proto", kContentFree},
    {"quorix/de8v/v1/annotations.proto", kContentFree},
    {"quorix/de8v/v1/cluster.proto", {.files = 1, .messages = 12, .enums = 1}},
    {"quorix/de8v/v1/cluster_inner.proto", kContentFree},
    {"quorix/de8v/v1/cluster_service.proto",
     {.files = 1, .messages = 9, .services = 1, .methods = 7}},
    {"quorix/de8v/v1/condition.proto", kContentFree},
    {"quorix/de8v/v1/instance_template.proto", {.files = 1, .messages = 3, .enums = 2}},
    {"quorix/de8v/v1/node_group.proto", {.files = 1, .messages = 28, .map_entries = 2, .enums = 5}},
    {"quorix/de8v/v1/node_group_inner.proto", kContentFree},
    {"quorix/de8v/v1/node_group_service.proto",
     {.files = 1, .messages = 13, .services = 1, .methods = 9}},
    {"quorix/de8v/v1/node_infra_version.proto", kContentFree},
    {"quorix/de8v/v1/node_infra_version_service.proto", kContentFree},
    {"quorix/de8v/v1/progress_data.proto", {.files = 1, .messages = 2}},
    {"quorix/de8v/v1/status_message.proto", kContentFree},
    {"quorix/de8v/v1alpha1/cluster.proto", {.files = 1, .messages = 10, .enums = 1}},
    {"quorix/de8v/v1alpha1/cluster_inner.proto", kContentFree},
    {"quorix/de8v/v1alpha1/cluster_service.proto",
     {.files = 1, .messages = 10, .services = 1, .methods = 7}},
    {"quorix/de8v/v1alpha1/condition.proto", kContentFree},
    {"quorix/de8v/v1alpha1/instance_template.proto", {.files = 1, .messages = 2, .enums = 1}},
    {"quorix/de8v/v1alpha1/node_group.proto",
     {.files = 1, .messages = 18, .map_entries = 1, .enums = 4}},
    {"quorix/de8v/v1alpha1/node_group_inner.proto", kContentFree},
    {"quorix/de8v/v1alpha1/node_group_service.proto",
     {.files = 1, .messages = 8, .services = 1, .methods = 7}},
    {"quorix/de8v/v1alpha1/progress_data.proto", {.files = 1, .messages = 2}},
    {"quorix/de8v/v1alpha1/status_message.proto", kContentFree},
};
INSTANTIATE_TEST_SUITE_P(De8v, SchemaFileCensusTest, ValuesIn(kFileCensus));

constexpr ContentFreeCase kContentFreeFiles[] = {
    {"quorix/de8v/v1/addon.proto", "quorix.de8v.v1"},
    {"quorix/de8v/v1/addon_service.proto", "quorix.de8v.v1"},
    {"quorix/de8v/v1/annotations.proto", "quorix.de8v.v1"},
    {"quorix/de8v/v1/cluster_inner.proto", "quorix.de8v.v1"},
    {"quorix/de8v/v1/condition.proto", "quorix.de8v.v1"},
    {"quorix/de8v/v1/node_group_inner.proto", "quorix.de8v.v1"},
    {"quorix/de8v/v1/node_infra_version.proto", "quorix.de8v.v1"},
    {"quorix/de8v/v1/node_infra_version_service.proto", "quorix.de8v.v1"},
    {"quorix/de8v/v1/status_message.proto", "quorix.de8v.v1"},
};
INSTANTIATE_TEST_SUITE_P(De8v, SchemaContentFreeFileTest, ValuesIn(kContentFreeFiles));

// The alpha files without content import the annotations for the deprecation that every
// alpha file carries; the v1 ones import nothing (kContentFreeFiles).
TEST(De8vSchemaTest, AlphaContentFreeFilesImportTheAnnotationsAlone) {
  for (const char* name : {"cluster_inner", "condition", "node_group_inner", "status_message"}) {
    std::string path = "quorix/de8v/v1alpha1/" + std::string(name) + ".proto";
    SCOPED_TRACE(path);
    const pb::FileDescriptor* file = Pool().FindFileByName(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->package(), "quorix.de8v.v1alpha1");
    ASSERT_EQ(file->dependency_count(), 1);
    EXPECT_EQ(file->dependency(0)->name(), "quorix/annotations.proto");
    EXPECT_EQ(file->message_type_count() + file->enum_type_count() + file->service_count(), 0);
  }
}

// The whole alpha package is deprecated, file by file; no v1 file is.
TEST(De8vSchemaTest, EveryAlphaFileIsDeprecated) {
  std::vector<std::string> alpha = FilesOfPackage("quorix.de8v.v1alpha1");
  EXPECT_EQ(alpha.size(), 10u);
  for (const std::string& path : alpha) {
    SCOPED_TRACE(path);
    const pb::FileOptions& o = Pool().FindFileByName(path)->options();
    EXPECT_TRUE(o.deprecated());
    const quorix::DeprecationDetails& d = o.GetExtension(quorix::file_deprecation_details);
    EXPECT_EQ(d.description(), "migrate to v1");
    EXPECT_EQ(d.effective_at(), "");
    EXPECT_EQ(d.description_cli(), "");
  }
  for (const std::string& path : FilesOfPackage("quorix.de8v.v1")) {
    EXPECT_FALSE(Pool().FindFileByName(path)->options().deprecated()) << path;
  }
}

constexpr FileShape kFileShapes[] = {
    {"quorix/de8v/v1/cluster.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/common/v1/resource_event.proto"},
     {"Cluster", "ClusterSpec", "ControlPlaneSpec", "ControlPlaneEndpointsSpec",
      "PublicEndpointSpec", "KubeNetworkSpec", "AuditLogsSpec", "Karpenter", "ClusterStatus",
      "ControlPlaneStatus", "ControlPlaneStatusEndpoints", "ControlPlaneStatusAuth"},
     {"ClusterStatus.State"},
     {}},
    {"quorix/de8v/v1/cluster_service.proto",
     {"buf/validate/validate.proto", "google/protobuf/timestamp.proto", "quorix/annotations.proto",
      "quorix/common/v1/metadata.proto", "quorix/common/v1/operation.proto",
      "quorix/de8v/v1/cluster.proto"},
     {"CreateClusterRequest", "GetClusterRequest", "ListClustersRequest", "ListClustersResponse",
      "UpdateClusterRequest", "DeleteClusterRequest", "ListClusterControlPlaneVersionsRequest",
      "ListClusterControlPlaneVersionsResponse", "ClusterControlPlaneVersion"},
     {},
     {"ClusterService"}},
    {"quorix/de8v/v1/instance_template.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto"},
     {"DiskSpec", "DiskEncryption", "ResourcesSpec"},
     {"DiskSpec.DiskType", "DiskEncryption.DiskEncryptionType"},
     {}},
    {"quorix/de8v/v1/node_group.proto",
     {"buf/validate/validate.proto", "google/protobuf/duration.proto", "quorix/annotations.proto",
      "quorix/common/v1/metadata.proto", "quorix/common/v1/resource_event.proto",
      "quorix/de8v/v1/instance_template.proto"},
     {"NodeGroup",
      "NodeGroupSpec",
      "NodeTemplate",
      "NVLinkSpec",
      "NodeMetadataTemplate",
      "GpuSettings",
      "GpuClusterSpec",
      "NetworkInterfaceTemplate",
      "PublicIPAddress",
      "SecurityGroup",
      "AttachedFilesystemSpec",
      "ExistingFilesystem",
      "NodeGroupAutoscalingSpec",
      "InstanceMetadataTemplate",
      "NodeTaint",
      "NodeGroupDeploymentStrategy",
      "PercentOrCount",
      "NodeGroupAutoRepairSpec",
      "NodeAutoRepairCondition",
      "PreemptibleSpec",
      "OnDemandSpec",
      "FollowsSpotPriceSpec",
      "SpotPricingPolicySpec",
      "ReservationPolicy",
      "LocalDisksSpec",
      "PassthroughGroupRequest",
      "LocalDisksSpecConfig",
      "NodeGroupStatus"},
     {"ConditionStatus", "AttachedFilesystemSpec.AttachMode", "NodeTaint.Effect",
      "ReservationPolicy.Policy", "NodeGroupStatus.State"},
     {}},
    {"quorix/de8v/v1/node_group_service.proto",
     {"buf/validate/validate.proto", "google/protobuf/empty.proto", "quorix/annotations.proto",
      "quorix/common/v1/metadata.proto", "quorix/common/v1/operation.proto",
      "quorix/common/v1/preflight_check.proto", "quorix/de8v/v1/node_group.proto"},
     {"GetNodeGroupCompatibilityMatrixRequest", "NodeGroupCompatibilityMatrix",
      "NodeGroupCompatibilityVersion", "NodeGroupCompatibilityVersionItem",
      "CreateNodeGroupRequest", "GetNodeGroupRequest", "ListNodeGroupsRequest",
      "ListNodeGroupsResponse", "UpdateNodeGroupRequest", "PreflightCheckNodeGroupRequest",
      "PreflightCheckNodeGroupResponse", "DeleteNodeGroupRequest", "UpgradeNodeGroupRequest"},
     {},
     {"NodeGroupService"}},
    {"quorix/de8v/v1/progress_data.proto", {}, {"ProgressData", "Problem"}, {}, {}},
    {"quorix/de8v/v1alpha1/cluster.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto"},
     {"Cluster", "ClusterSpec", "ControlPlaneSpec", "ControlPlaneEndpointsSpec",
      "PublicEndpointSpec", "KubeNetworkSpec", "ClusterStatus", "ControlPlaneStatus",
      "ControlPlaneStatusEndpoints", "ControlPlaneStatusAuth"},
     {"ClusterStatus.State"},
     {}},
    {"quorix/de8v/v1alpha1/cluster_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/common/v1alpha1/operation.proto", "quorix/de8v/v1alpha1/cluster.proto"},
     {"CreateClusterRequest", "GetClusterRequest", "GetClusterByNameRequest", "ListClustersRequest",
      "ListClustersResponse", "UpdateClusterRequest", "DeleteClusterRequest",
      "ListClusterControlPlaneVersionsRequest", "ListClusterControlPlaneVersionsResponse",
      "ClusterControlPlaneVersion"},
     {},
     {"ClusterService"}},
    {"quorix/de8v/v1alpha1/instance_template.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto"},
     {"DiskSpec", "ResourcesSpec"},
     {"DiskSpec.DiskType"},
     {}},
    {"quorix/de8v/v1alpha1/node_group.proto",
     {"buf/validate/validate.proto", "google/protobuf/duration.proto", "quorix/annotations.proto",
      "quorix/common/v1/metadata.proto", "quorix/de8v/v1alpha1/instance_template.proto"},
     {"NodeGroup", "NodeGroupSpec", "NodeTemplate", "NodeMetadataTemplate", "GpuSettings",
      "GpuClusterSpec", "NetworkInterfaceTemplate", "PublicIPAddress", "AttachedFilesystemSpec",
      "ExistingFilesystem", "NodeGroupAutoscalingSpec", "PreemptibleSpec", "NodeTaint",
      "NodeGroupDeploymentStrategy", "PercentOrCount", "NodeGroupAutoRepairSpec",
      "NodeAutoRepairCondition", "NodeGroupStatus"},
     {"ConditionStatus", "AttachedFilesystemSpec.AttachMode", "NodeTaint.Effect",
      "NodeGroupStatus.State"},
     {}},
    {"quorix/de8v/v1alpha1/node_group_service.proto",
     {"buf/validate/validate.proto", "google/protobuf/empty.proto", "quorix/annotations.proto",
      "quorix/common/v1/metadata.proto", "quorix/common/v1alpha1/operation.proto",
      "quorix/de8v/v1alpha1/node_group.proto"},
     {"CreateNodeGroupRequest", "GetNodeGroupRequest", "GetNodeGroupByNameRequest",
      "ListNodeGroupsRequest", "ListNodeGroupsResponse", "UpdateNodeGroupRequest",
      "DeleteNodeGroupRequest", "UpgradeNodeGroupRequest"},
     {},
     {"NodeGroupService"}},
    {"quorix/de8v/v1alpha1/progress_data.proto",
     {"quorix/annotations.proto"},
     {"ProgressData", "Problem"},
     {},
     {}},
};
INSTANTIATE_TEST_SUITE_P(De8v, SchemaFileShapeTest, ValuesIn(kFileShapes));

INSTANTIATE_TEST_SUITE_P(
    De8v, SchemaServiceTest,
    ::testing::Values(
        ServiceCase{"quorix.de8v.v1.ClusterService",
                    "de8v",
                    {"Get(GetClusterRequest) Cluster",
                     "GetByName(quorix.common.v1.GetByNameRequest) Cluster",
                     "List(ListClustersRequest) ListClustersResponse",
                     "Create(CreateClusterRequest) quorix.common.v1.Operation",
                     "Update(UpdateClusterRequest) quorix.common.v1.Operation",
                     "Delete(DeleteClusterRequest) quorix.common.v1.Operation",
                     "ListControlPlaneVersions(ListClusterControlPlaneVersionsRequest) "
                     "ListClusterControlPlaneVersionsResponse"}},
        ServiceCase{
            "quorix.de8v.v1.NodeGroupService",
            "de8v",
            {"Get(GetNodeGroupRequest) NodeGroup",
             "GetByName(quorix.common.v1.GetByNameRequest) NodeGroup",
             "List(ListNodeGroupsRequest) ListNodeGroupsResponse",
             "Create(CreateNodeGroupRequest) quorix.common.v1.Operation",
             "Update(UpdateNodeGroupRequest) quorix.common.v1.Operation",
             "Delete(DeleteNodeGroupRequest) quorix.common.v1.Operation",
             "Upgrade(UpgradeNodeGroupRequest) quorix.common.v1.Operation",
             "PreflightCheck(PreflightCheckNodeGroupRequest) PreflightCheckNodeGroupResponse",
             "GetCompatibilityMatrix(GetNodeGroupCompatibilityMatrixRequest) "
             "NodeGroupCompatibilityMatrix"}},
        ServiceCase{"quorix.de8v.v1alpha1.ClusterService",
                    "de8v",
                    {"Get(GetClusterRequest) Cluster", "GetByName(GetClusterByNameRequest) Cluster",
                     "List(ListClustersRequest) ListClustersResponse",
                     "Create(CreateClusterRequest) quorix.common.v1alpha1.Operation",
                     "Update(UpdateClusterRequest) quorix.common.v1alpha1.Operation",
                     "Delete(DeleteClusterRequest) quorix.common.v1alpha1.Operation",
                     "ListControlPlaneVersions(ListClusterControlPlaneVersionsRequest) "
                     "ListClusterControlPlaneVersionsResponse"},
                    {},
                    "Cluster v1alpha1 API is deprecated, please migrate to v1."},
        ServiceCase{
            "quorix.de8v.v1alpha1.NodeGroupService",
            "de8v",
            {"Get(GetNodeGroupRequest) NodeGroup", "GetByName(GetNodeGroupByNameRequest) NodeGroup",
             "List(ListNodeGroupsRequest) ListNodeGroupsResponse",
             "Create(CreateNodeGroupRequest) quorix.common.v1alpha1.Operation",
             "Update(UpdateNodeGroupRequest) quorix.common.v1alpha1.Operation",
             "Delete(DeleteNodeGroupRequest) quorix.common.v1alpha1.Operation",
             "Upgrade(UpgradeNodeGroupRequest) quorix.common.v1alpha1.Operation"},
            {},
            "NodeGroup v1alpha1 API is deprecated, please migrate to v1."}));

// Text and JSON output follow declaration order, which these messages keep apart from
// number order or where numbers are skipped.
constexpr OrderCase kDeclarationOrders[] = {
    {"quorix.de8v.v1.ClusterSpec", {2, 3}},
    {"quorix.de8v.v1.PublicEndpointSpec", {2}},
    {"quorix.de8v.v1.ClusterStatus", {1, 2, 3, 100}},
    {"quorix.de8v.v1.ControlPlaneStatus", {1, 2, 3, 100}},
    {"quorix.de8v.v1.NodeGroupSpec", {1, 2, 5, 3, 4, 6}},
    {"quorix.de8v.v1.NodeTemplate",
     {1, 2, 3, 9, 13, 16, 4, 5, 7, 6, 10, 12, 15, 17, 18, 19, 20, 21, 22, 23}},
    {"quorix.de8v.v1.NVLinkSpec", {2}},
    {"quorix.de8v.v1.GpuSettings", {1, 3}},
    {"quorix.de8v.v1.NetworkInterfaceTemplate", {1, 3, 7}},
    {"quorix.de8v.v1.InstanceMetadataTemplate", {2}},
    {"quorix.de8v.v1.NodeGroupAutoRepairSpec", {4}},
    {"quorix.de8v.v1.LocalDisksSpec", {1, 101}},
    {"quorix.de8v.v1.NodeGroupStatus", {1, 2, 3, 4, 5, 6, 61, 62, 100}},
    {"quorix.de8v.v1.DiskSpec", {1, 2, 3, 4, 5, 6, 11}},
    {"quorix.de8v.v1.NodeGroupCompatibilityVersionItem", {1, 3, 5}},
    {"quorix.de8v.v1.PreflightCheckNodeGroupRequest", {1, 2, 3}},
    {"quorix.de8v.v1alpha1.ClusterSpec", {2, 3}},
    {"quorix.de8v.v1alpha1.PublicEndpointSpec", {}},
    {"quorix.de8v.v1alpha1.ClusterStatus", {1, 2, 100}},
    {"quorix.de8v.v1alpha1.NodeTemplate", {1, 2, 3, 9, 13, 16, 4, 5, 7, 6, 10, 15}},
    {"quorix.de8v.v1alpha1.NetworkInterfaceTemplate", {1, 3}},
    {"quorix.de8v.v1alpha1.NodeGroupStatus", {1, 2, 3, 4, 5, 6, 100}},
    {"quorix.de8v.v1alpha1.DiskSpec", {1, 2, 3, 4, 5, 6}},
    {"quorix.de8v.v1alpha1.ClusterControlPlaneVersion", {1}},
};
INSTANTIATE_TEST_SUITE_P(De8v, SchemaDeclarationOrderTest, ValuesIn(kDeclarationOrders));

TEST(De8vSchemaTest, NoReservationsNoOptionalsNoCustomJsonNames) {
  for (const char* package : kPackages) {
    for (const pb::Descriptor* message : MessagesOfPackage(package)) {
      EXPECT_EQ(message->reserved_range_count() + message->reserved_name_count(), 0)
          << message->full_name();
    }
    for (const pb::FieldDescriptor* field : FieldsOfPackage(package)) {
      EXPECT_FALSE(field->has_optional_keyword()) << field->full_name();
      EXPECT_FALSE(field->has_json_name()) << field->full_name();
    }
  }
}

// Every oneof of the two packages: whether exactly one member must be set, and its members.
TEST(De8vSchemaTest, Oneofs) {
  std::map<std::string, std::string> got;
  for (const char* package : kPackages) {
    for (const pb::OneofDescriptor* oneof : OneofsOfPackage(package)) {
      EXPECT_EQ(oneof->options().ExtensionSize(quorix::oneof_behavior), 0) << oneof->full_name();
      got[oneof->full_name().substr(std::string_view("quorix.de8v.").size())] =
          OneofText(*oneof, /*member_types=*/false);
    }
  }
  EXPECT_EQ(
      got,
      (std::map<std::string, std::string>{
          {"v1.NodeGroupSpec.size", "required: fixed_node_count autoscaling"},
          {"v1.NodeTemplate.pricing_model",
           "optional: on_demand follows_spot_price spot_pricing_policy"},
          {"v1.NVLinkSpec.nvl_group", "required: nvl_instance_group_id"},
          {"v1.AttachedFilesystemSpec.type", "required: existing_filesystem"},
          {"v1.PercentOrCount.value", "required: percent count"},
          {"v1.NodeAutoRepairCondition.trigger", "required: timeout disabled"},
          {"v1.LocalDisksSpec.request", "required: passthrough_group"},
          {"v1.LocalDisksSpecConfig.type", "required: none kubelet_ephemeral"},
          {"v1.DiskSpec.size", "required: size_bytes size_kibibytes size_mebibytes size_gibibytes"},
          {"v1.ResourcesSpec.size", "required: preset"},
          {"v1.UpgradeNodeGroupRequest.upgrade_type", "required: latest_infra_version"},
          {"v1alpha1.NodeGroupSpec.size", "required: fixed_node_count autoscaling"},
          {"v1alpha1.AttachedFilesystemSpec.type", "required: existing_filesystem"},
          {"v1alpha1.PercentOrCount.value", "required: percent count"},
          {"v1alpha1.NodeAutoRepairCondition.trigger", "required: timeout disabled"},
          {"v1alpha1.DiskSpec.size",
           "required: size_bytes size_kibibytes size_mebibytes size_gibibytes"},
          {"v1alpha1.ResourcesSpec.size", "required: preset"},
          {"v1alpha1.UpgradeNodeGroupRequest.upgrade_type", "required: latest_infra_version"},
      }));
}

constexpr std::string_view kNameMessage =
    "'name' must be 1 to 63 characters long and use only letters, digits, '-', or '_', "
    "starting and ending with a letter or digit";
constexpr std::string_view kAlphaNameMessage =
    "'name' must be 1 to 63 characters long and use only letters, digits, '-', or '.', "
    "starting and ending with a letter or digit";
constexpr std::string_view kNameSize = "size(this.name) >= 1 && size(this.name) <= 63 && ";
constexpr std::string_view kServiceCidrsMessage =
    "value must be a CIDR block or prefix length from \"/12\" to \"/28\"";
constexpr std::string_view kServiceCidrsExpression =
    "this.all(x, x.matches('^(.*)/(1[2-9]|2[0-8])$'))";

// Every CEL rule of the two packages, on the fields and messages that carry it: three
// variants of the name rule (clusters allow '_', v1 node groups '_' and '.', alpha clusters
// '.'), the parent-ID length of v1 clusters, the address rules and the node group rules.
TEST(De8vSchemaTest, CelRules) {
  const std::string cluster_name = Cel(
      "metadata_name", kNameMessage,
      std::string(kNameSize) + "this.name.matches('^(([A-Za-z0-9][-A-Za-z0-9_]*)?[A-Za-z0-9])?$')");
  const std::string node_group_name =
      Cel("metadata_name", kNameMessage,
          std::string(kNameSize) +
              "this.name.matches('^(([A-Za-z0-9][-A-Za-z0-9_.]*)?[A-Za-z0-9])?$')");
  const std::string alpha_name = Cel(
      "metadata_name", kAlphaNameMessage,
      std::string(kNameSize) + "this.name.matches('^(([A-Za-z0-9][-A-Za-z0-9.]*)?[A-Za-z0-9])?$')");
  const std::string parent =
      Cel("metadata_parent_id", "'parent_id' must be no more than 63 characters long",
          "size(this.parent_id) <= 63");
  const std::string service_cidrs =
      Cel("string.valid_cidr", kServiceCidrsMessage, kServiceCidrsExpression);
  const std::string autoscaling = Cel("autoscaling.protovalidate.message",
                                      "min_node_count must be less or equal than max_node_count",
                                      "this.min_node_count <= this.max_node_count");
  std::map<std::string, std::vector<std::string>> want = {
      {"v1.Cluster.metadata", {cluster_name, parent}},
      {"v1.CreateClusterRequest.metadata", {cluster_name, parent}},
      {"v1.PublicEndpointSpec.allowed_cidrs",
       {Cel("string.valid_ipv4_cidr",
            "Value must be a valid IPv4 CIDR, the prefix must have all zeros for the masked bits "
            "of the prefix (e.g. `127.0.0.0/16`, not `127.0.0.1/16`).",
            "this.isIpPrefix(4, true)")}},
      {"v1.KubeNetworkSpec.service_cidrs", {service_cidrs}},
      {"v1.NodeGroup.metadata", {node_group_name}},
      {"v1.CreateNodeGroupRequest.metadata", {node_group_name}},
      {"v1.NodeGroupSpec",
       {Cel("node_group_spec.nvlink_autoscaling",
            "autoscaling cannot be used for a node group with NVLink",
            "!(has(this.template.nvlink) && has(this.autoscaling))"),
        Cel("node_group_spec.nvlink_max_surge", "max_surge must be 0 for a node group with NVLink",
            "!has(this.template.nvlink) || !has(this.strategy.max_surge) || "
            "(has(this.strategy.max_surge.count) && this.strategy.max_surge.count == 0) || "
            "(has(this.strategy.max_surge.percent) && this.strategy.max_surge.percent == 0)")}},
      {"v1.NodeGroupAutoscalingSpec", {autoscaling}},
      {"v1alpha1.Cluster.metadata", {alpha_name}},
      {"v1alpha1.CreateClusterRequest.metadata", {alpha_name}},
      {"v1alpha1.KubeNetworkSpec.service_cidrs", {service_cidrs}},
      {"v1alpha1.NodeGroupAutoscalingSpec", {autoscaling}},
  };
  std::map<std::string, std::vector<std::string>> got;
  for (const char* package : kPackages) {
    for (const pb::Descriptor* message : MessagesOfPackage(package)) {
      std::string name = message->full_name().substr(std::string_view("quorix.de8v.").size());
      if (auto rules = MessageCelRules(*message); !rules.empty()) got[name] = rules;
      for (int i = 0; i < message->field_count(); ++i) {
        if (auto rules = CelRules(*message->field(i)); !rules.empty()) {
          got[name + "." + message->field(i)->name()] = rules;
        }
      }
    }
  }
  EXPECT_EQ(got, want);
}

// The version patterns are kept as written. The cluster's begins with an empty
// alternative, so it matches at the start of every text; the node group's admits the
// empty text and an optional node suffix numbered from 1.
TEST(De8vSchemaTest, VersionPatternsAsWritten) {
  EXPECT_EQ(RulesText(*Field("quorix.de8v.v1.ControlPlaneSpec.version")),
            "string {pattern: \"|^\\\\d\\\\.\\\\d\\\\d$\"}");
  const RE2 cluster("|^\\d\\.\\d\\d$");
  for (const char* version : {"", "1.31", "v1.31", "anything"}) {
    EXPECT_TRUE(RE2::PartialMatch(version, cluster)) << version;
  }
  const std::string node_group_pattern = Field("quorix.de8v.v1.NodeGroupSpec.version")
                                             ->options()
                                             .GetExtension(buf::validate::field)
                                             .string()
                                             .pattern();
  EXPECT_EQ(node_group_pattern, "^$|^\\d+\\.\\d+(-quorix-node\\.[1-9]\\d*)?$");
  const RE2 node_group(node_group_pattern);
  for (const char* version : {"", "1.31", "1.31-quorix-node.12"}) {
    EXPECT_TRUE(RE2::PartialMatch(version, node_group)) << version;
  }
  for (const char* version : {"1.31-quorix-node.0", "1.31.2", "v1.31"}) {
    EXPECT_FALSE(RE2::PartialMatch(version, node_group)) << version;
  }
  EXPECT_EQ(RulesText(*Field("quorix.de8v.v1alpha1.ControlPlaneSpec.version")), "");
  EXPECT_EQ(RulesText(*Field("quorix.de8v.v1alpha1.NodeGroupSpec.version")), "");
}

// Fields whose marks the client acts on (behaviours, kinds) or whose rules stand out.
constexpr RulesCase kV1Rules[] = {
    {"quorix.de8v.v1.Cluster.metadata",
     "rule metadata_name; rule metadata_parent_id; parent vrid project"},
    {"quorix.de8v.v1.ClusterSpec.control_plane", "required"},
    {"quorix.de8v.v1.ControlPlaneSpec.subnet_id", "required; IMMUTABLE; vrid vpcsubnet"},
    {"quorix.de8v.v1.ControlPlaneSpec.etcd_cluster_size", "int64 {in: 0 in: 1 in: 3}"},
    {"quorix.de8v.v1.ControlPlaneSpec.audit_logs", "MEANINGFUL_EMPTY_VALUE"},
    {"quorix.de8v.v1.ControlPlaneSpec.karpenter", "MEANINGFUL_EMPTY_VALUE"},
    {"quorix.de8v.v1.ControlPlaneEndpointsSpec.public_endpoint", "MEANINGFUL_EMPTY_VALUE"},
    {"quorix.de8v.v1.PublicEndpointSpec.allowed_cidrs",
     "at most 100 items; each: rule string.valid_ipv4_cidr"},
    {"quorix.de8v.v1.KubeNetworkSpec.service_cidrs",
     "rule string.valid_cidr; at most 1 items; IMMUTABLE"},
    {"quorix.de8v.v1.CreateClusterRequest.metadata",
     "rule metadata_name; rule metadata_parent_id; required; parent vrid project"},
    {"quorix.de8v.v1.GetClusterRequest.id", "required; vrid mk8scluster"},
    {"quorix.de8v.v1.GetClusterRequest.resource_version", "deprecated"},
    {"quorix.de8v.v1.UpdateClusterRequest.metadata", "required; parent vrid project"},
    {"quorix.de8v.v1.UpdateClusterRequest.spec", ""},
    {"quorix.de8v.v1.NodeGroup.metadata", "rule metadata_name; parent vrid mk8scluster"},
    {"quorix.de8v.v1.NodeGroupSpec.fixed_node_count", "int64 {lte: 100 gte: 0}"},
    {"quorix.de8v.v1.NodeGroupSpec.template", "required"},
    {"quorix.de8v.v1.NodeTemplate.taints", "at most 100 items"},
    {"quorix.de8v.v1.NodeTemplate.resources", "required"},
    {"quorix.de8v.v1.NodeTemplate.boot_disk", "NON_EMPTY_DEFAULT"},
    {"quorix.de8v.v1.NodeTemplate.network_interfaces", "at most 1 items; NON_EMPTY_DEFAULT"},
    {"quorix.de8v.v1.NodeTemplate.cloud_init_user_data", "sensitive"},
    {"quorix.de8v.v1.NodeTemplate.service_account_id", "vrid serviceaccount"},
    {"quorix.de8v.v1.NodeTemplate.preemptible", "MEANINGFUL_EMPTY_VALUE"},
    {"quorix.de8v.v1.NodeTemplate.max_pods", "only when set; int64 {lte: 256 gte: 8}"},
    {"quorix.de8v.v1.NodeTemplate.on_demand", "MEANINGFUL_EMPTY_VALUE"},
    {"quorix.de8v.v1.NodeTemplate.follows_spot_price", "MEANINGFUL_EMPTY_VALUE"},
    {"quorix.de8v.v1.NodeTemplate.spot_pricing_policy", ""},
    {"quorix.de8v.v1.NVLinkSpec.nvl_instance_group_id", "IMMUTABLE; vrid computenvlinstancegroup"},
    {"quorix.de8v.v1.NodeMetadataTemplate.labels", "map {max_pairs: 100}"},
    {"quorix.de8v.v1.InstanceMetadataTemplate.labels", ""},
    {"quorix.de8v.v1.GpuSettings.drivers_preset", ""},
    {"quorix.de8v.v1.GpuSettings.dra", "NON_EMPTY_DEFAULT"},
    {"quorix.de8v.v1.GpuClusterSpec.id", "vrid computegpucluster"},
    {"quorix.de8v.v1.NetworkInterfaceTemplate.public_ip_address", "MEANINGFUL_EMPTY_VALUE"},
    {"quorix.de8v.v1.NetworkInterfaceTemplate.subnet_id", "NON_EMPTY_DEFAULT; vrid vpcsubnet"},
    {"quorix.de8v.v1.SecurityGroup.id", "vrid vpcsecuritygroup"},
    {"quorix.de8v.v1.AttachedFilesystemSpec.attach_mode", "required"},
    {"quorix.de8v.v1.AttachedFilesystemSpec.mount_tag", "required"},
    {"quorix.de8v.v1.ExistingFilesystem.id", "required; vrid computefilesystem"},
    {"quorix.de8v.v1.NodeGroupAutoscalingSpec.min_node_count", "int64 {lte: 100 gte: 0}"},
    {"quorix.de8v.v1.NodeTaint.effect", "required"},
    {"quorix.de8v.v1.NodeGroupDeploymentStrategy.drain_timeout", "duration {gte { }}"},
    {"quorix.de8v.v1.PercentOrCount.percent", "int64 {lte: 100 gte: 0}"},
    {"quorix.de8v.v1.PercentOrCount.count", "int64 {gte: 0}"},
    {"quorix.de8v.v1.NodeAutoRepairCondition.type", "required"},
    {"quorix.de8v.v1.NodeAutoRepairCondition.disabled", ""},
    {"quorix.de8v.v1.SpotPricingPolicySpec.id", "required; vrid pricingpolicy"},
    {"quorix.de8v.v1.ReservationPolicy.reservation_ids", "vrid computereservation"},
    {"quorix.de8v.v1.LocalDisksSpec.config", "NON_EMPTY_DEFAULT"},
    {"quorix.de8v.v1.DiskSpec.size_bytes", "int64 {gte: 68719476736}"},
    {"quorix.de8v.v1.DiskSpec.size_kibibytes", "int64 {gte: 67108864}"},
    {"quorix.de8v.v1.DiskSpec.size_mebibytes", "int64 {gte: 65536}"},
    {"quorix.de8v.v1.DiskSpec.size_gibibytes", "int64 {gte: 64}"},
    {"quorix.de8v.v1.DiskSpec.type", "NON_EMPTY_DEFAULT"},
    {"quorix.de8v.v1.ResourcesSpec.platform", "required"},
    {"quorix.de8v.v1.ResourcesSpec.preset", ""},
    {"quorix.de8v.v1.GetNodeGroupCompatibilityMatrixRequest.cluster_kubernetes_version",
     "required"},
    {"quorix.de8v.v1.CreateNodeGroupRequest.metadata",
     "rule metadata_name; required; parent vrid mk8scluster"},
    {"quorix.de8v.v1.GetNodeGroupRequest.id", "required; vrid mk8snodegroup"},
    {"quorix.de8v.v1.GetNodeGroupRequest.resource_version", "deprecated"},
    {"quorix.de8v.v1.ListNodeGroupsRequest.parent_id", "required; vrid mk8scluster"},
    {"quorix.de8v.v1.UpdateNodeGroupRequest.metadata", "required; parent vrid mk8scluster"},
    {"quorix.de8v.v1.PreflightCheckNodeGroupRequest.metadata", ""},
    {"quorix.de8v.v1.UpgradeNodeGroupRequest.latest_infra_version", "MEANINGFUL_EMPTY_VALUE"},
};
INSTANTIATE_TEST_SUITE_P(De8vV1, SchemaFieldRulesTest, ValuesIn(kV1Rules));

constexpr RulesCase kV1alpha1Rules[] = {
    {"quorix.de8v.v1alpha1.Cluster.metadata", "rule metadata_name; parent vrid project"},
    {"quorix.de8v.v1alpha1.ControlPlaneSpec.etcd_cluster_size", "int64 {in: 0 in: 1 in: 3}"},
    {"quorix.de8v.v1alpha1.KubeNetworkSpec.service_cidrs",
     "rule string.valid_cidr; at most 1 items; IMMUTABLE"},
    {"quorix.de8v.v1alpha1.GetClusterRequest.resource_version", ""},
    {"quorix.de8v.v1alpha1.GetClusterByNameRequest.parent_id", "required; vrid project"},
    {"quorix.de8v.v1alpha1.NodeGroup.metadata", "parent vrid mk8scluster"},
    {"quorix.de8v.v1alpha1.NodeTemplate.taints", ""},
    {"quorix.de8v.v1alpha1.NodeTemplate.cloud_init_user_data", "sensitive"},
    {"quorix.de8v.v1alpha1.NodeMetadataTemplate.labels", ""},
    {"quorix.de8v.v1alpha1.GpuSettings.drivers_preset", "required"},
    {"quorix.de8v.v1alpha1.AttachedFilesystemSpec.device_name", "required"},
    {"quorix.de8v.v1alpha1.NodeGroupDeploymentStrategy.drain_timeout", ""},
    {"quorix.de8v.v1alpha1.PercentOrCount.percent", ""},
    {"quorix.de8v.v1alpha1.PercentOrCount.count", ""},
    {"quorix.de8v.v1alpha1.CreateNodeGroupRequest.metadata", "required; parent vrid mk8scluster"},
    {"quorix.de8v.v1alpha1.GetNodeGroupRequest.resource_version", ""},
    {"quorix.de8v.v1alpha1.GetNodeGroupByNameRequest.parent_id", "required; vrid mk8scluster"},
    {"quorix.de8v.v1alpha1.UpgradeNodeGroupRequest.latest_infra_version", "MEANINGFUL_EMPTY_VALUE"},
};
INSTANTIATE_TEST_SUITE_P(De8vV1alpha1, SchemaFieldRulesTest, ValuesIn(kV1alpha1Rules));

TEST(De8vSchemaTest, IgnoredRequestFieldsAreDeprecatedWithADescriptionOnly) {
  for (const char* field : {"quorix.de8v.v1.GetClusterRequest.resource_version",
                            "quorix.de8v.v1.GetNodeGroupRequest.resource_version"}) {
    SCOPED_TRACE(field);
    const quorix::DeprecationDetails& d =
        Field(field)->options().GetExtension(quorix::field_deprecation_details);
    EXPECT_EQ(d.description(), "This field is ignored. Omit it from requests.");
    EXPECT_EQ(d.effective_at(), "");
    EXPECT_EQ(d.description_cli(), "");
  }
}

TEST(De8vSchemaTest, EnumsInDeclarationOrder) {
  for (const char* package : kPackages) {
    SCOPED_TRACE(package);
    std::string p = std::string(package) + ".";
    EXPECT_THAT(ValuesOf(p + "ClusterStatus.State"),
                ElementsAre("STATE_UNSPECIFIED=0", "PROVISIONING=1", "RUNNING=2", "DELETING=3"));
    EXPECT_THAT(ValuesOf(p + "DiskSpec.DiskType"),
                ElementsAre("UNSPECIFIED=0", "NETWORK_SSD=1", "NETWORK_HDD=2",
                            "NETWORK_SSD_IO_M3=3", "NETWORK_SSD_NON_REPLICATED=4"));
    EXPECT_THAT(ValuesOf(p + "ConditionStatus"),
                ElementsAre("CONDITION_STATUS_UNSPECIFIED=0", "TRUE=1", "FALSE=2", "UNKNOWN=3"));
    EXPECT_THAT(ValuesOf(p + "NodeTaint.Effect"),
                ElementsAre("EFFECT_UNSPECIFIED=0", "NO_EXECUTE=1", "NO_SCHEDULE=2",
                            "PREFER_NO_SCHEDULE=3"));
    EXPECT_THAT(ValuesOf(p + "AttachedFilesystemSpec.AttachMode"),
                ElementsAre("UNSPECIFIED=0", "READ_ONLY=1", "READ_WRITE=2"));
  }
  // The zero policy is a working one, not an unspecified value.
  EXPECT_THAT(ValuesOf("quorix.de8v.v1.ReservationPolicy.Policy"),
              ElementsAre("AUTO=0", "FORBID=1", "STRICT=2"));
  EXPECT_THAT(ValuesOf("quorix.de8v.v1.DiskEncryption.DiskEncryptionType"),
              ElementsAre("DISK_ENCRYPTION_UNSPECIFIED=0", "DISK_ENCRYPTION_MANAGED=1"));
}

// The operation progress records are registered by name, so a packed one decodes.
TEST(De8vSchemaTest, ProgressDataIsRegistered) {
  for (const char* name : {"quorix.de8v.v1.ProgressData", "quorix.de8v.v1.Problem",
                           "quorix.de8v.v1alpha1.ProgressData", "quorix.de8v.v1alpha1.Problem"}) {
    EXPECT_NE(Pool().FindMessageTypeByName(name), nullptr) << name;
  }
  EXPECT_EQ(Pool().FindFileByName("quorix/de8v/v1/progress_data.proto")->dependency_count(), 0);
}

}  // namespace
}  // namespace vosdk::proto::schema_testing
