#include "vosdk/proto/registry/registry.h"

#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "quorix/common/v1/error.pb.h"
#include "quorix/common/v1/metadata.pb.h"
#include "vosdk/proto/registry/read_message.h"

namespace vosdk::proto {
namespace {

namespace pb = google::protobuf;
using ::quorix::IsErrorWithMessage;

TEST(RegistryTest, FindsTypesByNameAndUrl) {
  const pb::Descriptor* type = quorix::common::v1::ResourceMetadata::descriptor();
  EXPECT_EQ(FindMessageType("quorix.common.v1.ResourceMetadata"), type);
  EXPECT_EQ(FindMessageTypeByUrl("type.googleapis.com/quorix.common.v1.ResourceMetadata"), type);
  // Any prefix, or none: the name is what follows the last slash.
  EXPECT_EQ(FindMessageTypeByUrl("example.com/a/b/quorix.common.v1.ResourceMetadata"), type);
  EXPECT_EQ(FindMessageTypeByUrl("quorix.common.v1.ResourceMetadata"), type);
  EXPECT_EQ(FindMessageTypeByUrl("type.googleapis.com/quorix.common.v1.Nothing"), nullptr);
  EXPECT_EQ(FindMessageTypeByUrl(""), nullptr);
  EXPECT_EQ(FindMessageTypeByUrl("type.googleapis.com/"), nullptr);
  EXPECT_EQ(TypeUrl(*type), "type.googleapis.com/quorix.common.v1.ResourceMetadata");
}

TEST(RegistryTest, PackAndUnpackRoundTrip) {
  quorix::common::v1::ServiceError error;
  error.set_service("compute");
  error.mutable_resource_not_found()->set_resource_id("computeinstance-1");
  pb::Any any;
  ASSERT_THAT(PackAny(error, any), quorix::IsOk());
  EXPECT_EQ(any.type_url(), "type.googleapis.com/quorix.common.v1.ServiceError");

  auto unpacked = UnpackAny(any);
  ASSERT_THAT(unpacked, quorix::IsOk());
  EXPECT_EQ((*unpacked)->GetDescriptor(), quorix::common::v1::ServiceError::descriptor());
  EXPECT_EQ((*unpacked)->SerializeAsString(), error.SerializeAsString());
}

TEST(RegistryTest, UnpackDropsUnknownFields) {
  quorix::common::v1::ResourceMetadata metadata;
  metadata.set_name("disk");
  metadata.GetReflection()->MutableUnknownFields(&metadata)->AddVarint(99, 7);
  auto unpacked = UnpackAny("type.googleapis.com/quorix.common.v1.ResourceMetadata",
                            metadata.SerializeAsString());
  ASSERT_THAT(unpacked, quorix::IsOk());
  EXPECT_TRUE((*unpacked)->GetReflection()->GetUnknownFields(**unpacked).empty());
  EXPECT_EQ(dynamic_cast<quorix::common::v1::ResourceMetadata&>(**unpacked).name(), "disk");
}

TEST(RegistryTest, UnpackErrors) {
  EXPECT_THAT(UnpackAny("type.googleapis.com/no.such.Type", ""),
              IsErrorWithMessage(R"(unknown message type "type.googleapis.com/no.such.Type")"));
  // Field 3 of ResourceMetadata is a string; a truncated length prefix cannot decode.
  EXPECT_THAT(
      UnpackAny("type.googleapis.com/quorix.common.v1.ResourceMetadata",
                "\x1a\x05"
                "ab"),
      IsErrorWithMessage(R"(decode "quorix.common.v1.ResourceMetadata": payload is malformed)"));
}

// A packed message is read as deep as an answer is: what the answer held, its Any holds.
TEST(RegistryTest, UnpackReadsAsDeepAsTheWalksGo) {
  auto nested = [](int levels) {  // a ListValue, then a Value and a ListValue by turns
    google::protobuf::ListValue root;
    google::protobuf::ListValue* list = &root;
    google::protobuf::Value* value = nullptr;
    for (int level = 1; level <= levels; ++level) {
      if (level % 2 == 1) value = list->add_values();
      if (level % 2 == 0) list = value->mutable_list_value();
    }
    return root.SerializeAsString();
  };
  constexpr char kUrl[] = "type.googleapis.com/google.protobuf.ListValue";
  EXPECT_THAT(UnpackAny(kUrl, nested(kMaxNesting)), quorix::IsOk());
  EXPECT_THAT(UnpackAny(kUrl, nested(kMaxNesting + 1)),
              IsErrorWithMessage(R"(decode "google.protobuf.ListValue": it nests messages 1001 )"
                                 "levels deep, deeper than 1000, the most this program reads"));
}

}  // namespace
}  // namespace vosdk::proto
