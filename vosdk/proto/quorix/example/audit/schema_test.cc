// The example audit schemas as the registry holds them after start-up: the test resource
// API of quorix.example.audit.demo.v1 and the test messages of quorix.example.audit.test
// (one of them in quorix.example.audit.another), with the content-free files around them.
// No client calls these services; they exist in the registry only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

constexpr char kDemo[] = "quorix/example/audit/demo/v1/";
constexpr char kTest[] = "quorix/example/audit/test/";

std::string DemoFile(const char* name) { return std::string(kDemo) + name; }
std::string TestFile(const char* name) { return std::string(kTest) + name; }

TEST(ExampleAuditSchemaTest, PackageCensus) {
  EXPECT_EQ(CensusOfPackage("quorix.example.audit.demo.v1"), (Census{.files = 5,
                                                                     .content_free_files = 1,
                                                                     .messages = 12,
                                                                     .enums = 1,
                                                                     .services = 2,
                                                                     .methods = 10}));
  EXPECT_EQ(
      CensusOfPackage("quorix.example.audit.test"),
      (Census{.files = 5, .content_free_files = 4, .messages = 22, .map_entries = 3, .enums = 1}));
  EXPECT_EQ(CensusOfPackage("quorix.example.audit.another"), (Census{.files = 1, .messages = 1}));
  EXPECT_EQ(CensusOfPackage("quorix.example.audit.test.maintenance"),
            (Census{.files = 1, .content_free_files = 1}));
  EXPECT_EQ(CensusOfPackage("quorix.example.audit.test.v2"),
            (Census{.files = 1, .content_free_files = 1}));
}

class ExampleAuditFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(ExampleAuditFileTest, MatchesSchema) { ExpectFile(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Demo, ExampleAuditFileTest,
    ::testing::Values(
        FileCase{DemoFile("test_resource.proto"),
                 {"buf/validate/validate.proto", "quorix/annotations.proto",
                  "quorix/common/v1/metadata.proto"},
                 {"TestResource", "MovableTestResource", "TestResourceSpec", "TestResourceStatus"},
                 {},
                 {.files = 1, .messages = 4, .enums = 1}},
        FileCase{DemoFile("test_resource_requests.proto"),
                 {"buf/validate/validate.proto", "quorix/common/v1/metadata.proto",
                  DemoFile("test_resource.proto")},
                 {"GetTestResourceRequest", "GetTestResourceByNameRequest",
                  "CreateTestResourceRequest", "CreateTestResourcesBatchRequest",
                  "UpdateTestResourceBatchRequest", "UpdateTestResourceRequest",
                  "DeleteTestResourceRequest", "DeleteTestResourceInContainerRequest"},
                 {},
                 {.files = 1, .messages = 8}},
        FileCase{DemoFile("test_resource_service.proto"),
                 {"google/protobuf/empty.proto", "quorix/common/v1/operation.proto",
                  DemoFile("test_resource.proto"), DemoFile("test_resource_requests.proto")},
                 {},
                 {},
                 {.files = 1, .services = 1, .methods = 9}},
        FileCase{DemoFile("test_resource_anonymous_service.proto"),
                 {DemoFile("test_resource.proto"), DemoFile("test_resource_requests.proto")},
                 {},
                 {},
                 {.files = 1, .services = 1, .methods = 1}}));

INSTANTIATE_TEST_SUITE_P(
    Test, ExampleAuditFileTest,
    ::testing::Values(FileCase{TestFile("test_message.proto"),
                               {"google/protobuf/any.proto", "google/protobuf/duration.proto",
                                "google/protobuf/timestamp.proto"},
                               {"TestMessageWithNestedMessageField",
                                "TestMessageWithNestedRepeatedPrivateField",
                                "TestMessageWithPrivateMessageField",
                                "TestMessageWithStringFields",
                                "TestMessagePublicWithCyclicDependencyA",
                                "TestMessagePublicWithCyclicDependencyB",
                                "TestMessageSinglePublicField",
                                "TestMessagePublicWithAny",
                                "TestMessagePublicWithRepeatedAny",
                                "TestMessageWithCyclicDependencyA",
                                "TestMessageWithCyclicDependencyB",
                                "TestMessageWithCyclicDependencyC",
                                "TestMessageWithManyMixedFields",
                                "TestMessageWithAnyFromAnotherPackage",
                                "TestMessageWithPrivateFields",
                                "TestMessageWithOneof",
                                "TestMessageWithPrivateOneof",
                                "TestMessageWithMultipleOneofs",
                                "TestMessageWithAllPrivateOneof",
                                "TestMessageWithPrivateMap",
                                "TestMessagePublicWithCommonTypes",
                                "TestMessageWithNestedPublicWithAny"},
                               {"TestEnum"},
                               {.files = 1, .messages = 22, .map_entries = 3, .enums = 1}},
                      FileCase{TestFile("message_another_package.proto"),
                               {},
                               {"TestMessageAnotherPackageWithPrivateField"},
                               {},
                               {.files = 1, .messages = 1}}));

TEST(ExampleAuditSchemaTest, ContentFreeFiles) {
  ExpectContentFree(DemoFile("test_resource_async_service.proto"), "quorix.example.audit.demo.v1");
  for (const char* name : {"audit_test_service", "disabled_audit_service",
                           "gatewayed_audit_service", "test_streaming_service"}) {
    ExpectContentFree(TestFile(name) + ".proto", "quorix.example.audit.test");
  }
  ExpectContentFree(TestFile("maintenance/audit_maintenance_service.proto"),
                    "quorix.example.audit.test.maintenance");
  ExpectContentFree(TestFile("v2/audit_test_service.proto"), "quorix.example.audit.test.v2");
}

TEST(ExampleAuditSchemaTest, ServicesWithoutLabels) {
  ExpectService({"quorix.example.audit.demo.v1.TestResourceService",
                 "",
                 {"Get(GetTestResourceRequest) TestResource",
                  "GetByName(GetTestResourceByNameRequest) TestResource",
                  "GetWithoutAuthorization(GetTestResourceRequest) TestResource",
                  "GetWithoutState(GetTestResourceRequest) TestResource",
                  "Create(CreateTestResourceRequest) quorix.common.v1.Operation",
                  "CreateNotAuditable(CreateTestResourceRequest) quorix.common.v1.Operation",
                  "CreateBatch(CreateTestResourcesBatchRequest) google.protobuf.Empty",
                  "Update(UpdateTestResourceRequest) quorix.common.v1.Operation",
                  "Delete(DeleteTestResourceRequest) quorix.common.v1.Operation"}});
  ExpectService({"quorix.example.audit.demo.v1.TestResourceAnonymousService",
                 "",
                 {"GetWithoutAuthentication(GetTestResourceRequest) TestResource"}});
}

TEST(ExampleAuditSchemaTest, DemoRules) {
  const std::string kRequired = "[buf.validate.field] { required: true }";
  for (const char* message : {"TestResource", "MovableTestResource"}) {
    const std::string prefix = std::string("quorix.example.audit.demo.v1.") + message + ".";
    EXPECT_EQ(OptionsText(prefix + "metadata"), kRequired) << message;
    EXPECT_EQ(OptionsText(prefix + "spec"), kRequired) << message;
    EXPECT_EQ(OptionsText(prefix + "status"), "[quorix.field_behavior]: OUTPUT_ONLY") << message;
  }
  EXPECT_EQ(OptionsText("quorix.example.audit.demo.v1.TestResource"), "");
  EXPECT_EQ(OptionsText("quorix.example.audit.demo.v1.MovableTestResource"),
            "[quorix.resource_behavior]: MOVABLE");
  EXPECT_EQ(OptionsText("quorix.example.audit.demo.v1.TestResourceSpec.sensitive_field"),
            "[buf.validate.field] { required: true } [quorix.sensitive]: true");
  EXPECT_EQ(OptionsText("quorix.example.audit.demo.v1.CreateTestResourceRequest.metadata"), "");
  EXPECT_EQ(OptionsText("quorix.example.audit.demo.v1.DeleteTestResourceInContainerRequest."
                        "container_id"),
            kRequired);
  // CREATED is the zero value: the enum has no "unspecified" name.
  const auto* state =
      Pool().FindEnumTypeByName("quorix.example.audit.demo.v1.TestResourceStatus.State");
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->FindValueByNumber(0)->name(), "CREATED");
  EXPECT_EQ(state->FindValueByNumber(1)->name(), "ERROR");
  EXPECT_EQ(state->value_count(), 2);
}

