// The rules of the API schema, each on messages that keep it and messages that break it.
//
// Every row names a registered message type, a message of it in text form and one rule
// id; the row says where that rule is broken, or that it holds. Other rules the message
// may break are not this row's concern. Rows whose type is not registered are skipped,
// so that a package joins the test as soon as its files are in the schema.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "buf/validate/validate.pb.h"
#include "quorix/common/v1/metadata.pb.h"
#include "vosdk/proto/census/census.h"
#include "vosdk/validate/cel/program.h"
#include "vosdk/validate/cel/proto_value.h"
#include "vosdk/validate/validator.h"

namespace vosdk::validate {
namespace {

using google::protobuf::Message;
using ::testing::IsEmpty;

struct Row {
  std::string name;
  std::string type;
  std::string text;
  std::string rule_id;
  std::optional<std::string> broken_at;  ///< the violation's path; empty: the rule holds
  std::string message = "";              ///< the violation's message, where the row checks it
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.type << " {" << r.text << "}"; }

std::string RowName(const ::testing::TestParamInfo<Row>& info) { return info.param.name; }

std::string Repeat(std::string_view piece, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += piece;
  return out;
}

class SchemaRuleTest : public ::testing::TestWithParam<Row> {};

TEST_P(SchemaRuleTest, HoldsOrBreaksWhereTheSchemaSays) {
  const Row& row = GetParam();
  const auto* type =
      google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(row.type);
  if (!type) GTEST_SKIP() << row.type << " is not in the schema yet";
  std::unique_ptr<Message> message(
      google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
  ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(row.text, message.get())) << row.text;

  static const Validator validator;
  const quorix::Status status = validator.Validate(*message);
  std::vector<Violation> found;
  if (!status) {
    const ValidationError* error = status.error().As<ValidationError>();
    ASSERT_NE(error, nullptr) << status.error().Message();
    for (const Violation& v : error->violations) {
      if (v.rule_id == row.rule_id) found.push_back(v);
    }
  }
  if (!row.broken_at) {
    EXPECT_THAT(found, IsEmpty()) << (status ? "" : status.error().Message());
    return;
  }
  const Violation* at = nullptr;
  for (const Violation& v : found) {
    if (v.field_path == *row.broken_at) at = &v;
  }
  ASSERT_NE(at, nullptr) << "no violation of " << row.rule_id << " at \"" << *row.broken_at
                         << "\"; " << (status ? "the message is valid" : status.error().Message());
  if (!row.message.empty()) {
    EXPECT_EQ(at->message, row.message);
  }
}

constexpr const char* kHolds = nullptr;

std::optional<std::string> At(const char* path) {
  return path ? std::optional<std::string>(path) : std::nullopt;
}

const std::vector<Row> kCommonRows = {
    Row{"ParentIdRequired", "quorix.common.v1.ResourceMetadata", "", "required", At("parent_id"),
        "value is required"},
    Row{"ParentIdGiven", "quorix.common.v1.ResourceMetadata", "parent_id: 'project-e00x'",
        "required", At(kHolds)},
    Row{"NameAtMost1024Bytes", "quorix.common.v1.ResourceMetadata",
        "parent_id: 'p' name: '" + Repeat("\u00e9", 512) + "'", "string.max_bytes", At(kHolds)},
    Row{"NameOver1024Bytes", "quorix.common.v1.ResourceMetadata",
        "parent_id: 'p' name: '" + Repeat("\u00e9", 512) + "x'", "string.max_bytes", At("name"),
        "value length must be at most 1024 bytes"},
    Row{"NegativeResourceVersion", "quorix.common.v1.ResourceMetadata",
        "parent_id: 'p' resource_version: -1", "int64.gte", At("resource_version"),
        "value must be greater than or equal to 0"},
    Row{"ZeroResourceVersion", "quorix.common.v1.ResourceMetadata", "parent_id: 'p'", "int64.gte",
        At(kHolds)},
    Row{"GetByNameNeedsName", "quorix.common.v1.GetByNameRequest", "parent_id: 'p'", "required",
        At("name")},
    Row{"OccurrenceCountPositive", "quorix.common.v1.RecurrentResourceEvent", "occurrence_count: 0",
        "int64.gt", At("occurrence_count"), "value must be greater than 0"},
    Row{"LastOccurrenceNested", "quorix.common.v1.RecurrentResourceEvent",
        "first_occurred_at {} last_occurrence { level: INFO code: 'c' message: 'm' } "
        "occurrence_count: 1",
        "required", At("last_occurrence.occurred_at")},
    Row{"TickCounts", "quorix.common.v1.ProgressTracker.WorkDone", "total_tick_count: 0",
        "int64.gt", At("total_tick_count")},
    Row{"StepsByIndex", "quorix.common.v1.ProgressTracker",
        "description: 'd' started_at {} steps { description: 'a' started_at {} } "
        "steps { started_at {} work_done { total_tick_count: 1 done_tick_count: -1 } }",
        "int64.gte", At("steps[1].work_done.done_tick_count")}};

INSTANTIATE_TEST_SUITE_P(Common, SchemaRuleTest, ::testing::ValuesIn(kCommonRows), RowName);

const std::vector<Row> kComputeRows = {
    Row{"HostnameEmpty", "quorix.compute.v1.InstanceSpec", "", "hostname.valid", At(kHolds)},
    Row{"HostnameValid", "quorix.compute.v1.InstanceSpec", "hostname: 'vm-01'", "hostname.valid",
        At(kHolds)},
    Row{"HostnameLongest", "quorix.compute.v1.InstanceSpec", "hostname: '" + Repeat("a", 63) + "'",
        "hostname.valid", At(kHolds)},
    Row{"HostnameOneCharacter", "quorix.compute.v1.InstanceSpec", "hostname: 'a'", "hostname.valid",
        At("hostname"), "value must be a valid hostname"},
    Row{"HostnameTooLong", "quorix.compute.v1.InstanceSpec", "hostname: '" + Repeat("a", 64) + "'",
        "hostname.valid", At("hostname")},
    Row{"HostnameUpperCase", "quorix.compute.v1.InstanceSpec", "hostname: 'VM-1'", "hostname.valid",
        At("hostname")},
    Row{"HostnameTrailingHyphen", "quorix.compute.v1.InstanceSpec", "hostname: 'vm-'",
        "hostname.valid", At("hostname")},
    Row{"InterfacesRequired", "quorix.compute.v1.InstanceSpec", "", "required",
        At("network_interfaces")},
    Row{"AtMostEightInterfaces", "quorix.compute.v1.InstanceSpec",
        Repeat("network_interfaces { name: 'eth' ip_address {} } ", 9), "repeated.max_items",
        At("network_interfaces"), "value must contain no more than 8 item(s)"},
    Row{"InterfaceNamePattern", "quorix.compute.v1.InstanceSpec",
        "network_interfaces { name: 'eth0' ip_address {} } "
        "network_interfaces { name: 'Eth1' ip_address {} }",
        "string.pattern", At("network_interfaces[1].name"),
        "value does not match regex pattern `^[0-9a-z][0-9a-z-]*$`"}};

INSTANTIATE_TEST_SUITE_P(Compute, SchemaRuleTest, ::testing::ValuesIn(kComputeRows), RowName);

const std::vector<Row> kIamRows = {
    Row{"EmailAbsent", "quorix.iam.v1.UserAttributes", "", "string.email", At(kHolds)},
    Row{"EmailEmpty", "quorix.iam.v1.UserAttributes", "email: ''", "string.email", At(kHolds)},
    Row{"EmailValid", "quorix.iam.v1.UserAttributes", "email: 'user@example.com'", "string.email",
        At(kHolds)},
    Row{"EmailInvalid", "quorix.iam.v1.UserAttributes", "email: 'user at example.com'",
        "string.email", At("email"), "value must be a valid email address"}};

INSTANTIATE_TEST_SUITE_P(Iam, SchemaRuleTest, ::testing::ValuesIn(kIamRows), RowName);

const std::vector<Row> kExampleRows = {
    Row{"AGreaterThanB", "quorix.example.compute.v1alpha1.TestTFProtovalidateMessage", "a: 2 b: 1",
        "test.terraform.protovalidate.message", At(kHolds)},
    Row{"ANotGreaterThanB", "quorix.example.compute.v1alpha1.TestTFProtovalidateMessage",
        "a: 1 b: 1", "test.terraform.protovalidate.message", At(""), "test validator triggered"}};

INSTANTIATE_TEST_SUITE_P(Example, SchemaRuleTest, ::testing::ValuesIn(kExampleRows), RowName);

constexpr const char* kDuzezo = "quorix.ai.v1.DuzezoSpec";

const std::vector<Row> kAiDuzezoRows = {
    Row{"RouteWithoutPrimaryRoute", kDuzezo, "", "primary_route_matches_http_port", At(kHolds)},
    Row{"RouteToHttpPort", kDuzezo,
        "primary_route { container_port: 80 } ports { container_port: 22 protocol: TCP } "
        "ports { container_port: 80 protocol: HTTP }",
        "primary_route_matches_http_port", At(kHolds)},
    Row{"RouteToTcpPort", kDuzezo,
        "primary_route { container_port: 80 } ports { container_port: 80 protocol: TCP }",
        "primary_route_matches_http_port", At(""),
        "primary_route.container_port must reference an HTTP port from ports"},
    Row{"RouteToMissingPort", kDuzezo,
        "primary_route { container_port: 80 } ports { container_port: 81 protocol: HTTP }",
        "primary_route_matches_http_port", At("")},
    Row{"VolumeBesideWorkspace", kDuzezo,
        "workspace { container_path: '/data' } volumes { container_path: '/database' }",
        "volume_paths_do_not_overlap_workspace", At(kHolds)},
    Row{"VolumeWithoutWorkspacePath", kDuzezo, "volumes { container_path: '/data' }",
        "volume_paths_do_not_overlap_workspace", At(kHolds)},
    Row{"VolumeAtWorkspace", kDuzezo,
        "workspace { container_path: '/data' } volumes { container_path: '/data' }",
        "volume_paths_do_not_overlap_workspace", At(""),
        "volume container_path must not overlap workspace.container_path"},
    Row{"VolumeInsideWorkspace", kDuzezo,
        "workspace { container_path: '/data' } volumes { container_path: '/x' } "
        "volumes { container_path: '/data/cache' }",
        "volume_paths_do_not_overlap_workspace", At("")},
    Row{"WorkspaceInsideVolume", kDuzezo,
        "workspace { container_path: '/data/w' } volumes { container_path: '/data' }",
        "volume_paths_do_not_overlap_workspace", At("")},
    Row{"ImageWithoutTemplate", kDuzezo, "image: 'cr.example/app:1'",
        "image_required_without_template", At(kHolds)},
    Row{"NoImageNoTemplate", kDuzezo, "", "image_required_without_template", At(""),
        "image is required unless template is set"},
    Row{"TemplateWithoutImage", kDuzezo, "template { id: 't' }", "template_declares_image",
        At(kHolds)},
    Row{"TemplateAndImage", kDuzezo, "template { id: 't' } image: 'x'", "template_declares_image",
        At(""), "image is declared by the template and must not be set"},
    Row{"NoRouteNoTemplate", kDuzezo, "", "primary_route_required_without_template", At("")},
    Row{"TemplateWithoutRoute", kDuzezo, "template { id: 't' }",
        "primary_route_required_without_template", At(kHolds)},
    Row{"TemplateAndRoute", kDuzezo, "template { id: 't' } primary_route {}",
        "template_declares_primary_route", At(""),
        "primary_route is declared by the template and must not be set"},
    Row{"RouteWithoutTemplate", kDuzezo, "primary_route {}", "template_declares_primary_route",
        At(kHolds)},
    Row{"TemplateAndArgs", kDuzezo, "template { id: 't' } args: '--x'",
        "template_owns_container_shape", At("")},
    Row{"TemplateAndWorkingDir", kDuzezo, "template { id: 't' } working_dir: '/w'",
        "template_owns_container_shape", At("")},
    Row{"ArgsWithoutTemplate", kDuzezo, "args: '--x' container_command: 'run'",
        "template_owns_container_shape", At(kHolds)},
    Row{"NoWorkspacePath", kDuzezo, "workspace {}", "workspace_path_required_without_template",
        At(""), "workspace.container_path is required unless template is set"},
    Row{"WorkspacePathFromTemplate", kDuzezo, "template { id: 't' } workspace {}",
        "workspace_path_required_without_template", At(kHolds)},
    Row{"AuthTokenSecretEmpty", kDuzezo, "auth_token_keepcask_secret {}",
        "auth_token_keepcask_secret_if_set", At(""),
        "auth_token_keepcask_secret must set secret_id or version_id"},
    Row{"AuthTokenSecretVersion", kDuzezo, "auth_token_keepcask_secret { version_id: 'v' }",
        "auth_token_keepcask_secret_if_set", At(kHolds)},
    Row{"VariableSecretEmpty", kDuzezo,
        "environment_variables { name: 'A' value: 'x' } "
        "environment_variables { name: 'B' keepcask_secret {} }",
        "keepcask_secret_if_set", At("environment_variables[1]"),
        "keepcask_secret must set secret_id or version_id"},
    Row{"VariableSecretGiven", kDuzezo,
        "environment_variables { name: 'B' keepcask_secret { secret_id: 's' } }",
        "keepcask_secret_if_set", At(kHolds)},
    Row{"VariableWithoutValue", kDuzezo, "environment_variables { name: 'B' }", "required",
        At("environment_variables[0].value_source")},
    Row{"VolumeDotSegment", kDuzezo, "volumes { container_path: '/a/./b' }",
        "container_path_has_no_dot_segments", At("volumes[0]"),
        "container_path must not contain . or .. path segments"},
    Row{"VolumeDotDotAtEnd", kDuzezo, "volumes { container_path: '/a/..' }",
        "container_path_has_no_dot_segments", At("volumes[0]")},
    Row{"VolumeDotsInNames", kDuzezo, "volumes { container_path: '/a/.b/c..' }",
        "container_path_has_no_dot_segments", At(kHolds)},
    Row{"S3SourceIsBucket", kDuzezo,
        "volumes { source: 's3://bucket' s3_config { keepcask_secret { secret_id: 's' } } }",
        "s3_config_requires_s3_source_uri", At(kHolds)},
    Row{"S3SourceWithPath", kDuzezo, "volumes { source: 's3://bucket/dir' s3_config {} }",
        "s3_config_requires_s3_source_uri", At("volumes[0]"),
        "source must be an S3 bucket URI (s3://bucket-name) when s3_config is set"},
    Row{"S3SourceWithoutConfig", kDuzezo, "volumes { source: '/host/dir' }",
        "s3_config_requires_s3_source_uri", At(kHolds)},
    Row{"S3SecretEmpty", kDuzezo, "volumes { source: 's3://b' s3_config { keepcask_secret {} } }",
        "keepcask_secret_if_set", At("volumes[0].s3_config")},
    Row{"WorkspaceDotSegment", kDuzezo, "workspace { container_path: '/w/..' }",
        "container_path_has_no_dot_segments", At("workspace")},
    Row{"InjectedFileDotSegment", kDuzezo, "injected_files { container_path: '/etc/../x' }",
        "container_path_has_no_dot_segments", At("injected_files[0].container_path")},
    Row{"InjectedFilePlainPath", kDuzezo, "injected_files { container_path: '/etc/x' }",
        "container_path_has_no_dot_segments", At(kHolds)},
    Row{"InjectedContentEmpty", "quorix.ai.v1.CreateDuzezoRequest",
        "spec { injected_files { container_path: '/a' content: 'x' } "
        "injected_files { container_path: '/b' } }",
        "injected_file_content_required", At(""), "injected file content must not be empty"},
    Row{"InjectedContentGiven", "quorix.ai.v1.CreateDuzezoRequest",
        "spec { injected_files { container_path: '/a' content: 'x' } }",
        "injected_file_content_required", At(kHolds)},
    Row{"InjectedContentWithoutSpec", "quorix.ai.v1.CreateDuzezoRequest", "",
        "injected_file_content_required", At(kHolds)}};

INSTANTIATE_TEST_SUITE_P(AiDuzezo, SchemaRuleTest, ::testing::ValuesIn(kAiDuzezoRows), RowName);

const std::vector<Row> kAiEndpointAndJobRows = {
    Row{"RegularWithoutPricing", "quorix.ai.v1.EndpointSpec", "",
        "pricing_model_matches_preemptible", At(kHolds)},
    Row{"RegularOnDemand", "quorix.ai.v1.EndpointSpec", "pricing_model { on_demand {} }",
        "pricing_model_matches_preemptible", At(kHolds)},
    Row{"PreemptibleSpot", "quorix.ai.v1.EndpointSpec",
        "preemptible: true pricing_model { follows_spot_price {} }",
        "pricing_model_matches_preemptible", At(kHolds)},
    Row{"PreemptibleWithoutPricing", "quorix.ai.v1.EndpointSpec", "preemptible: true",
        "pricing_model_matches_preemptible", At(""),
        "Select pricing_model.follows_spot_price or pricing_model.spot_pricing_policy for a "
        "preemptible workload. For a regular workload, select pricing_model.on_demand or omit "
        "pricing_model."},
    Row{"PreemptibleOnDemand", "quorix.ai.v1.EndpointSpec",
        "preemptible: true pricing_model { on_demand {} }", "pricing_model_matches_preemptible",
        At("")},
    Row{"RegularSpot", "quorix.ai.v1.JobSpec", "pricing_model { follows_spot_price {} }",
        "pricing_model_matches_preemptible", At("")},
    Row{"JobPreemptibleSpot", "quorix.ai.v1.JobSpec",
        "preemptible: true pricing_model { follows_spot_price {} }",
        "pricing_model_matches_preemptible", At(kHolds)},
    Row{"EndpointAuthSecretEmpty", "quorix.ai.v1.EndpointSpec", "auth_token_keepcask_secret {}",
        "auth_token_keepcask_secret_if_set", At("")},
    Row{"EndpointVariableSecret", "quorix.ai.v1.EndpointSpec",
        "environment_variables { name: 'A' keepcask_secret {} }", "keepcask_secret_if_set",
        At("environment_variables[0]")},
    Row{"JobVariableSecret", "quorix.ai.v1.JobSpec",
        "environment_variables { name: 'A' keepcask_secret { version_id: 'v' } }",
        "keepcask_secret_if_set", At(kHolds)},
    Row{"JobS3Secret", "quorix.ai.v1.JobSpec", "volumes { s3_config { keepcask_secret {} } }",
        "keepcask_secret_if_set", At("volumes[0].s3_config")},
    Row{"EndpointS3Secret", "quorix.ai.v1.EndpointSpec",
        "volumes { s3_config { keepcask_secret {} } }", "keepcask_secret_if_set",
        At("volumes[0].s3_config")}};

INSTANTIATE_TEST_SUITE_P(AiEndpointAndJob, SchemaRuleTest,
                         ::testing::ValuesIn(kAiEndpointAndJobRows), RowName);

constexpr const char* kMetadataName = "metadata_name";

const std::vector<Row> kVpcRows = {
    Row{"NameOfTwo", "quorix.vpc.v1.CreateNetworkRequest", "metadata { parent_id: 'p' name: 'n1' }",
        kMetadataName, At(kHolds)},
    Row{"NameWithPunctuation", "quorix.vpc.v1.CreateNetworkRequest",
        "metadata { parent_id: 'p' name: 'a-b_c.d/e' }", kMetadataName, At(kHolds)},
    Row{"NameOf255", "quorix.vpc.v1.CreateNetworkRequest",
        "metadata { parent_id: 'p' name: '" + Repeat("a", 255) + "' }", kMetadataName, At(kHolds)},
    Row{"NameOfOne", "quorix.vpc.v1.CreateNetworkRequest", "metadata { parent_id: 'p' name: 'n' }",
        kMetadataName, At("metadata"),
        "'name' must start with a letter or digit, allow '-', '_', '.', '/', and have a length "
        "between 2 and 255 characters."},
    Row{"NameOf256", "quorix.vpc.v1.CreateNetworkRequest",
        "metadata { parent_id: 'p' name: '" + Repeat("a", 256) + "' }", kMetadataName,
        At("metadata")},
    Row{"NameStartsWithHyphen", "quorix.vpc.v1.CreateNetworkRequest",
        "metadata { parent_id: 'p' name: '-ab' }", kMetadataName, At("metadata")},
    // In an update the metadata is optional; present, its name must still pass.
    Row{"UpdateWithoutMetadata", "quorix.vpc.v1.UpdateNetworkRequest", "", kMetadataName,
        At(kHolds)},
    Row{"UpdateWithEmptyName", "quorix.vpc.v1.UpdateNetworkRequest", "metadata { id: 'x' }",
        kMetadataName, At("metadata")},
    Row{"PoolCidrEmpty", "quorix.vpc.v1.PoolCidr", "", "required", At("cidr")},
    Row{"PoolCidrBareMask", "quorix.vpc.v1.PoolCidr", "cidr: '/24'", "string.valid_cidr",
        At(kHolds)},
    Row{"PoolCidrMask128", "quorix.vpc.v1.PoolCidr", "cidr: '/128'", "string.valid_cidr",
        At(kHolds)},
    Row{"PoolCidrMask109", "quorix.vpc.v1.PoolCidr", "cidr: '/109'", "string.valid_cidr",
        At("cidr"), "value must be a valid IP address, CIDR or mask"},
    Row{"PoolCidrBlock", "quorix.vpc.v1.PoolCidr", "cidr: '10.1.2.0/24'", "string.valid_cidr",
        At(kHolds)},
    Row{"PoolCidrHostBits", "quorix.vpc.v1.PoolCidr", "cidr: '10.1.2.1/24'", "string.valid_cidr",
        At("cidr")},
    Row{"PoolCidrAddress", "quorix.vpc.v1.PoolCidr", "cidr: '10.1.2.1'", "string.valid_cidr",
        At("cidr")},
    Row{"PoolCidrIpv6", "quorix.vpc.v1.PoolCidr", "cidr: 'fd00::/8'", "string.valid_cidr",
        At(kHolds)},
    Row{"PoolMaskLength", "quorix.vpc.v1.PoolCidr", "cidr: '/8' max_mask_length: 129",
        "int64.gte_lte", At("max_mask_length"),
        "value must be greater than or equal to 0 and less than or equal to 128"},
    Row{"SubnetCidrAddress", "quorix.vpc.v1.SubnetCidr", "cidr: '10.1.2.1'", "string.valid_cidr",
        At(kHolds)},
    Row{"SubnetCidrIpv6Address", "quorix.vpc.v1.SubnetCidr", "cidr: 'fd00::1'", "string.valid_cidr",
        At(kHolds)},
    Row{"SubnetCidrMask119", "quorix.vpc.v1.SubnetCidr", "cidr: '/119'", "string.valid_cidr",
        At("cidr")},
    Row{"AllocationCidrEmpty", "quorix.vpc.v1.IPv4PrivateAllocationSpec", "", "string.valid_cidr",
        At(kHolds)},
    Row{"AllocationCidrMask32", "quorix.vpc.v1.IPv4PrivateAllocationSpec", "cidr: '/32'",
        "string.valid_cidr", At(kHolds)},
    Row{"AllocationCidrMask05", "quorix.vpc.v1.IPv4PrivateAllocationSpec", "cidr: '/05'",
        "string.valid_cidr", At("cidr")},
    Row{"AllocationCidrMask33", "quorix.vpc.v1.IPv4PrivateAllocationSpec", "cidr: '/33'",
        "string.valid_cidr", At("cidr")},
    Row{"AllocationCidrHostBits", "quorix.vpc.v1.IPv4PrivateAllocationSpec", "cidr: '10.1.2.1/24'",
        "string.valid_cidr", At("cidr")},
    Row{"AllocationCidrIpv6", "quorix.vpc.v1.IPv4PrivateAllocationSpec", "cidr: '::1'",
        "string.valid_cidr", At("cidr")},
    Row{"AllocationPoolRequired", "quorix.vpc.v1.IPv4PrivateAllocationSpec", "cidr: '/32'",
        "required", At("pool"), "exactly one field is required in oneof"},
    Row{"RouteDestinationZeroLength", "quorix.vpc.v1.DestinationMatch", "cidr: '0.0.0.0/0'",
        "string.valid_cidr", At(kHolds)},
    Row{"RouteDestinationHostBits", "quorix.vpc.v1.DestinationMatch", "cidr: '10.0.0.0/0'",
        "string.valid_cidr", At("cidr"), "destination.cidr must be a valid and specified CIDR"},
    Row{"IngressCidrItem", "quorix.vpc.v1.RuleIngress",
        "source_cidrs: ['10.0.0.0/8', '10.0.0.1/8']", "string.valid_cidr", At("source_cidrs[1]"),
        "value must be a valid CIDR"}};

INSTANTIATE_TEST_SUITE_P(Vpc, SchemaRuleTest, ::testing::ValuesIn(kVpcRows), RowName);

constexpr const char* kDnsNameMessage =
    "metadata.name must start and end with a letter a-z or a digit 0-9, contain only letters "
    "a-z, digits 0-9 and hyphens, and have a length between 1 and 63 characters";

// The name rule on the requests that carry it; the expression itself is tried on more
// names below.
const std::vector<Row> kDnsRows = {
    Row{"RecordName", "quorix.dns.v1.CreateRecordRequest",
        "metadata { parent_id: 'z' name: 'www' }", kMetadataName, At(kHolds)},
    Row{"RecordNameUpperCase", "quorix.dns.v1.CreateRecordRequest",
        "metadata { parent_id: 'z' name: 'WWW' }", kMetadataName, At("metadata"), kDnsNameMessage},
    Row{"RecordUpdateKeepsName", "quorix.dns.v1.UpdateRecordRequest", "metadata { id: 'r' }",
        kMetadataName, At(kHolds)},
    Row{"RecordUpdateLeadingHyphen", "quorix.dns.v1.UpdateRecordRequest",
        "metadata { id: 'r' name: '-a' }", kMetadataName, At("metadata")},
    Row{"ZoneName64", "quorix.dns.v1.CreateZoneRequest",
        "metadata { parent_id: 'p' name: '" + Repeat("a", 64) + "' }", kMetadataName,
        At("metadata")},
    Row{"ZoneName63", "quorix.dns.v1.CreateZoneRequest",
        "metadata { parent_id: 'p' name: '" + Repeat("a", 63) + "' }", kMetadataName, At(kHolds)},
    Row{"ZoneUpdateUnderscore", "quorix.dns.v1.UpdateZoneRequest", "metadata { name: 'a_b' }",
        kMetadataName, At("metadata")},
    Row{"ZoneUpdateWithoutMetadata", "quorix.dns.v1.UpdateZoneRequest", "", kMetadataName,
        At(kHolds)},
};

INSTANTIATE_TEST_SUITE_P(Dns, SchemaRuleTest, ::testing::ValuesIn(kDnsRows), RowName);

constexpr const char* kMlflowCreate = "quorix.msp.mlflow.v1alpha1.CreateClusterRequest";

// Rules of the managed services and managed Kubernetes on their own requests.
const std::vector<Row> kManagedRows = {
    Row{"MlflowParentAndName", kMlflowCreate, "metadata { parent_id: 'p' name: 'n' }",
        "metadata.parent_id", At(kHolds)},
    Row{"MlflowWithoutParent", kMlflowCreate, "metadata { name: 'n' }", "metadata.parent_id",
        At(""), "metadata.parent_id should not be empty"},
    Row{"MlflowName", kMlflowCreate, "metadata { parent_id: 'p' name: 'n' }", "metadata.name",
        At(kHolds)},
    Row{"MlflowWithoutName", kMlflowCreate, "metadata { parent_id: 'p' }", "metadata.name", At(""),
        "metadata.name should not be empty"},
    Row{"ServiceCidrPrefixLength", "quorix.de8v.v1.KubeNetworkSpec", "service_cidrs: '/16'",
        "string.valid_cidr", At(kHolds)},
    Row{"ServiceCidrBlock", "quorix.de8v.v1.KubeNetworkSpec", "service_cidrs: '10.96.0.0/12'",
        "string.valid_cidr", At(kHolds)},
    Row{"ServiceCidrTooSmall", "quorix.de8v.v1.KubeNetworkSpec", "service_cidrs: '10.0.0.0/29'",
        "string.valid_cidr", At("service_cidrs"),
        "value must be a CIDR block or prefix length from \"/12\" to \"/28\""},
    Row{"ServiceCidrWithoutLength", "quorix.de8v.v1alpha1.KubeNetworkSpec",
        "service_cidrs: '10.0.0.0'", "string.valid_cidr", At("service_cidrs")},
    Row{"ServiceCidrAlphaPrefixLength", "quorix.de8v.v1alpha1.KubeNetworkSpec",
        "service_cidrs: '/28'", "string.valid_cidr", At(kHolds)},
};

INSTANTIATE_TEST_SUITE_P(Managed, SchemaRuleTest, ::testing::ValuesIn(kManagedRows), RowName);

// Expressions of the schema whose packages are not all registered yet, on messages of
// the same shape (the fixtures) or on the values they stand on.
struct ExpressionRow {
  std::string name;
  std::string expression;
  std::string type;  ///< the full name of `this`'s message type; empty: `this` is the text
  std::string text;  ///< the message in text form, or the text itself
  bool holds;
};

void PrintTo(const ExpressionRow& r, std::ostream* os) { *os << r.expression << " on " << r.text; }

std::string ExpressionRowName(const ::testing::TestParamInfo<ExpressionRow>& info) {
  return info.param.name;
}

class ExpressionTest : public ::testing::TestWithParam<ExpressionRow> {};

TEST_P(ExpressionTest, HoldsOrBreaks) {
  const ExpressionRow& row = GetParam();
  cel::Value self;
  cel::TypePtr type = cel::Type::String();
  std::unique_ptr<Message> message;
  if (row.type.empty()) {
    self = cel::Value::String(row.text);
  } else {
    const auto* descriptor =
        google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(row.type);
    ASSERT_NE(descriptor, nullptr) << row.type;
    message.reset(
        google::protobuf::MessageFactory::generated_factory()->GetPrototype(descriptor)->New());
    ASSERT_TRUE(google::protobuf::TextFormat::ParseFromString(row.text, message.get()));
    self = cel::Value::Message(*message);
    type = cel::Type::Message(*descriptor);
  }
  auto program = cel::Program::Compile(row.expression, type);
  ASSERT_THAT(program, quorix::IsOk());
  const cel::Value result = program->Evaluate(self);
  ASSERT_TRUE(result.IsBool()) << cel::ToText(result);
  EXPECT_EQ(result.AsBool(), row.holds);
}

constexpr const char* kRelativeName =
    "size(this) < 253 && this.matches('^(?:@|(?:[*]|[a-z0-9_](?:[a-z0-9-_]{0,60}[a-z0-9_])*)"
    "(?:[.][a-z0-9_](?:[a-z0-9-_]{0,60}[a-z0-9_])*)*)$')";
constexpr const char* kDomainName = "size(this) < 253 && this.matches('^[a-z0-9][-a-z0-9.]*[.]$')";
constexpr const char* kClusterName =
    "size(this.name) >= 1 && size(this.name) <= 63 && "
    "this.name.matches('^(([A-Za-z0-9][-A-Za-z0-9_]*)?[A-Za-z0-9])?$')";
constexpr const char* kNodeGroupName =
    "size(this.name) >= 1 && size(this.name) <= 63 && "
    "this.name.matches('^(([A-Za-z0-9][-A-Za-z0-9_.]*)?[A-Za-z0-9])?$')";
constexpr const char* kDottedName =
    "size(this.name) >= 1 && size(this.name) <= 63 && "
    "this.name.matches('^(([A-Za-z0-9][-A-Za-z0-9.]*)?[A-Za-z0-9])?$')";
constexpr const char* kMinMax = "this.min_node_count <= this.max_node_count";
constexpr const char* kNvlinkAutoscaling = "!(has(this.template.nvlink) && has(this.autoscaling))";
constexpr const char* kNvlinkSurge =
    "!has(this.template.nvlink) || !has(this.strategy.max_surge) || "
    "(has(this.strategy.max_surge.count) && this.strategy.max_surge.count == 0) || "
    "(has(this.strategy.max_surge.percent) && this.strategy.max_surge.percent == 0)";
constexpr const char* kFilePermissions = "this == '' || this.matches('^[0-7]{1,4}$')";
constexpr const char* kUserName = "this.matches('^[a-zA-Z0-9_][a-zA-Z0-9_-]*$')";
constexpr const char* kNodeGroup = "vosdk.validate.testdata.NodeGroupShape";
constexpr const char* kAutoscaling = "vosdk.validate.testdata.NodeGroupShape.Autoscaling";
constexpr const char* kWithMetadata = "vosdk.validate.testdata.WithMetadata";

// The DNS rule "metadata_name" of the record and zone create and update requests: its
// message asks for 1 to 63 letters a-z, digits and hyphens with a letter or digit at each
// end; the empty name, which an update may carry, passes.
constexpr const char* kDnsMetadataName =
    "this.name.matches('^(?:|[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)$')";
constexpr const char* kMetadata = "quorix.common.v1.ResourceMetadata";

std::string Name(std::string_view name) { return "name: '" + std::string(name) + "'"; }

const std::vector<ExpressionRow> kDnsExpressionRows = {
    ExpressionRow{"MetadataNameEmpty", kDnsMetadataName, kMetadata, "", true},
    ExpressionRow{"MetadataNameLetter", kDnsMetadataName, kMetadata, Name("a"), true},
    ExpressionRow{"MetadataNameDigit", kDnsMetadataName, kMetadata, Name("7"), true},
    ExpressionRow{"MetadataNameHyphens", kDnsMetadataName, kMetadata, Name("a--b"), true},
    ExpressionRow{"MetadataName63", kDnsMetadataName, kMetadata, Name(Repeat("a", 63)), true},
    ExpressionRow{"MetadataName64", kDnsMetadataName, kMetadata, Name(Repeat("a", 64)), false},
    ExpressionRow{"MetadataNameLeadingHyphen", kDnsMetadataName, kMetadata, Name("-a"), false},
    ExpressionRow{"MetadataNameTrailingHyphen", kDnsMetadataName, kMetadata, Name("a-"), false},
    ExpressionRow{"MetadataNameUpperCase", kDnsMetadataName, kMetadata, Name("A"), false},
    ExpressionRow{"MetadataNameUnderscore", kDnsMetadataName, kMetadata, Name("a_b"), false},
    ExpressionRow{"MetadataNameDot", kDnsMetadataName, kMetadata, Name("a.b"), false},
    ExpressionRow{"MetadataNameNonAscii", kDnsMetadataName, kMetadata, Name("\303\251"), false},
    ExpressionRow{"RelativeNameApex", kRelativeName, "", "@", true},
    ExpressionRow{"RelativeNameLabel", kRelativeName, "", "www", true},
    ExpressionRow{"RelativeNameLabels", kRelativeName, "", "a.x-y.zzz", true},
    ExpressionRow{"RelativeNameUnderscores", kRelativeName, "", "_sip._tcp", true},
    ExpressionRow{"RelativeNameWildcard", kRelativeName, "", "*.app", true},
    ExpressionRow{"RelativeName252", kRelativeName, "",
                  Repeat(Repeat("a", 62) + ".", 4).substr(0, 251) + "a", true},
    ExpressionRow{"RelativeName253", kRelativeName, "",
                  Repeat(Repeat("a", 62) + ".", 4).substr(0, 252) + "a", false},
    ExpressionRow{"RelativeNameLaterWildcard", kRelativeName, "", "a.*", false},
    ExpressionRow{"RelativeNameLeadingHyphen", kRelativeName, "", "-a", false},
    ExpressionRow{"RelativeNameTrailingHyphen", kRelativeName, "", "a-", false},
    ExpressionRow{"RelativeNameUpperCase", kRelativeName, "", "WWW", false},
    ExpressionRow{"RelativeNameEmptyLabel", kRelativeName, "", "a..b", false},
    ExpressionRow{"RelativeName60Hyphens", kRelativeName, "", "a" + Repeat("-", 60) + "b", true},
    ExpressionRow{"RelativeName61Hyphens", kRelativeName, "", "a" + Repeat("-", 61) + "b", false},
    ExpressionRow{"DomainName", kDomainName, "", "x.y.z.", true},
    ExpressionRow{"DomainNameDoubleDot", kDomainName, "", "a..b.", true},
    ExpressionRow{"DomainNameWithoutFinalDot", kDomainName, "", "x.y.z", false},
    ExpressionRow{"DomainNameUpperCase", kDomainName, "", "X.y.z.", false},
    ExpressionRow{"DomainNameLeadingDot", kDomainName, "", ".x.", false},
    ExpressionRow{"DomainName253", kDomainName, "", Repeat("a", 252) + ".", false},
    ExpressionRow{"DomainName252", kDomainName, "", Repeat("a", 251) + ".", true}};

INSTANTIATE_TEST_SUITE_P(Dns, ExpressionTest, ::testing::ValuesIn(kDnsExpressionRows),
                         ExpressionRowName);

const std::vector<ExpressionRow> kManagedKubernetesExpressionRows = {
    ExpressionRow{"ClusterNameOne", kClusterName, kMetadata, Name("a"), true},
    ExpressionRow{"ClusterNameInner", kClusterName, kMetadata, Name("a-b_c"), true},
    ExpressionRow{"ClusterName63", kClusterName, kMetadata, Name(Repeat("a", 63)), true},
    ExpressionRow{"ClusterNameEmpty", kClusterName, kMetadata, "", false},
    ExpressionRow{"ClusterName64", kClusterName, kMetadata, Name(Repeat("a", 64)), false},
    ExpressionRow{"ClusterNameLeadingHyphen", kClusterName, kMetadata, Name("-a"), false},
    ExpressionRow{"ClusterNameTrailingUnderscore", kClusterName, kMetadata, Name("a_"), false},
    ExpressionRow{"ClusterNameDot", kClusterName, kMetadata, Name("a.b"), false},
    ExpressionRow{"NodeGroupNameDot", kNodeGroupName, kMetadata, Name("a.b_c"), true},
    ExpressionRow{"NodeGroupNameTrailingDot", kNodeGroupName, kMetadata, Name("a."), false},
    ExpressionRow{"DottedNameDot", kDottedName, kMetadata, Name("a.b-c"), true},
    ExpressionRow{"DottedNameUnderscore", kDottedName, kMetadata, Name("a_b"), false},
    ExpressionRow{"ParentId63", "size(this.parent_id) <= 63", kMetadata,
                  "parent_id: '" + Repeat("p", 63) + "'", true},
    ExpressionRow{"ParentId64", "size(this.parent_id) <= 63", kMetadata,
                  "parent_id: '" + Repeat("p", 64) + "'", false},
    ExpressionRow{"Ipv4CidrStrict", "this.isIpPrefix(4, true)", "", "127.0.0.0/16", true},
    ExpressionRow{"Ipv4CidrHostBits", "this.isIpPrefix(4, true)", "", "127.0.0.1/16", false},
    ExpressionRow{"Ipv4CidrOfIpv6", "this.isIpPrefix(4, true)", "", "::/0", false},
    ExpressionRow{"AutoscalingEqual", kMinMax, kAutoscaling, "min_node_count: 3 max_node_count: 3",
                  true},
    ExpressionRow{"AutoscalingZero", kMinMax, kAutoscaling, "", true},
    ExpressionRow{"AutoscalingInverted", kMinMax, kAutoscaling,
                  "min_node_count: 5 max_node_count: 3", false},
    ExpressionRow{"NvlinkWithoutAutoscaling", kNvlinkAutoscaling, kNodeGroup,
                  "template { nvlink {} }", true},
    ExpressionRow{"AutoscalingWithoutNvlink", kNvlinkAutoscaling, kNodeGroup, "autoscaling {}",
                  true},
    ExpressionRow{"NvlinkAndAutoscaling", kNvlinkAutoscaling, kNodeGroup,
                  "template { nvlink {} } autoscaling {}", false},
    ExpressionRow{"NvlinkWithoutStrategy", kNvlinkSurge, kNodeGroup, "template { nvlink {} }",
                  true},
    ExpressionRow{"NvlinkWithoutSurge", kNvlinkSurge, kNodeGroup,
                  "template { nvlink {} } strategy {}", true},
    ExpressionRow{"NvlinkSurgeCountZero", kNvlinkSurge, kNodeGroup,
                  "template { nvlink {} } strategy { max_surge { count: 0 } }", true},
    ExpressionRow{"NvlinkSurgePercentZero", kNvlinkSurge, kNodeGroup,
                  "template { nvlink {} } strategy { max_surge { percent: 0 } }", true},
    ExpressionRow{"NvlinkSurgeCountOne", kNvlinkSurge, kNodeGroup,
                  "template { nvlink {} } strategy { max_surge { count: 1 } }", false},
    ExpressionRow{"NvlinkSurgeWithoutMember", kNvlinkSurge, kNodeGroup,
                  "template { nvlink {} } strategy { max_surge {} }", false},
    ExpressionRow{"SurgeWithoutNvlink", kNvlinkSurge, kNodeGroup,
                  "strategy { max_surge { count: 3 } }", true},
    ExpressionRow{"FilePermissionsEmpty", kFilePermissions, "", "", true},
    ExpressionRow{"FilePermissionsOctal", kFilePermissions, "", "0644", true},
    ExpressionRow{"FilePermissionsFourDigits", kFilePermissions, "", "7777", true},
    ExpressionRow{"FilePermissionsEight", kFilePermissions, "", "8", false},
    ExpressionRow{"FilePermissionsFiveDigits", kFilePermissions, "", "01234", false},
    ExpressionRow{"FilePermissionsLetters", kFilePermissions, "", "rw", false}};

INSTANTIATE_TEST_SUITE_P(ManagedKubernetes, ExpressionTest,
                         ::testing::ValuesIn(kManagedKubernetesExpressionRows), ExpressionRowName);

const std::vector<ExpressionRow> kDatabasesExpressionRows = {
    ExpressionRow{"NameOneCharacter", "size(this) >= 1", "", "u", true},
    ExpressionRow{"NameEmpty", "size(this) >= 1", "", "", false},
    ExpressionRow{"Name63", "size(this) <= 63", "", Repeat("u", 63), true},
    ExpressionRow{"Name64", "size(this) <= 63", "", Repeat("u", 64), false},
    ExpressionRow{"NamePattern", kUserName, "", "user_1-a", true},
    ExpressionRow{"NamePatternUnderscoreFirst", kUserName, "", "_u", true},
    ExpressionRow{"NamePatternHyphenFirst", kUserName, "", "-user", false},
    ExpressionRow{"NamePatternEmpty", kUserName, "", "", false},
    ExpressionRow{"NamePatternDot", kUserName, "", "a.b", false},
    ExpressionRow{"NotEmpty", "this != ''", "", "x", true},
    ExpressionRow{"Empty", "this != ''", "", "", false}};

INSTANTIATE_TEST_SUITE_P(Databases, ExpressionTest, ::testing::ValuesIn(kDatabasesExpressionRows),
                         ExpressionRowName);

const std::vector<ExpressionRow> kMaintenanceExpressionRows = {
    ExpressionRow{"MetadataId", "has(this.metadata.id)", kWithMetadata, "metadata { id: 'x' }",
                  true},
    ExpressionRow{"MetadataWithoutId", "has(this.metadata.id)", kWithMetadata,
                  "metadata { name: 'n' }", false},
    ExpressionRow{"NoMetadata", "has(this.metadata.id)", kWithMetadata, "", false},
    ExpressionRow{"MetadataParentId", "has(this.metadata.parent_id)", kWithMetadata,
                  "metadata { parent_id: 'p' }", true},
    ExpressionRow{"MetadataName", "has(this.metadata.name)", kWithMetadata, "metadata { name: '' }",
                  false}};

INSTANTIATE_TEST_SUITE_P(Maintenance, ExpressionTest,
                         ::testing::ValuesIn(kMaintenanceExpressionRows), ExpressionRowName);

// Every expression of the schema is seen both holding and breaking by some row above, so
// a rule that never fails (or never passes) is noticed, and so is a row whose expression
// has drifted from the schema's.
using google::protobuf::Descriptor;
using google::protobuf::FieldDescriptor;

void AddRules(const buf::validate::FieldRules& rules, const std::string& rule_id,
              std::set<std::string>& out) {
  for (const auto* nested :
       {&rules, &rules.repeated().items(), &rules.map().keys(), &rules.map().values()}) {
    for (const auto& rule : nested->cel()) {
      if (rule_id.empty() || rule.id() == rule_id) out.insert(rule.expression());
    }
  }
}

void AddRules(const Descriptor& type, const std::string& rule_id, std::set<std::string>& out) {
  for (const auto& rule : type.options().GetExtension(buf::validate::message).cel()) {
    if (rule_id.empty() || rule.id() == rule_id) out.insert(rule.expression());
  }
}

// The expressions with `rule_id` on `type` and every type reachable from it.
void Reachable(const Descriptor& type, const std::string& rule_id,
               std::set<const Descriptor*>& seen, std::set<std::string>& out) {
  if (!seen.insert(&type).second) return;
  AddRules(type, rule_id, out);
  for (int i = 0; i < type.field_count(); ++i) {
    const FieldDescriptor& field = *type.field(i);
    AddRules(field.options().GetExtension(buf::validate::field), rule_id, out);
    if (field.message_type()) Reachable(*field.message_type(), rule_id, seen, out);
  }
}

// The expressions with `rule_id` that a violation at `path` (such as "a[1].b" or "") of a
// message of `type` comes from: the rules of the field the path ends at, and the message
// rules of that field's type (or of `type` itself for the empty path).
std::set<std::string> AtPath(const Descriptor& type, const std::string& path,
                             const std::string& rule_id) {
  std::set<std::string> out;
  const Descriptor* current = &type;
  const FieldDescriptor* field = nullptr;
  size_t i = 0;
  while (i < path.size()) {
    if (path[i] == '.') {
      ++i;
      continue;
    }
    if (path[i] == '[') {  // an index or a map key, which may be quoted
      bool quoted = false;
      for (++i; i < path.size() && (quoted || path[i] != ']'); ++i) {
        if (path[i] == '"') quoted = !quoted;
        if (quoted && path[i] == '\\') ++i;
      }
      ++i;
      if (field && field->is_map()) {
        field = field->message_type()->map_value();
        current = field->message_type();
      }
      continue;
    }
    const size_t end = path.find_first_of(".[", i);
    const std::string name = path.substr(i, end == std::string::npos ? end : end - i);
    i = end == std::string::npos ? path.size() : end;
    if (!current) return out;
    field = current->FindFieldByName(name);
    if (!field) return out;  // a oneof's name: no expression stands there
    current = field->message_type();
  }
  if (field) AddRules(field->options().GetExtension(buf::validate::field), rule_id, out);
  if (current) AddRules(*current, rule_id, out);
  return out;
}

TEST(SchemaExpressionCoverageTest, EveryExpressionHoldsAndBreaksSomewhere) {
  std::set<std::string> schema;
  for (const std::string& path : vosdk::proto::RegisteredFiles()) {
    if (!path.starts_with("quorix/")) continue;
    const auto* file = google::protobuf::DescriptorPool::generated_pool()->FindFileByName(path);
    ASSERT_NE(file, nullptr) << path;
    std::function<void(const Descriptor&)> walk = [&](const Descriptor& d) {
      AddRules(d, "", schema);
      for (int i = 0; i < d.field_count(); ++i) {
        AddRules(d.field(i)->options().GetExtension(buf::validate::field), "", schema);
      }
      for (int i = 0; i < d.nested_type_count(); ++i) walk(*d.nested_type(i));
    };
    for (int i = 0; i < file->message_type_count(); ++i) walk(*file->message_type(i));
  }
  ASSERT_GT(schema.size(), 20u);

  std::set<std::string> holds, breaks;
  const Validator validator;
  for (const auto* rows : {&kCommonRows, &kComputeRows, &kIamRows, &kExampleRows, &kAiDuzezoRows,
                           &kAiEndpointAndJobRows, &kVpcRows, &kDnsRows, &kManagedRows}) {
    for (const Row& row : *rows) {
      const auto* type =
          google::protobuf::DescriptorPool::generated_pool()->FindMessageTypeByName(row.type);
      if (!type) continue;
      if (!row.broken_at) {
        std::set<const Descriptor*> seen;
        Reachable(*type, row.rule_id, seen, holds);
        continue;
      }
      std::unique_ptr<Message> message(
          google::protobuf::MessageFactory::generated_factory()->GetPrototype(type)->New());
      if (!google::protobuf::TextFormat::ParseFromString(row.text, message.get())) continue;
      const quorix::Status status = validator.Validate(*message);
      if (status) continue;
      const ValidationError* error = status.error().As<ValidationError>();
      if (!error) continue;
      for (const Violation& v : error->violations) {
        if (v.rule_id != row.rule_id || v.field_path != *row.broken_at) continue;
        const std::set<std::string> found = AtPath(*type, v.field_path, v.rule_id);
        breaks.insert(found.begin(), found.end());
      }
    }
  }
  std::set<std::string> drifted;
  for (const auto* rows : {&kDnsExpressionRows, &kManagedKubernetesExpressionRows,
                           &kDatabasesExpressionRows, &kMaintenanceExpressionRows}) {
    for (const ExpressionRow& row : *rows) {
      (row.holds ? holds : breaks).insert(row.expression);
      if (!schema.contains(row.expression)) drifted.insert(row.expression);
    }
  }

  for (const std::string& expression : schema) {
    EXPECT_TRUE(holds.contains(expression)) << "no row where this holds: " << expression;
    EXPECT_TRUE(breaks.contains(expression)) << "no row where this breaks: " << expression;
  }
  EXPECT_THAT(drifted, IsEmpty()) << "rows try expressions the schema does not hold";
}

}  // namespace
}  // namespace vosdk::validate
