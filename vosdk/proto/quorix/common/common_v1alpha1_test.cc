// quorix.common.v1alpha1 and quorix.common.error.v1alpha1, the deprecated predecessors of
// the common schema: registered, deprecated everywhere, and their differences from v1.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include "buf/validate/validate.pb.h"
#include "quorix/annotations.pb.h"
#include "quorix/common/error/v1alpha1/error.pb.h"
#include "quorix/common/v1alpha1/operation.pb.h"
#include "quorix/common/v1alpha1/operation_service.pb.h"
#include "vosdk/proto/testing/schema_testing.h"
#include "vosdk/proto/textformat/enum_text.h"

namespace quorix::common {
namespace {

namespace pb = google::protobuf;
using ::testing::ElementsAre;

const pb::DescriptorPool& Pool() { return vosdk::proto::schema_testing::Pool(); }

std::vector<int> FieldNumbers(const pb::Descriptor* d) {
  std::vector<int> numbers;
  for (int i = 0; i < d->field_count(); ++i) numbers.push_back(d->field(i)->number());
  return numbers;
}

constexpr char kMigrate[] = "migrate to common/v1";

TEST(CommonV1alpha1Test, EveryFileMessageAndServiceIsDeprecated) {
  for (const char* path :
       {"quorix/common/v1alpha1/metadata.proto", "quorix/common/v1alpha1/operation.proto",
        "quorix/common/v1alpha1/operation_service.proto",
        "quorix/common/error/v1alpha1/common_errors.proto",
        "quorix/common/error/v1alpha1/error.proto"}) {
    SCOPED_TRACE(path);
    const pb::FileDescriptor* file = Pool().FindFileByName(path);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->options().deprecated());
    EXPECT_EQ(file->options().GetExtension(quorix::file_deprecation_details).description(),
              kMigrate);
  }
  for (const char* name :
       {"quorix.common.v1alpha1.Operation", "quorix.common.v1alpha1.GetOperationRequest",
        "quorix.common.v1alpha1.ListOperationsRequest",
        "quorix.common.v1alpha1.ListOperationsResponse",
        "quorix.common.v1alpha1.ListOperationsByParentRequest",
        "quorix.common.error.v1alpha1.ServiceError"}) {
    SCOPED_TRACE(name);
    const pb::Descriptor* type = Pool().FindMessageTypeByName(name);
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->options().deprecated());
    EXPECT_EQ(type->options().GetExtension(quorix::message_deprecation_details).description(),
              kMigrate);
  }
  const pb::ServiceDescriptor* service =
      Pool().FindServiceByName("quorix.common.v1alpha1.OperationService");
  ASSERT_NE(service, nullptr);
  EXPECT_TRUE(service->options().deprecated());
  EXPECT_EQ(service->options().GetExtension(quorix::service_deprecation_details).description(),
            kMigrate);
  EXPECT_FALSE(service->options().HasExtension(quorix::api_service_name));
}

TEST(CommonV1alpha1Test, ContentFreeFileAndUnusedRequestAreRegistered) {
  const pb::FileDescriptor* metadata =
      Pool().FindFileByName("quorix/common/v1alpha1/metadata.proto");
  ASSERT_NE(metadata, nullptr);
  EXPECT_EQ(metadata->package(), "quorix.common.v1alpha1");
  EXPECT_EQ(metadata->message_type_count() + metadata->enum_type_count() +
                metadata->service_count() + metadata->extension_count(),
            0);
  EXPECT_NE(Pool().FindMessageTypeByName("quorix.common.v1alpha1.ListOperationsByParentRequest"),
            nullptr);
}

TEST(CommonV1alpha1Test, Operation) {
  const pb::Descriptor* op = v1alpha1::Operation::descriptor();
  EXPECT_THAT(FieldNumbers(op), ElementsAre(1, 2, 3, 4, 5, 6, 11, 7, 8, 9, 10));
  const pb::Descriptor* header = op->FindNestedTypeByName("request_header");
  ASSERT_NE(header, nullptr);
  EXPECT_EQ(header->full_name(), "quorix.common.v1alpha1.Operation.request_header");
  const pb::Descriptor* entry = op->FindFieldByName("request_headers")->message_type();
  EXPECT_EQ(entry->full_name(), "quorix.common.v1alpha1.Operation.RequestHeadersEntry");
  EXPECT_TRUE(entry->options().map_entry());
  EXPECT_EQ(entry->map_value()->message_type(), header);
  EXPECT_EQ(op->FindFieldByName("request_headers")
                ->options()
                .GetExtension(buf::validate::field)
                .map()
                .keys()
                .string()
                .pattern(),
            "^[a-z][-a-z\\.]*$");
  const pb::FieldOptions& status = op->FindFieldByName("status")->options();
  ASSERT_EQ(status.ExtensionSize(quorix::field_behavior), 1);
  EXPECT_EQ(status.GetExtension(quorix::field_behavior, 0), quorix::MEANINGFUL_EMPTY_VALUE);

  for (const auto& [type, field] : std::vector<std::pair<const pb::Descriptor*, const char*>>{
           {v1alpha1::GetOperationRequest::descriptor(), "id"},
           {v1alpha1::ListOperationsRequest::descriptor(), "resource_id"},
           {v1alpha1::ListOperationsByParentRequest::descriptor(), "parent_id"}}) {
    EXPECT_TRUE(
        type->FindFieldByName(field)->options().GetExtension(buf::validate::field).required())
        << type->name();
  }
  EXPECT_THAT(FieldNumbers(v1alpha1::ListOperationsRequest::descriptor()), ElementsAre(1, 2, 3, 4));
}

TEST(CommonErrorV1alpha1Test, LacksWhatV1Added) {
  namespace old = error::v1alpha1;
  EXPECT_THAT(FieldNumbers(old::ServiceError::descriptor()),
              ElementsAre(1, 2, 100, 110, 111, 112, 113, 120, 130, 131, 140, 141, 999, 30));
  EXPECT_EQ(old::ServiceError::descriptor()->FindFieldByName("operation_conflict"), nullptr);
  EXPECT_EQ(old::ServiceError::descriptor()->FindFieldByName("not_enough_resources"), nullptr);
  EXPECT_THAT(FieldNumbers(old::BadRequest::Violation::descriptor()), ElementsAre(1, 2));
  EXPECT_EQ(old::BadRequest::Violation::descriptor()->index(), 0);
  EXPECT_EQ(old::QuotaFailure::descriptor()->index(), 10);

  old::ServiceError error;
  EXPECT_EQ(error.details_case(), old::ServiceError::DETAILS_NOT_SET);
  error.mutable_quota_failure();
  EXPECT_FALSE(error.has_bad_request());
  EXPECT_EQ(vosdk::proto::textformat::EnumText(static_cast<old::ServiceError::RetryType>(9)), "9");
  EXPECT_EQ(vosdk::proto::textformat::EnumText(old::ServiceError::NOTHING), "NOTHING");
}

}  // namespace
}  // namespace quorix::common
