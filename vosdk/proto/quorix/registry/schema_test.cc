// The container registry schema as the registry of descriptors holds it after start-up:
// quorix.registry.v1, its registries and artifacts and two content-free files. The
// figures, names and rules are the schema's own; a mismatch means a file, message, option
// or rule was lost or mistyped.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include <vector>

#include "vosdk/proto/census/census.h"
#include "vosdk/proto/sanitize/sanitize.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

namespace pb = google::protobuf;
using ::testing::ElementsAre;
using ::testing::ValuesIn;

constexpr CensusCase kPackageCensus[] = {
    {"quorix.registry.v1",
     {.files = 6,
      .content_free_files = 2,
      .messages = 14,
      .enums = 3,
      .services = 2,
      .methods = 9}},
};
INSTANTIATE_TEST_SUITE_P(Registry, SchemaPackageCensusTest, ValuesIn(kPackageCensus));

constexpr CensusCase kFileCensus[] = {
    {"quorix/registry/v1/artifact.proto", {.files = 1, .messages = 1, .enums = 2}},
    {"quorix/registry/v1/artifact_service.proto",
     {.files = 1, .messages = 4, .services = 1, .methods = 3}},
    {"quorix/registry/v1/images_service.proto", kContentFree},
    {"quorix/registry/v1/registry.proto", {.files = 1, .messages = 3, .enums = 1}},
    {"quorix/registry/v1/registry_proxy_service.proto", kContentFree},
    {"quorix/registry/v1/registry_service.proto",
     {.files = 1, .messages = 6, .services = 1, .methods = 6}},
};
INSTANTIATE_TEST_SUITE_P(Registry, SchemaFileCensusTest, ValuesIn(kFileCensus));

constexpr ContentFreeCase kContentFreeFiles[] = {
    {"quorix/registry/v1/images_service.proto", "quorix.registry.v1"},
    {"quorix/registry/v1/registry_proxy_service.proto", "quorix.registry.v1"},
};
INSTANTIATE_TEST_SUITE_P(Registry, SchemaContentFreeFileTest, ValuesIn(kContentFreeFiles));

constexpr FileShape kFileShapes[] = {
    {"quorix/registry/v1/artifact.proto",
     {"google/protobuf/timestamp.proto", "quorix/annotations.proto"},
     {"Artifact"},
     {"Artifact.Status", "Artifact.Type"},
     {}},
    {"quorix/registry/v1/artifact_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/operation.proto",
      "quorix/registry/v1/artifact.proto"},
     {"GetArtifactRequest", "ListArtifactsRequest", "ListArtifactsResponse",
      "DeleteArtifactRequest"},
     {},
     {"ArtifactService"}},
    {"quorix/registry/v1/registry.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto"},
     {"Registry", "RegistrySpec", "RegistryStatus"},
     {"RegistryStatus.State"},
     {}},
    {"quorix/registry/v1/registry_service.proto",
     {"buf/validate/validate.proto", "quorix/annotations.proto", "quorix/common/v1/metadata.proto",
      "quorix/common/v1/operation.proto", "quorix/registry/v1/registry.proto"},
     {"GetRegistryRequest", "ListRegistriesRequest", "ListRegistriesResponse",
      "CreateRegistryRequest", "UpdateRegistryRequest", "DeleteRegistryRequest"},
     {},
     {"RegistryService"}},
};
INSTANTIATE_TEST_SUITE_P(Registry, SchemaFileShapeTest, ValuesIn(kFileShapes));

INSTANTIATE_TEST_SUITE_P(
    Registry, SchemaServiceTest,
    ::testing::Values(ServiceCase{"quorix.registry.v1.ArtifactService",
                                  "registry",
                                  {"Get(GetArtifactRequest) Artifact",
                                   "List(ListArtifactsRequest) ListArtifactsResponse",
                                   "Delete(DeleteArtifactRequest) quorix.common.v1.Operation"}},
                      ServiceCase{"quorix.registry.v1.RegistryService",
                                  "registry",
                                  {"Get(GetRegistryRequest) Registry",
                                   "GetByName(quorix.common.v1.GetByNameRequest) Registry",
                                   "List(ListRegistriesRequest) ListRegistriesResponse",
                                   "Create(CreateRegistryRequest) quorix.common.v1.Operation",
                                   "Update(UpdateRegistryRequest) quorix.common.v1.Operation",
                                   "Delete(DeleteRegistryRequest) quorix.common.v1.Operation"}}));

