// The compute schema as the registry holds it after start-up: quorix.compute.v1, the
// content-free quorix.compute.v2 files and the example compute API. The figures are the
// schema's own; a mismatch means a file, message, option or rule was lost or mistyped.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "buf/validate/validate.pb.h"
#include "quorix/annotations.pb.h"
#include "vosdk/proto/census/census.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto {
namespace {

namespace pb = google::protobuf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

const pb::DescriptorPool& Pool() { return vosdk::proto::schema_testing::Pool(); }

// Every message of the given files, nested ones included, map entries left out.
void CollectMessages(const pb::Descriptor& message, std::vector<const pb::Descriptor*>& out) {
  if (message.options().map_entry()) return;
  out.push_back(&message);
  for (int i = 0; i < message.nested_type_count(); ++i) {
    CollectMessages(*message.nested_type(i), out);
  }
}

std::vector<const pb::Descriptor*> MessagesOfPackage(std::string_view package) {
  std::vector<const pb::Descriptor*> out;
  for (const std::string& path : FilesOfPackage(package)) {
    const pb::FileDescriptor* file = Pool().FindFileByName(path);
    for (int i = 0; i < file->message_type_count(); ++i)
      CollectMessages(*file->message_type(i), out);
  }
  return out;
}

std::vector<std::string> FieldBehaviors(const pb::FieldDescriptor& field) {
  std::vector<std::string> out;
  const pb::FieldOptions& options = field.options();
  for (int i = 0; i < options.ExtensionSize(quorix::field_behavior); ++i) {
    out.push_back(quorix::FieldBehavior_Name(options.GetExtension(quorix::field_behavior, i)));
  }
  return out;
}

std::vector<std::string> List(const pb::RepeatedPtrField<std::string>& values) {
  return {values.begin(), values.end()};
}

std::vector<int> DeclaredNumbers(const pb::Descriptor& message) {
  std::vector<int> out;
  for (int i = 0; i < message.field_count(); ++i) out.push_back(message.field(i)->number());
  return out;
}

struct CensusCase {
  std::string name;  // a package or a file path
  Census expected;
};

void PrintTo(const CensusCase& c, std::ostream* out) { *out << c.name; }

class ComputePackageCensusTest : public ::testing::TestWithParam<CensusCase> {};

TEST_P(ComputePackageCensusTest, MatchesSchema) {
  EXPECT_EQ(CensusOfPackage(GetParam().name), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Compute, ComputePackageCensusTest,
                         ::testing::Values(CensusCase{"quorix.compute.v1",
                                                      {.files = 27,
                                                       .content_free_files = 6,
                                                       .messages = 126,
                                                       .map_entries = 4,
                                                       .enums = 17,
                                                       .services = 10,
                                                       .methods = 59}},
                                           CensusCase{"quorix.compute.v2",
                                                      {.files = 2, .content_free_files = 2}},
                                           CensusCase{"quorix.example.compute.v1alpha1",
                                                      {.files = 10,
                                                       .content_free_files = 4,
                                                       .messages = 33,
                                                       .map_entries = 5,
                                                       .enums = 4,
                                                       .services = 4,
                                                       .methods = 17}}));

class ComputeFileCensusTest : public ::testing::TestWithParam<CensusCase> {};

TEST_P(ComputeFileCensusTest, MatchesSchema) {
  EXPECT_EQ(CensusOfFiles({GetParam().name}), GetParam().expected);
}

constexpr Census kContentFree{.files = 1, .content_free_files = 1};

INSTANTIATE_TEST_SUITE_P(
    ComputeV1, ComputeFileCensusTest,
    ::testing::Values(
        CensusCase{"quorix/compute/v1/disk.proto", {.files = 1, .messages = 6, .enums = 4}},
        CensusCase{"quorix/compute/v1/disk_service.proto",
                   {.files = 1, .messages = 6, .services = 1, .methods = 7}},
        CensusCase{"quorix/compute/v1/disk_snapshot.proto",
                   {.files = 1, .messages = 4, .enums = 2}},
        CensusCase{"quorix/compute/v1/disk_snapshot_service.proto",
                   {.files = 1, .messages = 8, .services = 1, .methods = 7}},
        CensusCase{"quorix/compute/v1/filesystem.proto", {.files = 1, .messages = 3, .enums = 2}},
        CensusCase{"quorix/compute/v1/filesystem_service.proto",
                   {.files = 1, .messages = 6, .services = 1, .methods = 7}},
        CensusCase{"quorix/compute/v1/gpu_cluster.proto", {.files = 1, .messages = 5}},
        CensusCase{"quorix/compute/v1/gpu_cluster_service.proto",
                   {.files = 1, .messages = 6, .services = 1, .methods = 7}},
        CensusCase{"quorix/compute/v1/ib_fabric.proto", kContentFree},
        CensusCase{"quorix/compute/v1/ib_fabric_service.proto", kContentFree},
        CensusCase{"quorix/compute/v1/ib_partition.proto", kContentFree},
        CensusCase{"quorix/compute/v1/ib_partition_service.proto", kContentFree},
        CensusCase{"quorix/compute/v1/image.proto",
                   {.files = 1, .messages = 6, .map_entries = 1, .enums = 2}},
        CensusCase{"quorix/compute/v1/image_service.proto",
                   {.files = 1, .messages = 8, .services = 1, .methods = 9}},
        CensusCase{"quorix/compute/v1/instance.proto",
                   {.files = 1, .messages = 19, .map_entries = 1, .enums = 6}},
        CensusCase{"quorix/compute/v1/instance_service.proto",
                   {.files = 1, .messages = 12, .map_entries = 1, .services = 1, .methods = 11}},
        CensusCase{"quorix/compute/v1/maintenance_event.proto", {.files = 1, .messages = 3}},
        CensusCase{"quorix/compute/v1/maintenance_service.proto",
                   {.files = 1, .messages = 3, .services = 1, .methods = 2}},
        CensusCase{"quorix/compute/v1/network_interface.proto", {.files = 1, .messages = 10}},
        CensusCase{"quorix/compute/v1/node_service.proto",
                   {.files = 1, .messages = 3, .services = 1, .methods = 1}},
        CensusCase{"quorix/compute/v1/nvlinstancegroup.proto",
                   {.files = 1, .messages = 4, .map_entries = 1, .enums = 1}},
        CensusCase{"quorix/compute/v1/nvlinstancegroup_service.proto",
                   {.files = 1, .messages = 6, .services = 1, .methods = 6}},
        CensusCase{"quorix/compute/v1/operation_service.proto", {.files = 1, .messages = 1}},
        CensusCase{"quorix/compute/v1/platform.proto", {.files = 1, .messages = 5}},
        CensusCase{"quorix/compute/v1/platform_service.proto",
                   {.files = 1, .messages = 2, .services = 1, .methods = 2}},
        CensusCase{"quorix/compute/v1/reservation.proto", kContentFree},
        CensusCase{"quorix/compute/v1/reservation_service.proto", kContentFree},
        CensusCase{"quorix/compute/v2/maintenance_event.proto", kContentFree},
        CensusCase{"quorix/compute/v2/maintenance_service.proto", kContentFree}));

INSTANTIATE_TEST_SUITE_P(
    Example, ComputeFileCensusTest,
    ::testing::Values(
        CensusCase{"quorix/example/compute/v1alpha1/testing.proto",
                   {.files = 1, .messages = 15, .map_entries = 4, .enums = 2}},
        CensusCase{"quorix/example/compute/v1alpha1/instance.proto",
                   {.files = 1, .messages = 4, .map_entries = 1, .enums = 1}},
        CensusCase{"quorix/example/compute/v1alpha1/instance_service.proto",
                   {.files = 1, .messages = 12, .enums = 1, .services = 1, .methods = 13}},
        CensusCase{"quorix/example/compute/v1alpha1/reflections_service.proto",
                   {.files = 1, .messages = 2, .services = 1, .methods = 1}},
        CensusCase{"quorix/example/compute/v1alpha1/cli_disabled_service.proto",
                   {.files = 1, .services = 1, .methods = 1}},
        CensusCase{"quorix/example/compute/v1alpha1/deprecated_service.proto",
                   {.files = 1, .services = 1, .methods = 2}},
        CensusCase{"quorix/example/compute/v1alpha1/pysdk_renaming_service.proto", kContentFree},
        CensusCase{"quorix/example/compute/v1alpha1/reflections_gateway_only_service.proto",
                   kContentFree},
        CensusCase{"quorix/example/compute/v1alpha1/transfer.proto", kContentFree},
        CensusCase{"quorix/example/compute/v1alpha1/transfer_service.proto", kContentFree}));

// A file that declares nothing still resolves by path, with its package and no imports.
TEST(ComputeSchemaTest, ContentFreeFilesResolveByPath) {
  for (const char* path :
       {"quorix/compute/v1/ib_partition.proto", "quorix/compute/v1/reservation.proto",
        "quorix/compute/v1/reservation_service.proto", "quorix/compute/v2/maintenance_event.proto",
        "quorix/example/compute/v1alpha1/transfer.proto"}) {
    SCOPED_TRACE(path);
    const pb::FileDescriptor* file = Pool().FindFileByName(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->dependency_count(), 0);
    EXPECT_EQ(file->message_type_count() + file->enum_type_count() + file->service_count(), 0);
    EXPECT_FALSE(file->options().deprecated());
  }
  EXPECT_EQ(Pool().FindFileByName("quorix/compute/v1/ib_partition.proto")->package(),
            "quorix.compute.v1");
  EXPECT_EQ(Pool().FindFileByName("quorix/compute/v2/maintenance_service.proto")->package(),
            "quorix.compute.v2");
}

struct ServiceCase {
  std::string service;
  std::string label;
  std::vector<std::string> methods;  // in schema order
};

void PrintTo(const ServiceCase& c, std::ostream* out) { *out << c.service; }

class ComputeServiceTest : public ::testing::TestWithParam<ServiceCase> {};

TEST_P(ComputeServiceTest, LabelAndMethodsInOrder) {
  const pb::ServiceDescriptor* service = Pool().FindServiceByName(GetParam().service);
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(service->options().GetExtension(quorix::api_service_name), GetParam().label);
  std::vector<std::string> methods;
  for (int i = 0; i < service->method_count(); ++i) {
    EXPECT_FALSE(service->method(i)->client_streaming() || service->method(i)->server_streaming());
    methods.push_back(service->method(i)->name());
  }
  EXPECT_THAT(methods, ElementsAreArray(GetParam().methods));
}

INSTANTIATE_TEST_SUITE_P(
    Compute, ComputeServiceTest,
    ::testing::Values(
        ServiceCase{
            "quorix.compute.v1.DiskService",
            "compute",
            {"Get", "GetByName", "List", "Create", "Update", "Delete", "ListOperationsByParent"}},
        ServiceCase{"quorix.compute.v1.DiskSnapshotService",
                    "compute",
                    {"Get", "GetByName", "List", "ListByDisk", "Create", "Update", "Delete"}},
        ServiceCase{
            "quorix.compute.v1.FilesystemService",
            "compute",
            {"Get", "GetByName", "List", "Create", "Update", "Delete", "ListOperationsByParent"}},
        ServiceCase{
            "quorix.compute.v1.GpuClusterService",
            "compute",
            {"Get", "GetByName", "List", "Create", "Update", "Delete", "ListOperationsByParent"}},
        ServiceCase{"quorix.compute.v1.ImageService",
                    "compute",
                    {"Get", "GetByName", "GetLatestByFamily", "List", "Create", "Update", "Delete",
                     "ListOperationsByParent", "ListPublic"}},
        ServiceCase{"quorix.compute.v1.InstanceService",
                    "compute",
                    {"Get", "GetByName", "BatchGet", "List", "ListInstancesByNVLInstanceGroup",
                     "Create", "Update", "Delete", "Start", "Stop", "ListOperationsByParent"}},
        ServiceCase{
            "quorix.compute.v1.MaintenanceService", "compute", {"GetByInstance", "ListActive"}},
        ServiceCase{"quorix.compute.v1.NodeService", "compute", {"SetUnhealthy"}},
        ServiceCase{"quorix.compute.v1.NVLInstanceGroupService",
                    "compute",
                    {"Create", "Get", "GetByName", "List", "Update", "Delete"}},
        ServiceCase{"quorix.compute.v1.PlatformService", "compute", {"GetByName", "List"}}));

INSTANTIATE_TEST_SUITE_P(
    Example, ComputeServiceTest,
    ::testing::Values(
        ServiceCase{"quorix.example.compute.v1alpha1.InstanceService",
                    "example",
                    {"Get", "List", "ListAggregated", "GetByName", "GetByInstanceName", "GetSecret",
                     "Create", "Update", "Delete", "ListInstanceIDs", "Start", "GetDeprecated",
                     "NotInCLI"}},
        ServiceCase{"quorix.example.compute.v1alpha1.CLIDisabledService", "example", {"Get"}},
        ServiceCase{"quorix.example.compute.v1alpha1.DeprecatedService",
                    "example",
                    {"Get", "GetDeprecated"}},
        ServiceCase{"quorix.example.compute.v1alpha1.ReflectionsService", "example", {"Public"}}));

// The typed clients rely on the request and response types of the shared methods.
TEST(ComputeSchemaTest, SharedRequestsOfByNameAndOperationListing) {
  int by_name = 0;
  int by_parent = 0;
  for (const std::string& path : FilesOfPackage("quorix.compute.v1")) {
    const pb::FileDescriptor* file = Pool().FindFileByName(path);
    for (int s = 0; s < file->service_count(); ++s) {
      for (int m = 0; m < file->service(s)->method_count(); ++m) {
        const pb::MethodDescriptor* method = file->service(s)->method(m);
        SCOPED_TRACE(method->full_name());
        const pb::MethodOptions& options = method->options();
        if (method->name() == "GetByName") {
          ++by_name;
          EXPECT_EQ(method->input_type()->full_name(), "quorix.common.v1.GetByNameRequest");
        }
        if (method->name() != "ListOperationsByParent") {
          EXPECT_EQ(options.ExtensionSize(quorix::request_fields), 0);
          continue;
        }
        ++by_parent;
        EXPECT_EQ(method->input_type()->full_name(),
                  "quorix.compute.v1.ListOperationsByParentRequest");
        EXPECT_EQ(method->output_type()->full_name(), "quorix.common.v1.ListOperationsResponse");
        ASSERT_EQ(options.ExtensionSize(quorix::request_fields), 1);
        const quorix::SubfieldSettings& settings = options.GetExtension(quorix::request_fields, 0);
        EXPECT_EQ(settings.field_path(), "parent_id");
        EXPECT_THAT(List(settings.vrid().resource()), ElementsAre("*"));
        EXPECT_FALSE(settings.has_is_required());
      }
    }
  }
  EXPECT_EQ(by_name, 8);
  EXPECT_EQ(by_parent, 5);
}

struct ResourceCase {
  std::string message;
  std::string id_type;
  std::vector<std::string> parent_types;
};

void PrintTo(const ResourceCase& c, std::ostream* out) { *out << c.message; }

class ResourceIdTest : public ::testing::TestWithParam<ResourceCase> {};

// A resource names its parent's kinds in `vrid` and its own kind in `subfield_settings`
// of its metadata field; the typed clients fill parent IDs from these.
TEST_P(ResourceIdTest, MetadataNamesParentAndOwnKinds) {
  const pb::Descriptor* message = Pool().FindMessageTypeByName(GetParam().message);
  ASSERT_NE(message, nullptr);
  const pb::FieldDescriptor* metadata = message->FindFieldByName("metadata");
  ASSERT_NE(metadata, nullptr);
  EXPECT_EQ(metadata->number(), 1);
  EXPECT_EQ(metadata->message_type()->full_name(), "quorix.common.v1.ResourceMetadata");
  const pb::FieldOptions& options = metadata->options();
  EXPECT_THAT(List(options.GetExtension(quorix::vrid).parent_resource()),
              ElementsAreArray(GetParam().parent_types));
  EXPECT_THAT(List(options.GetExtension(quorix::vrid).resource()), IsEmpty());
  ASSERT_EQ(options.ExtensionSize(quorix::subfield_settings), 1);
  const quorix::SubfieldSettings& id = options.GetExtension(quorix::subfield_settings, 0);
  EXPECT_EQ(id.field_path(), "id");
  EXPECT_THAT(List(id.vrid().resource()), ElementsAre(GetParam().id_type));
}

INSTANTIATE_TEST_SUITE_P(
    Compute, ResourceIdTest,
    ::testing::Values(
        ResourceCase{"quorix.compute.v1.Disk", "computedisk", {"project"}},
        ResourceCase{
            "quorix.compute.v1.DiskSnapshot", "computedisksnapshot", {"tenant", "project"}},
        ResourceCase{"quorix.compute.v1.Filesystem", "computefilesystem", {"project"}},
        ResourceCase{"quorix.compute.v1.GpuCluster", "computegpucluster", {"project"}},
        ResourceCase{"quorix.compute.v1.Image", "computeimage", {"project"}},
        ResourceCase{"quorix.compute.v1.Instance", "computeinstance", {"project"}},
        ResourceCase{"quorix.compute.v1.NVLInstanceGroup", "computenvlinstancegroup", {"project"}},
        ResourceCase{"quorix.compute.v1.Platform", "computeplatform", {"project"}}));

// What holds for the whole compute package: options only where the schema puts them.
TEST(ComputeSchemaTest, PackageWideRules) {
  std::vector<std::string> sensitive;
  std::vector<std::string> deprecated;
  for (const pb::Descriptor* message : MessagesOfPackage("quorix.compute.v1")) {
    SCOPED_TRACE(message->full_name());
    EXPECT_EQ(message->options().ByteSizeLong(), 0u);
    for (int i = 0; i < message->enum_type_count(); ++i) {
      const pb::EnumDescriptor* e = message->enum_type(i);
      EXPECT_EQ(e->options().ByteSizeLong(), 0u);
      for (int v = 0; v < e->value_count(); ++v) {
        EXPECT_EQ(e->value(v)->options().ByteSizeLong(), 0u) << e->value(v)->full_name();
      }
    }
    for (int i = 0; i < message->real_oneof_decl_count(); ++i) {
      pb::OneofOptions options = message->oneof_decl(i)->options();
      options.ClearExtension(buf::validate::oneof);
      EXPECT_EQ(options.ByteSizeLong(), 0u) << message->oneof_decl(i)->name();
    }
    for (int i = 0; i < message->field_count(); ++i) {
      const pb::FieldDescriptor* field = message->field(i);
      EXPECT_FALSE(field->has_optional_keyword()) << field->name();
      EXPECT_FALSE(field->has_json_name()) << field->name();
      EXPECT_FALSE(field->options().GetExtension(quorix::credentials)) << field->name();
      if (field->options().GetExtension(quorix::sensitive)) sensitive.push_back(field->full_name());
      const bool has_details = field->options().HasExtension(quorix::field_deprecation_details);
      EXPECT_EQ(field->options().deprecated(), has_details) << field->name();
      if (has_details) deprecated.push_back(field->full_name());
    }
  }
  EXPECT_THAT(sensitive, ElementsAre("quorix.compute.v1.InstanceSpec.cloud_init_user_data"));
  EXPECT_EQ(deprecated.size(), 7u);
  for (const std::string& path : FilesOfPackage("quorix.compute.v1")) {
    const pb::FileDescriptor* file = Pool().FindFileByName(path);
    schema_testing::ExpectSchemaFileOptions(*file);
    for (int i = 0; i < file->enum_type_count(); ++i) {
      EXPECT_EQ(file->enum_type(i)->options().ByteSizeLong(), 0u) << file->enum_type(i)->name();
    }
  }
}

struct DeprecationCase {
  std::string field;
  std::string effective_at;
  std::string description;
};

void PrintTo(const DeprecationCase& c, std::ostream* out) { *out << c.field; }

class FieldDeprecationTest : public ::testing::TestWithParam<DeprecationCase> {};

TEST_P(FieldDeprecationTest, CarriesFlagAndDetails) {
  const pb::FieldDescriptor* field = Pool().FindFieldByName(GetParam().field);
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->options().deprecated());
  const quorix::DeprecationDetails& details =
      field->options().GetExtension(quorix::field_deprecation_details);
  EXPECT_EQ(details.effective_at(), GetParam().effective_at);
  EXPECT_EQ(details.description(), GetParam().description);
  EXPECT_EQ(details.description_cli(), "");
}

constexpr char kFilterNotImplemented[] =
    "it is not implemented, filtering could be done on client side";

INSTANTIATE_TEST_SUITE_P(
    Compute, FieldDeprecationTest,
    ::testing::Values(
        DeprecationCase{"quorix.compute.v1.ListDisksRequest.filter", "2025-06-16",
                        kFilterNotImplemented},
        DeprecationCase{"quorix.compute.v1.ListFilesystemsRequest.filter", "2025-06-16",
                        kFilterNotImplemented},
        DeprecationCase{"quorix.compute.v1.ListGpuClustersRequest.filter", "2025-06-16",
                        kFilterNotImplemented},
        DeprecationCase{"quorix.compute.v1.ListImagesRequest.filter", "2025-06-16",
                        kFilterNotImplemented},
        DeprecationCase{"quorix.compute.v1.PreemptibleSpec.priority", "2026-05-11",
                        "it is deprecated and doesn't affect preemption behavior anymore."},
        DeprecationCase{"quorix.compute.v1.PlatformSpec.gpu_memory_gibibytes", "2026-02-10",
                        "Use field 'gpu_memory_gigabytes' instead"},
        DeprecationCase{"quorix.compute.v1.PresetResources.gpu_memory_gibibytes", "2026-01-10",
                        "Use field 'platform.spec.gpu_memory_gibibytes' instead"}));

INSTANTIATE_TEST_SUITE_P(
    Example, FieldDeprecationTest,
    ::testing::Values(DeprecationCase{"quorix.example.compute.v1alpha1.TestDeprecated.b",
                                      "2035-08-02", "field deprecation message"},
                      DeprecationCase{"quorix.example.compute.v1alpha1.TestDeprecated.message",
                                      "2035-08-01", "message field deprecation message"},
                      DeprecationCase{"quorix.example.compute.v1alpha1.TestDeprecated.only_details",
                                      "2035-08-01", "deprecation message"}));

struct OrderCase {
  std::string message;
  std::vector<int> numbers;  // in declaration order
  std::vector<int> reserved;
};

void PrintTo(const OrderCase& c, std::ostream* out) { *out << c.message; }

class ComputeDeclarationOrderTest : public ::testing::TestWithParam<OrderCase> {};

// Printing follows declaration order, which these messages keep apart from number order;
// reserved numbers are only those the schema reserves.
TEST_P(ComputeDeclarationOrderTest, KeepsSchemaOrderAndReservations) {
  const pb::Descriptor* message = Pool().FindMessageTypeByName(GetParam().message);
  ASSERT_NE(message, nullptr);
  EXPECT_THAT(DeclaredNumbers(*message), ElementsAreArray(GetParam().numbers));
  std::vector<int> reserved;
  for (int i = 0; i < message->reserved_range_count(); ++i) {
    for (int n = message->reserved_range(i)->start; n < message->reserved_range(i)->end; ++n) {
      reserved.push_back(n);
    }
  }
  EXPECT_THAT(reserved, ElementsAreArray(GetParam().reserved));
  EXPECT_EQ(message->reserved_name_count(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Compute, ComputeDeclarationOrderTest,
    ::testing::Values(
        OrderCase{"quorix.compute.v1.DiskSpec", {1, 2, 3, 4, 5, 6, 8, 10, 13, 11, 12}, {7, 9}},
        OrderCase{"quorix.compute.v1.DiskStatus", {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12}, {}},
        OrderCase{"quorix.compute.v1.AttachedDiskSpec", {1, 2, 4, 3}, {}},
        OrderCase{"quorix.compute.v1.InstanceSpec",
                  {1, 2, 3, 4, 5, 6, 7, 8, 13, 15, 19, 20, 21, 23, 24, 25, 26, 27},
                  {}},
        OrderCase{"quorix.compute.v1.InstanceStatus", {1, 2, 5, 7, 10, 12, 13}, {6}},
        OrderCase{"quorix.compute.v1.ImageSpec", {1, 2, 3, 4, 11, 12, 6, 7, 8, 9, 13}, {}},
        OrderCase{"quorix.compute.v1.NVLInstanceGroupStatus", {1, 3}, {2}},
        OrderCase{"quorix.compute.v1.ListPlatformsRequest", {1, 2, 3}, {}},
        OrderCase{"quorix.compute.v1.ListMaintenanceEventsRequest", {1, 3, 4}, {}},
        OrderCase{"quorix.compute.v1.NetworkInterfaceStatus", {1, 2, 3, 4, 6, 7, 9, 10}, {}}));

INSTANTIATE_TEST_SUITE_P(
    Example, ComputeDeclarationOrderTest,
    ::testing::Values(
        OrderCase{"quorix.example.compute.v1alpha1.GetInstanceRequest", {1, 101, 5}, {}},
        OrderCase{"quorix.example.compute.v1alpha1.InstanceSpec",
                  {1, 2, 7, 8, 11, 9, 10, 12, 13, 14, 15, 18, 19, 20},
                  {}},
        OrderCase{
            "quorix.example.compute.v1alpha1.TestingSpec",
            {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 13, 14, 15, 16, 17, 23, 18, 19, 20, 21, 22,
             24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 42, 43, 44, 45},
            {}}));

// The rules that a validator and the reset-mask code read off the compute messages.
TEST(ComputeSchemaTest, FieldRulesAndBehaviours) {
  const pb::Descriptor* spec = Pool().FindMessageTypeByName("quorix.compute.v1.InstanceSpec");
  ASSERT_NE(spec, nullptr);
  const buf::validate::FieldRules& hostname =
      spec->FindFieldByName("hostname")->options().GetExtension(buf::validate::field);
  ASSERT_EQ(hostname.cel_size(), 1);
  EXPECT_EQ(hostname.cel(0).id(), "hostname.valid");
  EXPECT_EQ(hostname.cel(0).message(), "value must be a valid hostname");
  EXPECT_EQ(hostname.cel(0).expression(),
            "this == '' || this.matches('^[a-z0-9][a-z0-9-]{0,61}[a-z0-9]$')");
  const buf::validate::FieldRules& interfaces =
      spec->FindFieldByName("network_interfaces")->options().GetExtension(buf::validate::field);
  EXPECT_TRUE(interfaces.required());
  EXPECT_EQ(interfaces.repeated().max_items(), 8u);
  EXPECT_EQ(spec->FindFieldByName("cloud_init_user_data")
                ->options()
                .GetExtension(buf::validate::field)
                .string()
                .max_len(),
            32768u);

  const pb::Descriptor* nic =
      Pool().FindMessageTypeByName("quorix.compute.v1.NetworkInterfaceSpec");
  ASSERT_NE(nic, nullptr);
  EXPECT_THAT(FieldBehaviors(*nic->FindFieldByName("ip_address")),
              ElementsAre("MEANINGFUL_EMPTY_VALUE", "IMMUTABLE"));
  const buf::validate::StringRules& name =
      nic->FindFieldByName("name")->options().GetExtension(buf::validate::field).string();
  EXPECT_EQ(name.min_len(), 1u);
  EXPECT_EQ(name.max_len(), 60u);
  EXPECT_EQ(name.pattern(), "^[0-9a-z][0-9a-z-]*$");

  const pb::Descriptor* group =
      Pool().FindMessageTypeByName("quorix.compute.v1.NVLInstanceGroupSpec");
  ASSERT_NE(group, nullptr);
  const buf::validate::FieldRules& size =
      group->FindFieldByName("size")->options().GetExtension(buf::validate::field);
  EXPECT_TRUE(size.required());
  EXPECT_EQ(size.int64().gt(), 0);

  const pb::Descriptor* status = Pool().FindMessageTypeByName("quorix.compute.v1.InstanceStatus");
  ASSERT_NE(status, nullptr);
  EXPECT_THAT(List(status->FindFieldByName("reservation_id")
                       ->options()
                       .GetExtension(quorix::vrid)
                       .resource()),
              ElementsAre("capacityblock", "capacityblockgroup"));

  const pb::Descriptor* by_parent =
      Pool().FindMessageTypeByName("quorix.compute.v1.ListOperationsByParentRequest");
  ASSERT_NE(by_parent, nullptr);
  const pb::FieldOptions& parent = by_parent->FindFieldByName("parent_id")->options();
  EXPECT_TRUE(parent.GetExtension(buf::validate::field).required());
  EXPECT_THAT(List(parent.GetExtension(quorix::vrid).resource()), ElementsAre("*"));
}

// Oneofs that must hold exactly one member, and those that may stay unset.
TEST(ComputeSchemaTest, RequiredOneofs) {
  std::vector<std::string> required;
  std::vector<std::string> optional;
  for (const pb::Descriptor* message : MessagesOfPackage("quorix.compute.v1")) {
    for (int i = 0; i < message->real_oneof_decl_count(); ++i) {
      const pb::OneofDescriptor* oneof = message->oneof_decl(i);
      (oneof->options().GetExtension(buf::validate::oneof).required() ? required : optional)
          .push_back(oneof->full_name());
    }
  }
  EXPECT_THAT(required,
              ::testing::UnorderedElementsAre(
                  "quorix.compute.v1.DiskSpec.size", "quorix.compute.v1.FilesystemSpec.size",
                  "quorix.compute.v1.ImageSpec.source", "quorix.compute.v1.ResourcesSpec.size",
                  "quorix.compute.v1.AttachedDiskSpec.type",
                  "quorix.compute.v1.AttachedFilesystemSpec.type",
                  "quorix.compute.v1.LocalDisksSpec.request"));
  EXPECT_THAT(optional, ::testing::UnorderedElementsAre(
                            "quorix.compute.v1.DiskSpec.source",
                            "quorix.compute.v1.InstanceSpec.pricing_model",
                            "quorix.compute.v1.InstanceStatus.gpu_cluster_topology",
                            "quorix.compute.v1.PublicIPAddress.allocation",
                            "quorix.compute.v1.GpuClusterStatus.topology",
                            "quorix.compute.v1.BatchGetResponse.BatchGetResult.result"));
}

// Enums whose zero value is a real choice, and values that differ between lookalikes.
TEST(ComputeSchemaTest, EnumNumbering) {
  auto name_of = [](std::string_view e, int number) -> std::string {
    const pb::EnumDescriptor* d = Pool().FindEnumTypeByName(std::string(e));
    if (d == nullptr) return "<no enum>";
    const pb::EnumValueDescriptor* v = d->FindValueByNumber(number);
    return v == nullptr ? "<none>" : v->name();
  };
  EXPECT_EQ(name_of("quorix.compute.v1.InstanceRecoveryPolicy", 0), "RECOVER");
  EXPECT_EQ(name_of("quorix.compute.v1.ReservationPolicy.Policy", 0), "AUTO");
  EXPECT_EQ(name_of("quorix.compute.v1.DiskSnapshotStatus.CPUArchitecture", 0), "UNDEFINED");
  EXPECT_EQ(name_of("quorix.compute.v1.DiskSnapshotStatus.State", 3), "DELETING");
  EXPECT_EQ(name_of("quorix.compute.v1.DiskStatus.State", 3), "UPDATING");
  EXPECT_EQ(name_of("quorix.compute.v1.DiskStatus.State", 6), "BROKEN");
  EXPECT_EQ(name_of("quorix.compute.v1.FilesystemStatus.State", 6), "<none>");
  EXPECT_EQ(name_of("quorix.compute.v1.InstanceStatus.InstanceState", 8), "ERROR");
  EXPECT_EQ(name_of("quorix.compute.v1.InstanceStatus.InstanceState", 42), "<none>");
  EXPECT_EQ(name_of("quorix.compute.v1.FilesystemSpec.FilesystemType", 4), "VAST");
  EXPECT_EQ(name_of("quorix.compute.v1.DiskSpec.DiskType", 4), "NETWORK_SSD_IO_M3");
  EXPECT_EQ(name_of("quorix.example.compute.v1alpha1.InstanceStatus.State", 11), "<none>");
}

// The example API exercises the annotations that no compute file uses.
TEST(ExampleComputeSchemaTest, AnnotationsOfTheFixture) {
  const pb::Descriptor* instance =
      Pool().FindMessageTypeByName("quorix.example.compute.v1alpha1.Instance");
  ASSERT_NE(instance, nullptr);
  ASSERT_EQ(instance->options().ExtensionSize(quorix::resource_behavior), 1);
  EXPECT_EQ(instance->options().GetExtension(quorix::resource_behavior, 0), quorix::MOVABLE);
  EXPECT_THAT(List(instance->FindFieldByName("metadata")
                       ->options()
                       .GetExtension(quorix::vrid)
                       .parent_resource()),
              ElementsAre("testresource"));

  const pb::Descriptor* testing =
      Pool().FindMessageTypeByName("quorix.example.compute.v1alpha1.TestingSpec");
  ASSERT_NE(testing, nullptr);
  const pb::FieldOptions& contextual = testing->FindFieldByName("contextual_settings")->options();
  ASSERT_EQ(contextual.ExtensionSize(quorix::subfield_settings), 2);
  const quorix::SubfieldSettings& first = contextual.GetExtension(quorix::subfield_settings, 0);
  EXPECT_EQ(first.field_path(), "required_name");
  EXPECT_TRUE(first.has_is_required() && first.is_required());
  EXPECT_FALSE(first.has_vrid());
  const quorix::SubfieldSettings& second = contextual.GetExtension(quorix::subfield_settings, 1);
  EXPECT_EQ(second.field_path(), "platform_id");
  EXPECT_FALSE(second.has_is_required());
  EXPECT_THAT(List(second.vrid().resource()), ElementsAre("platform"));
  EXPECT_EQ(testing->real_oneof_decl_count(), 2);
  EXPECT_EQ(testing->oneof_decl_count(), 5);  // three proto3 optionals

  const pb::Descriptor* optionals =
      Pool().FindMessageTypeByName("quorix.example.compute.v1alpha1.TestScalarOptionals");
  ASSERT_NE(optionals, nullptr);
  for (int i = 0; i < optionals->field_count(); ++i) {
    EXPECT_TRUE(optionals->field(i)->has_optional_keyword()) << optionals->field(i)->name();
  }

  // PUBLIC_OUTPUT_ONLY is carried by exactly three fields; credentials by none.
  std::vector<std::string> public_output_only;
  for (const pb::Descriptor* message : MessagesOfPackage("quorix.example.compute.v1alpha1")) {
    for (int i = 0; i < message->field_count(); ++i) {
      const pb::FieldDescriptor* field = message->field(i);
      EXPECT_FALSE(field->options().GetExtension(quorix::credentials)) << field->full_name();
      for (const std::string& b : FieldBehaviors(*field)) {
        if (b == "PUBLIC_OUTPUT_ONLY") public_output_only.push_back(field->full_name());
      }
    }
  }
  EXPECT_THAT(
      public_output_only,
      ElementsAre("quorix.example.compute.v1alpha1.Recursive.public_output_only",
                  "quorix.example.compute.v1alpha1.PublicOutputOnlyFields.public_output_only",
                  "quorix.example.compute.v1alpha1.TestingSpec.public_output_only"));

  const pb::FieldDescriptor* gt = Pool().FindFieldByName(
      "quorix.example.compute.v1alpha1.TestTFValidators.test_protovalidate_main");
  ASSERT_NE(gt, nullptr);
  EXPECT_EQ(gt->options().GetExtension(buf::validate::field).int64().gt(), 1);
}

TEST(ExampleComputeSchemaTest, DeprecationsOfServicesMethodsAndEnumValues) {
  const pb::ServiceDescriptor* deprecated =
      Pool().FindServiceByName("quorix.example.compute.v1alpha1.DeprecatedService");
  ASSERT_NE(deprecated, nullptr);
  EXPECT_TRUE(deprecated->options().deprecated());
  EXPECT_EQ(deprecated->options().GetExtension(quorix::service_deprecation_details).description(),
            "service deprecation description.");
  EXPECT_EQ(deprecated->options().GetExtension(quorix::service_deprecation_details).effective_at(),
            "2024-01-01");
  EXPECT_FALSE(deprecated->FindMethodByName("Get")->options().deprecated());

  struct MethodCase {
    std::string method;
    std::string effective_at;
  };
  for (const MethodCase& c :
       {MethodCase{"quorix.example.compute.v1alpha1.InstanceService.List", "2035-05-21"},
        MethodCase{"quorix.example.compute.v1alpha1.InstanceService.GetDeprecated", "2024-01-01"},
        MethodCase{"quorix.example.compute.v1alpha1.DeprecatedService.GetDeprecated",
                   "2024-01-01"}}) {
    SCOPED_TRACE(c.method);
    const pb::MethodDescriptor* method = Pool().FindMethodByName(c.method);
    ASSERT_NE(method, nullptr);
    EXPECT_TRUE(method->options().deprecated());
    const quorix::DeprecationDetails& details =
        method->options().GetExtension(quorix::method_deprecation_details);
    EXPECT_EQ(details.effective_at(), c.effective_at);
    EXPECT_EQ(details.description(), "method deprecation description.");
  }
  EXPECT_FALSE(Pool()
                   .FindMethodByName("quorix.example.compute.v1alpha1.InstanceService.NotInCLI")
                   ->options()
                   .deprecated());

  const pb::EnumDescriptor* e =
      Pool().FindEnumTypeByName("quorix.example.compute.v1alpha1.TestDeprecated.E");
  ASSERT_NE(e, nullptr);
  const pb::EnumValueOptions& zero = e->FindValueByName("ZERO")->options();
  EXPECT_TRUE(zero.deprecated());
  EXPECT_EQ(zero.GetExtension(quorix::enum_value_deprecation_details).effective_at(), "2025-08-02");
  EXPECT_EQ(zero.GetExtension(quorix::enum_value_deprecation_details).description(),
            "Enum value deprecation message.");
  const pb::EnumValueOptions& one = e->FindValueByName("ONE")->options();
  EXPECT_TRUE(one.deprecated());
  EXPECT_FALSE(one.HasExtension(quorix::enum_value_deprecation_details));
}

}  // namespace
}  // namespace vosdk::proto
