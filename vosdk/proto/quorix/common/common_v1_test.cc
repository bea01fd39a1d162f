// quorix.common.v1 as generated and registered: files, imports, declaration order,
// index paths, oneofs, enums, validation rules and options.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <gtest/gtest.h>

#include "buf/validate/validate.pb.h"
#include "quorix/annotations.pb.h"
#include "quorix/common/v1/error.pb.h"
#include "quorix/common/v1/metadata.pb.h"
#include "quorix/common/v1/operation.pb.h"
#include "quorix/common/v1/operation_service.pb.h"
#include "quorix/common/v1/preflight_check.pb.h"
#include "quorix/common/v1/progress_tracker.pb.h"
#include "quorix/common/v1/resource_event.pb.h"
#include "quorix/common/v1/warning.pb.h"
#include "vosdk/proto/testing/schema_testing.h"
#include "vosdk/proto/textformat/enum_text.h"

namespace quorix::common::v1 {
namespace {

namespace pb = google::protobuf;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;
using ::vosdk::proto::textformat::EnumText;

const pb::FileDescriptor* File(const std::string& path) {
  return vosdk::proto::schema_testing::Pool().FindFileByName(path);
}

std::vector<std::string> FieldNames(const pb::Descriptor* d) {
  std::vector<std::string> names;
  for (int i = 0; i < d->field_count(); ++i) names.push_back(d->field(i)->name());
  return names;
}

std::vector<int> FieldNumbers(const pb::Descriptor* d) {
  std::vector<int> numbers;
  for (int i = 0; i < d->field_count(); ++i) numbers.push_back(d->field(i)->number());
  return numbers;
}

// The index path of a message in its file: [i] top level, [i, j] nested.
std::vector<int> IndexPath(const pb::Descriptor* d) {
  std::vector<int> path;
  for (; d != nullptr; d = d->containing_type()) path.insert(path.begin(), d->index());
  return path;
}

TEST(CommonV1Test, FilesAndImports) {
  const std::vector<std::pair<std::string, std::vector<std::string>>> files = {
      {"quorix/common/v1/error.proto", {}},
      {"quorix/common/v1/metadata.proto",
       {"buf/validate/validate.proto", "google/protobuf/timestamp.proto",
        "quorix/annotations.proto"}},
      {"quorix/common/v1/operation.proto",
       {"buf/validate/validate.proto", "google/protobuf/any.proto",
        "google/protobuf/timestamp.proto", "google/rpc/status.proto", "quorix/annotations.proto",
        "quorix/common/v1/progress_tracker.proto"}},
      {"quorix/common/v1/operation_service.proto",
       {"buf/validate/validate.proto", "quorix/annotations.proto",
        "quorix/common/v1/operation.proto"}},
      {"quorix/common/v1/preflight_check.proto", {}},
      {"quorix/common/v1/progress_tracker.proto",
       {"buf/validate/validate.proto", "google/protobuf/timestamp.proto"}},
      {"quorix/common/v1/resource_event.proto",
       {"buf/validate/validate.proto", "google/protobuf/timestamp.proto", "google/rpc/status.proto",
        "quorix/annotations.proto"}},
      {"quorix/common/v1/warning.proto", {}},
  };
  for (const auto& [path, imports] : files) {
    SCOPED_TRACE(path);
    const pb::FileDescriptor* file = File(path);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->package(), "quorix.common.v1");
    EXPECT_EQ(file->syntax(), pb::FileDescriptor::SYNTAX_PROTO3);
    std::vector<std::string> got;
    for (int i = 0; i < file->dependency_count(); ++i) got.push_back(file->dependency(i)->name());
    EXPECT_EQ(got, imports);
  }
}

TEST(CommonV1Test, MessagesInFileOrderWithIndexPaths) {
  const pb::FileDescriptor* error = File("quorix/common/v1/error.proto");
  std::vector<std::string> names;
  for (int i = 0; i < error->message_type_count(); ++i)
    names.push_back(error->message_type(i)->name());
  EXPECT_THAT(names,
              ElementsAre("ServiceError", "BadRequest", "BadResourceState", "ResourceNotFound",
                          "ResourceAlreadyExists", "ResourceConflict", "OperationAborted",
                          "OperationConflict", "OutOfRange", "PermissionDenied", "InternalError",
                          "TooManyRequests", "QuotaFailure", "NotEnoughResources"));
  EXPECT_THAT(IndexPath(ServiceError::descriptor()), ElementsAre(0));
  EXPECT_THAT(IndexPath(BadRequest::Violation::descriptor()), ElementsAre(1, 0));
  EXPECT_THAT(IndexPath(QuotaFailure::Violation::descriptor()), ElementsAre(12, 0));
  EXPECT_THAT(IndexPath(NotEnoughResources::Violation::descriptor()), ElementsAre(13, 0));
  EXPECT_THAT(IndexPath(ProgressTracker::WorkDone::descriptor()), ElementsAre(0, 0));
  EXPECT_THAT(IndexPath(ProgressTracker::Step::descriptor()), ElementsAre(0, 1));

  auto enum_path = [](const pb::EnumDescriptor* e) {
    return std::vector<int>{e->containing_type()->index(), e->index()};
  };
  EXPECT_THAT(enum_path(ServiceError::RetryType_descriptor()), ElementsAre(0, 0));
  EXPECT_THAT(enum_path(Warning::Target_descriptor()), ElementsAre(1, 0));
  EXPECT_THAT(enum_path(Warning::Code_descriptor()), ElementsAre(1, 1));
  EXPECT_THAT(enum_path(PreflightCheckDiagnostic::Severity_descriptor()), ElementsAre(1, 0));
}

TEST(CommonV1Test, DeclarationOrderIsNotNumberOrder) {
  EXPECT_THAT(
      FieldNames(Operation::descriptor()),
      ElementsAre("id", "description", "created_at", "created_by", "finished_at", "request",
                  "request_headers", "resource_id", "status", "progress_tracker", "progress_data"));
  EXPECT_THAT(FieldNumbers(Operation::descriptor()),
              ElementsAre(1, 2, 3, 4, 5, 6, 11, 7, 10, 12, 9));
  EXPECT_THAT(
      FieldNumbers(ServiceError::descriptor()),
      ElementsAre(1, 2, 100, 110, 111, 112, 113, 120, 130, 131, 132, 140, 141, 142, 999, 30));
  EXPECT_THAT(FieldNumbers(ProgressTracker::descriptor()), ElementsAre(1, 2, 3, 4, 10, 20));
  EXPECT_THAT(FieldNumbers(ProgressTracker::Step::descriptor()), ElementsAre(1, 2, 4, 10));
  EXPECT_THAT(FieldNumbers(ResourceEvent::descriptor()), ElementsAre(1, 2, 3, 4, 10));
  EXPECT_THAT(FieldNames(Warning::descriptor()),
              ElementsAre("target", "code", "summary", "summary_fallback", "details",
                          "details_fallback", "path"));
  EXPECT_EQ(Operation::descriptor()->FindFieldByName("request_headers")->json_name(),
            "requestHeaders");
  EXPECT_EQ(OperationAborted::descriptor()->FindFieldByName("aborted_by_operation_id")->json_name(),
            "abortedByOperationId");
}

TEST(CommonV1Test, ServiceErrorOneof) {
  const pb::OneofDescriptor* details = ServiceError::descriptor()->FindOneofByName("details");
  ASSERT_NE(details, nullptr);
  std::vector<std::string> members;
  for (int i = 0; i < details->field_count(); ++i)
    members.push_back(details->field(i)->message_type()->name());
  EXPECT_THAT(members, ElementsAre("BadRequest", "BadResourceState", "ResourceNotFound",
                                   "ResourceAlreadyExists", "OutOfRange", "PermissionDenied",
                                   "ResourceConflict", "OperationAborted", "OperationConflict",
                                   "TooManyRequests", "QuotaFailure", "NotEnoughResources",
                                   "InternalError"));

  ServiceError error;
  EXPECT_EQ(error.details_case(), ServiceError::DETAILS_NOT_SET);
  EXPECT_EQ(error.retry_type(), ServiceError::UNSPECIFIED);
  error.mutable_bad_request()->add_violations()->set_field("name");
  error.mutable_internal_error()->set_request_id("r1");
  EXPECT_EQ(error.details_case(), ServiceError::kInternalError);
  EXPECT_FALSE(error.has_bad_request());
  EXPECT_TRUE(error.bad_request().violations().empty());  // the default, not the old value
  error.mutable_quota_failure();
  EXPECT_FALSE(error.has_bad_request());
  EXPECT_TRUE(error.has_quota_failure());
}

TEST(CommonV1Test, DefaultsOfAnEmptyMessage) {
  const ResourceMetadata& metadata = ResourceMetadata::default_instance();
  EXPECT_EQ(metadata.parent_id(), "");
  EXPECT_EQ(metadata.resource_version(), 0);
  EXPECT_FALSE(metadata.has_created_at());
  EXPECT_TRUE(metadata.labels().empty());
  EXPECT_FALSE(Operation::default_instance().has_status());
  EXPECT_FALSE(Operation::default_instance().has_finished_at());
  EXPECT_TRUE(Operation::default_instance().request_headers().empty());
  EXPECT_EQ(Warning::default_instance().target(), Warning::TARGET_UNSPECIFIED);
  EXPECT_TRUE(BadRequest::default_instance().violations().empty());
  // An empty trailer value is a valid Warnings message with no warnings.
  Warnings warnings;
  EXPECT_TRUE(warnings.ParseFromString(""));
  EXPECT_THAT(warnings.warnings(), IsEmpty());
}

TEST(CommonV1Test, EnumsAndTheirTexts) {
  auto names = [](const pb::EnumDescriptor* e) {
    std::vector<std::pair<std::string, int>> out;
    for (int i = 0; i < e->value_count(); ++i)
      out.emplace_back(e->value(i)->name(), e->value(i)->number());
    return out;
  };
  using P = std::pair<std::string, int>;
  EXPECT_THAT(
      names(ServiceError::RetryType_descriptor()),
      ElementsAre(P{"UNSPECIFIED", 0}, P{"CALL", 1}, P{"UNIT_OF_WORK", 2}, P{"NOTHING", 3}));
  EXPECT_THAT(
      names(ResourceEvent::Level_descriptor()),
      ElementsAre(P{"UNSPECIFIED", 0}, P{"DEBUG", 1}, P{"INFO", 2}, P{"WARN", 3}, P{"ERROR", 4}));
  EXPECT_THAT(names(PreflightCheckContext::Action_descriptor()),
              ElementsAre(P{"UNSPECIFIED", 0}, P{"CREATE", 1}, P{"UPDATE", 2}, P{"DELETE", 3},
                          P{"RECREATE", 4}));
  EXPECT_THAT(names(PreflightCheckDiagnostic::Severity_descriptor()),
              ElementsAre(P{"UNSPECIFIED", 0}, P{"ERROR", 1}, P{"WARNING", 2}));
  EXPECT_THAT(names(Warning::Target_descriptor()),
              ElementsAre(P{"TARGET_UNSPECIFIED", 0}, P{"TARGET_CLI", 1}, P{"TARGET_TF", 2},
                          P{"TARGET_CONSOLE", 3}));
  const pb::EnumDescriptor* code = Warning::Code_descriptor();
  ASSERT_EQ(code->value_count(), 11);
  EXPECT_EQ(code->value(8)->name(), "CODE_INVALID_QUORIX_ID_REQUEST");
  EXPECT_EQ(code->value(10)->name(), "CODE_LIST_AGGREGATED_PARTIAL");
  EXPECT_EQ(code->value(10)->number(), 10);

  EXPECT_EQ(EnumText(ServiceError::UNIT_OF_WORK), "UNIT_OF_WORK");
  EXPECT_EQ(EnumText(static_cast<ServiceError::RetryType>(7)), "7");
  EXPECT_EQ(EnumText(static_cast<Warning::Code>(11)), "11");
}

// The rules of the request validator, as the registered descriptors carry them.
const buf::validate::FieldRules& Rules(const pb::Descriptor* d, const char* field) {
  return d->FindFieldByName(field)->options().GetExtension(buf::validate::field);
}

TEST(CommonV1Test, ValidationRules) {
  EXPECT_FALSE(Rules(ResourceMetadata::descriptor(), "id").has_required());
  EXPECT_TRUE(Rules(ResourceMetadata::descriptor(), "parent_id").required());
  EXPECT_EQ(Rules(ResourceMetadata::descriptor(), "name").string().max_bytes(), 1024u);
  EXPECT_TRUE(Rules(ResourceMetadata::descriptor(), "resource_version").int64().has_gte());
  EXPECT_EQ(Rules(ResourceMetadata::descriptor(), "resource_version").int64().gte(), 0);
  EXPECT_TRUE(Rules(GetByNameRequest::descriptor(), "parent_id").required());
  EXPECT_TRUE(Rules(GetByNameRequest::descriptor(), "name").required());
  EXPECT_EQ(Rules(GetByNameRequest::descriptor(), "name").string().max_bytes(), 1024u);
  EXPECT_EQ(Rules(Operation::descriptor(), "request_headers").map().keys().string().pattern(),
            "^[a-z][-a-z\\.]*$");
  EXPECT_TRUE(Rules(GetOperationRequest::descriptor(), "id").required());
  EXPECT_TRUE(Rules(ListOperationsRequest::descriptor(), "resource_id").required());
  EXPECT_FALSE(Rules(ListOperationsRequest::descriptor(), "page_size").has_required());
  EXPECT_EQ(Rules(ProgressTracker::WorkDone::descriptor(), "total_tick_count").int64().gt(), 0);
  EXPECT_TRUE(Rules(ProgressTracker::WorkDone::descriptor(), "done_tick_count").int64().has_gte());
  EXPECT_TRUE(Rules(ProgressTracker::Step::descriptor(), "started_at").required());
  EXPECT_TRUE(Rules(ResourceEvent::descriptor(), "level").required());
  EXPECT_TRUE(Rules(RecurrentResourceEvent::descriptor(), "last_occurrence").required());
  EXPECT_TRUE(Rules(RecurrentResourceEvent::descriptor(), "occurrence_count").int64().has_gt());
  for (const char* field : {"id", "resource_id"}) {
    const pb::Descriptor* d = std::string(field) == "id" ? GetOperationRequest::descriptor()
                                                         : ListOperationsRequest::descriptor();
    EXPECT_THAT(d->FindFieldByName(field)->options().GetExtension(quorix::vrid).resource(),
                ElementsAre("*"));
  }
}

TEST(CommonV1Test, FieldBehaviors) {
  auto behavior = [](const pb::Descriptor* d, const char* name) {
    const pb::FieldOptions& options = d->FindFieldByName(name)->options();
    std::vector<int> list;
    for (int i = 0; i < options.ExtensionSize(quorix::field_behavior); ++i) {
      list.push_back(options.GetExtension(quorix::field_behavior, i));
    }
    return list;
  };
  EXPECT_THAT(behavior(ResourceMetadata::descriptor(), "id"), ElementsAre(quorix::IDENTIFIER));
  EXPECT_THAT(behavior(ResourceMetadata::descriptor(), "updated_at"),
              ElementsAre(quorix::OUTPUT_ONLY));
  EXPECT_THAT(behavior(Operation::descriptor(), "status"),
              ElementsAre(quorix::MEANINGFUL_EMPTY_VALUE));
  EXPECT_THAT(behavior(ResourceEvent::descriptor(), "error"),
              ElementsAre(quorix::MEANINGFUL_EMPTY_VALUE));
  EXPECT_THAT(behavior(Operation::descriptor(), "request"), IsEmpty());
}

TEST(CommonV1Test, OperationService) {
  const pb::ServiceDescriptor* service =
      vosdk::proto::schema_testing::Pool().FindServiceByName("quorix.common.v1.OperationService");
  ASSERT_NE(service, nullptr);
  EXPECT_FALSE(service->options().HasExtension(quorix::api_service_name));
  ASSERT_EQ(service->method_count(), 2);
  EXPECT_EQ(service->method(0)->name(), "Get");
  EXPECT_EQ(service->method(0)->input_type(), GetOperationRequest::descriptor());
  EXPECT_EQ(service->method(0)->output_type(), Operation::descriptor());
  EXPECT_EQ(service->method(1)->name(), "List");
  EXPECT_EQ(service->method(1)->input_type(), ListOperationsRequest::descriptor());
  EXPECT_EQ(service->method(1)->output_type(), ListOperationsResponse::descriptor());
  EXPECT_FALSE(service->method(0)->client_streaming() || service->method(0)->server_streaming());
}

}  // namespace
}  // namespace quorix::common::v1
