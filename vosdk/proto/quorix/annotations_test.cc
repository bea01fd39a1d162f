// The options of quorix/annotations.proto as the registry holds them: the 24 extensions
// with their numbers, option messages, types and JSON names, and the enums and messages
// they use.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include "quorix/annotations.pb.h"
#include "quorix/common/v1/metadata.pb.h"
#include "quorix/common/v1/operation_service.pb.h"
#include "vosdk/proto/census/census.h"
#include "vosdk/proto/testing/schema_testing.h"
#include "vosdk/proto/textformat/enum_text.h"

namespace vosdk::proto {
namespace {

namespace pb = google::protobuf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const pb::FileDescriptor& AnnotationsFile() {
  const pb::FileDescriptor* file =
      vosdk::proto::schema_testing::Pool().FindFileByName("quorix/annotations.proto");
  EXPECT_NE(file, nullptr);
  return *file;
}

TEST(AnnotationsTest, FileShape) {
  const pb::FileDescriptor& file = AnnotationsFile();
  EXPECT_EQ(file.package(), "quorix");
  ASSERT_EQ(file.dependency_count(), 1);
  EXPECT_EQ(file.dependency(0)->name(), "google/protobuf/descriptor.proto");
  EXPECT_EQ(file.service_count(), 0);
  EXPECT_EQ(CensusOfFiles({"quorix/annotations.proto"}),
            (Census{.files = 1, .messages = 10, .enums = 3, .extensions = 24}));
}

struct Option {
  std::string name;
  std::string extendee;
  int number;
  std::string type;  // "repeated " for lists, then the scalar kind or the message/enum name
  std::string json_name;
};

std::string TypeText(const pb::FieldDescriptor& field) {
  std::string text = field.is_repeated() ? "repeated " : "";
  if (field.message_type() != nullptr) return text + field.message_type()->full_name();
  if (field.enum_type() != nullptr) return text + field.enum_type()->full_name();
  return text + field.type_name();
}

TEST(AnnotationsTest, TheTwentyFourOptionsInDeclarationOrder) {
  const std::vector<Option> expected = {
      {"file_deprecation_details", "FileOptions", 1194, "quorix.DeprecationDetails",
       "fileDeprecationDetails"},
      {"api_service_name", "ServiceOptions", 1191, "string", "apiServiceName"},
      {"service_deprecation_details", "ServiceOptions", 1194, "quorix.DeprecationDetails",
       "serviceDeprecationDetails"},
      {"service_py_sdk", "ServiceOptions", 1195, "quorix.ServicePySDKSettings", "servicePySdk"},
      {"method_deprecation_details", "MethodOptions", 1194, "quorix.DeprecationDetails",
       "methodDeprecationDetails"},
      {"method_py_sdk", "MethodOptions", 1195, "quorix.MethodPySDKSettings", "methodPySdk"},
      {"method_behavior", "MethodOptions", 1197, "repeated quorix.MethodBehavior",
       "methodBehavior"},
      {"request_fields", "MethodOptions", 1198, "repeated quorix.SubfieldSettings",
       "requestFields"},
      {"resource_behavior", "MessageOptions", 1191, "repeated quorix.ResourceBehavior",
       "resourceBehavior"},
      {"message_deprecation_details", "MessageOptions", 1194, "quorix.DeprecationDetails",
       "messageDeprecationDetails"},
      {"message_py_sdk", "MessageOptions", 1195, "quorix.MessagePySDKSettings", "messagePySdk"},
      {"field_behavior", "FieldOptions", 1191, "repeated quorix.FieldBehavior", "fieldBehavior"},
      {"sensitive", "FieldOptions", 1192, "bool", "sensitive"},
      {"credentials", "FieldOptions", 1193, "bool", "credentials"},
      {"field_deprecation_details", "FieldOptions", 1194, "quorix.DeprecationDetails",
       "fieldDeprecationDetails"},
      {"field_py_sdk", "FieldOptions", 1195, "quorix.FieldPySDKSettings", "fieldPySdk"},
      {"vrid", "FieldOptions", 1196, "quorix.VRIDFieldSettings", "vrid"},
      {"subfield_settings", "FieldOptions", 1197, "repeated quorix.SubfieldSettings",
       "subfieldSettings"},
      {"oneof_behavior", "OneofOptions", 1191, "repeated quorix.FieldBehavior", "oneofBehavior"},
      {"oneof_py_sdk", "OneofOptions", 1192, "quorix.OneofPySDKSettings", "oneofPySdk"},
      {"enum_py_sdk", "EnumOptions", 1191, "quorix.EnumPySDKSettings", "enumPySdk"},
      {"enum_deprecation_details", "EnumOptions", 1194, "quorix.DeprecationDetails",
       "enumDeprecationDetails"},
      {"enum_value_deprecation_details", "EnumValueOptions", 1194, "quorix.DeprecationDetails",
       "enumValueDeprecationDetails"},
      {"enum_value_py_sdk", "EnumValueOptions", 1195, "quorix.EnumValuePySDKSettings",
       "enumValuePySdk"},
  };
  const pb::FileDescriptor& file = AnnotationsFile();
  ASSERT_EQ(file.extension_count(), static_cast<int>(expected.size()));
  for (int i = 0; i < file.extension_count(); ++i) {
    const pb::FieldDescriptor& ext = *file.extension(i);
    const Option& want = expected[i];
    SCOPED_TRACE(want.name);
    EXPECT_EQ(ext.name(), want.name);
    EXPECT_EQ(ext.containing_type()->full_name(), "google.protobuf." + want.extendee);
    EXPECT_EQ(ext.number(), want.number);
    EXPECT_EQ(TypeText(ext), want.type);
    EXPECT_EQ(ext.json_name(), want.json_name);
    // Repeated enum options are stored packed.
    if (ext.is_repeated() && ext.enum_type() != nullptr) {
      EXPECT_TRUE(ext.is_packed());
    }
  }
}

TEST(AnnotationsTest, OptionsAreFoundByOptionsMessageAndNumberTogether) {
  const pb::DescriptorPool& pool = vosdk::proto::schema_testing::Pool();
  EXPECT_EQ(pool.FindExtensionByNumber(pb::FieldOptions::descriptor(), 1191)->name(),
            "field_behavior");
  EXPECT_EQ(pool.FindExtensionByNumber(pb::ServiceOptions::descriptor(), 1191)->name(),
            "api_service_name");
  EXPECT_EQ(pool.FindExtensionByNumber(pb::MessageOptions::descriptor(), 1191)->name(),
            "resource_behavior");
  EXPECT_EQ(pool.FindExtensionByNumber(pb::OneofOptions::descriptor(), 1191)->name(),
            "oneof_behavior");
  EXPECT_EQ(pool.FindExtensionByNumber(pb::EnumOptions::descriptor(), 1191)->name(), "enum_py_sdk");
  EXPECT_EQ(pool.FindExtensionByName("quorix.credentials")->number(), 1193);
}

TEST(AnnotationsTest, Enums) {
  struct Value {
    std::string name;
    int number;
  };
  auto values = [](const pb::EnumDescriptor* e) {
    std::vector<std::pair<std::string, int>> out;
    for (int i = 0; i < e->value_count(); ++i)
      out.emplace_back(e->value(i)->name(), e->value(i)->number());
    return out;
  };
  using P = std::pair<std::string, int>;
  EXPECT_THAT(values(quorix::ResourceBehavior_descriptor()),
              ElementsAre(P{"RESOURCE_BEHAVIOR_UNSPECIFIED", 0}, P{"MOVABLE", 1}, P{"UNNAMED", 2},
                          P{"IMMUTABLE_NAME", 3}));
  EXPECT_THAT(values(quorix::FieldBehavior_descriptor()),
              ElementsAre(P{"FIELD_BEHAVIOR_UNSPECIFIED", 0}, P{"IMMUTABLE", 2}, P{"IDENTIFIER", 3},
                          P{"INPUT_ONLY", 4}, P{"OUTPUT_ONLY", 5}, P{"MEANINGFUL_EMPTY_VALUE", 6},
                          P{"NON_EMPTY_DEFAULT", 7}, P{"PUBLIC_OUTPUT_ONLY", 8}));
  EXPECT_THAT(values(quorix::MethodBehavior_descriptor()),
              ElementsAre(P{"METHOD_BEHAVIOR_UNSPECIFIED", 0}, P{"METHOD_UPDATER", 2},
                          P{"METHOD_PAGINATED", 3}, P{"METHOD_WITHOUT_GET", 4}));
  // Number 1 has no name in two of them and prints as the number.
  EXPECT_EQ(textformat::EnumText(static_cast<quorix::FieldBehavior>(1)), "1");
  EXPECT_EQ(textformat::EnumText(static_cast<quorix::MethodBehavior>(1)), "1");
}

TEST(AnnotationsTest, OptionMessages) {
  auto fields = [](const pb::Descriptor* d) {
    std::vector<std::pair<std::string, int>> out;
    for (int i = 0; i < d->field_count(); ++i)
      out.emplace_back(d->field(i)->name(), d->field(i)->number());
    return out;
  };
  using P = std::pair<std::string, int>;
  EXPECT_THAT(fields(quorix::DeprecationDetails::descriptor()),
              ElementsAre(P{"effective_at", 1}, P{"description", 2}, P{"description_cli", 3}));
  EXPECT_EQ(quorix::DeprecationDetails::descriptor()->FindFieldByName("effective_at")->json_name(),
            "effectiveAt");
  EXPECT_EQ(
      quorix::DeprecationDetails::descriptor()->FindFieldByName("description_cli")->json_name(),
      "descriptionCli");
  EXPECT_THAT(fields(quorix::VRIDFieldSettings::descriptor()),
              ElementsAre(P{"resource", 1}, P{"parent_resource", 2}));
  EXPECT_THAT(fields(quorix::SubfieldSettings::descriptor()),
              ElementsAre(P{"field_path", 1}, P{"vrid", 2}, P{"is_required", 4}));
  EXPECT_THAT(fields(quorix::ServicePySDKSettings::descriptor()), ElementsAre(P{"name", 3}));
  EXPECT_THAT(fields(quorix::MethodPySDKSettings::descriptor()), ElementsAre(P{"name", 3}));
  for (const pb::Descriptor* d :
       {quorix::FieldPySDKSettings::descriptor(), quorix::MessagePySDKSettings::descriptor(),
        quorix::OneofPySDKSettings::descriptor(), quorix::EnumPySDKSettings::descriptor(),
        quorix::EnumValuePySDKSettings::descriptor()}) {
    EXPECT_THAT(fields(d), ElementsAre(P{"name", 1})) << d->full_name();
  }
  // is_required has presence through a synthetic oneof, and no real oneof.
  const pb::FieldDescriptor* is_required =
      quorix::SubfieldSettings::descriptor()->FindFieldByName("is_required");
  EXPECT_TRUE(is_required->has_presence());
  EXPECT_EQ(is_required->real_containing_oneof(), nullptr);
  EXPECT_EQ(quorix::SubfieldSettings::descriptor()->real_oneof_decl_count(), 0);
}

TEST(AnnotationsTest, IsRequiredAbsentAndFalseDifferOnlyInPresence) {
  quorix::SubfieldSettings absent;
  quorix::SubfieldSettings present_false;
  present_false.set_is_required(false);
  EXPECT_FALSE(absent.is_required());
  EXPECT_FALSE(present_false.is_required());
  EXPECT_FALSE(absent.has_is_required());
  EXPECT_TRUE(present_false.has_is_required());
}

TEST(AnnotationsTest, OptionsReadFromRegisteredDescriptors) {
  const pb::Descriptor* metadata = quorix::common::v1::ResourceMetadata::descriptor();
  auto behavior = [&](const char* name) {
    const pb::FieldOptions& options = metadata->FindFieldByName(name)->options();
    std::vector<int> list;
    for (int i = 0; i < options.ExtensionSize(quorix::field_behavior); ++i) {
      list.push_back(options.GetExtension(quorix::field_behavior, i));
    }
    return list;
  };
  EXPECT_THAT(behavior("id"), ElementsAre(quorix::IDENTIFIER));
  EXPECT_THAT(behavior("created_at"), ElementsAre(quorix::OUTPUT_ONLY));
  // A field without the option: an empty list, neither immutable nor output-only.
  EXPECT_THAT(behavior("parent_id"), IsEmpty());
  EXPECT_FALSE(metadata->FindFieldByName("name")->options().GetExtension(quorix::sensitive));

  const auto& vrid = quorix::common::v1::GetOperationRequest::descriptor()
                         ->FindFieldByName("id")
                         ->options()
                         .GetExtension(quorix::vrid);
  EXPECT_THAT(vrid.resource(), ElementsAre("*"));
  EXPECT_THAT(vrid.parent_resource(), IsEmpty());
  // The operation service has no endpoint label.
  const pb::ServiceDescriptor* service =
      vosdk::proto::schema_testing::Pool().FindServiceByName("quorix.common.v1.OperationService");
  ASSERT_NE(service, nullptr);
  EXPECT_FALSE(service->options().HasExtension(quorix::api_service_name));
  EXPECT_EQ(service->options().GetExtension(quorix::api_service_name), "");
}

}  // namespace
}  // namespace vosdk::proto