// Text and JSON output follow declaration order, which these messages keep apart from
// number order or where numbers are skipped.
constexpr OrderCase kDeclarationOrders[] = {
    {"quorix.registry.v1.Artifact", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    {"quorix.registry.v1.RegistryStatus", {10, 11, 15}},
    {"quorix.registry.v1.DeleteRegistryRequest", {1, 2}},
};
INSTANTIATE_TEST_SUITE_P(Registry, SchemaDeclarationOrderTest, ValuesIn(kDeclarationOrders));

// Fields whose marks the client acts on (behaviours, kinds) or whose rules stand out.
constexpr RulesCase kRules[] = {
    {"quorix.registry.v1.Artifact.id", "vrid artifact"},
    {"quorix.registry.v1.Artifact.type", ""},
    {"quorix.registry.v1.GetArtifactRequest.id", "required; vrid artifact"},
    {"quorix.registry.v1.ListArtifactsRequest.parent_id", "vrid registry"},
    {"quorix.registry.v1.DeleteArtifactRequest.id", "required; vrid artifact"},
    {"quorix.registry.v1.Registry.metadata", "required; parent vrid project"},
    {"quorix.registry.v1.Registry.spec", "required"},
    {"quorix.registry.v1.Registry.status", "OUTPUT_ONLY"},
    {"quorix.registry.v1.RegistrySpec.images_count", "OUTPUT_ONLY"},
    {"quorix.registry.v1.RegistryStatus.images_count", ""},
    {"quorix.registry.v1.GetRegistryRequest.id", "required; vrid registry"},
    {"quorix.registry.v1.ListRegistriesRequest.parent_id", "vrid project"},
    {"quorix.registry.v1.CreateRegistryRequest.metadata", "parent vrid project"},
    {"quorix.registry.v1.CreateRegistryRequest.spec", ""},
    {"quorix.registry.v1.UpdateRegistryRequest.metadata", "parent vrid project"},
    {"quorix.registry.v1.DeleteRegistryRequest.id", "required; vrid registry"},
    {"quorix.registry.v1.DeleteRegistryRequest.force", ""},
};
INSTANTIATE_TEST_SUITE_P(Registry, SchemaFieldRulesTest, ValuesIn(kRules));

// No reservations, oneofs, explicit presence, message options or custom JSON names, and
// nothing that a log sanitizer would change.
TEST(RegistrySchemaTest, PlainMessages) {
  std::vector<const pb::Descriptor*> messages = MessagesOfPackage("quorix.registry.v1");
  EXPECT_EQ(messages.size(), 14u);
  for (const pb::Descriptor* message : messages) {
    SCOPED_TRACE(message->full_name());
    EXPECT_EQ(message->reserved_range_count() + message->reserved_name_count(), 0);
    EXPECT_EQ(message->oneof_decl_count(), 0);
    EXPECT_EQ(message->options().ByteSizeLong(), 0u);
    EXPECT_FALSE(HasSanitizer(*message));
    for (int i = 0; i < message->field_count(); ++i) {
      EXPECT_FALSE(message->field(i)->has_json_name()) << message->field(i)->name();
    }
  }
}

// Neither enum has an unspecified value: an unset type reads as a blob, an unset state
// as creating.
TEST(RegistrySchemaTest, EnumsWithoutAnUnspecifiedValue) {
  EXPECT_THAT(ValuesOf("quorix.registry.v1.Artifact.Type"),
              ElementsAre("BLOB=0", "MANIFEST=1", "DEB_PACKAGE=2", "MANIFEST_LIST=3",
                          "RELEASE_INDEX=4", "PACKAGE_INDEX=5", "GZIPPED_PACKAGE_INDEX=6"));
  EXPECT_THAT(ValuesOf("quorix.registry.v1.Artifact.Status"),
              ElementsAre("STATUS_UNSPECIFIED=0", "ACTIVE=1", "DELETING=2"));
  EXPECT_THAT(ValuesOf("quorix.registry.v1.RegistryStatus.State"),
              ElementsAre("CREATING=0", "ACTIVE=1", "DELETING=2", "SUSPENDED=3"));
}

}  // namespace
}  // namespace vosdk::proto::schema_testing