// The numbers the test messages leave out are not part of the schema; the oneofs hold
// the members the schema names.
TEST(ExampleAuditSchemaTest, TestMessageNumberingAndOneofs) {
  const std::string t = "quorix.example.audit.test.";
  EXPECT_THAT(FieldNumbers(t + "TestMessageWithStringFields"), ElementsAre(2));
  EXPECT_THAT(FieldNumbers(t + "TestMessageWithManyMixedFields"), ElementsAre(2, 4, 6));
  EXPECT_THAT(FieldNumbers(t + "TestMessageWithPrivateFields"),
              ElementsAre(2, 3, 4, 6, 8, 10, 11, 12, 15, 30));
  EXPECT_THAT(FieldNumbers(t + "TestMessageWithPrivateOneof"), ElementsAre(3, 4));
  EXPECT_THAT(FieldNumbers(t + "TestMessageWithMultipleOneofs"), ElementsAre(1, 2, 6));
  EXPECT_THAT(FieldNumbers(t + "TestMessageWithAllPrivateOneof"), IsEmpty());
  EXPECT_THAT(
      FieldNumbers("quorix.example.audit.another.TestMessageAnotherPackageWithPrivateField"),
      ElementsAre(2));
  EXPECT_THAT(OneofMembers(t + "TestMessageWithPrivateFields.oneof"), ElementsAre("oneof_regular"));
  EXPECT_THAT(OneofMembers(t + "TestMessageWithOneof.test_oneof"),
              ElementsAre("oneof_str", "oneof_int"));
  EXPECT_THAT(OneofMembers(t + "TestMessageWithMultipleOneofs.all_public_oneof"),
              ElementsAre("oneof_public_a", "oneof_public_b"));
  EXPECT_THAT(OneofMembers(t + "TestMessageWithMultipleOneofs.test_oneof"),
              ElementsAre("oneof_public"));
  // A camel-case field name keeps its spelling as its JSON name.
  const auto* nested =
      Pool().FindFieldByName(t + "TestMessageWithNestedPublicWithAny.publicWithAny");
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(nested->json_name(), "publicWithAny");
  EXPECT_EQ(SensitiveFields("quorix.example.audit.test").size(), 0u);
}

}  // namespace
}  // namespace vosdk::proto::schema_testing
