#include "vosdk/proto/fieldmask/grpcheader/reset_mask_header.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "quorix/iam/v1/service_account_service.pb.h"
#include "vosdk/proto/fieldmask/mask/parse.h"
#include "vosdk/proto/fieldmask/testdata/fieldmask_fixture.pb.h"
#include "vosdk/proto/fieldmask/testing/message_testing.h"

namespace vosdk::fieldmask::grpcheader {
namespace {

using protobuf::testing::MaskOf;
using protobuf::testing::Msg;
using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::quorix::iam::v1::DeleteServiceAccountRequest;
using ::quorix::iam::v1::UpdateServiceAccountRequest;
using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// The value of the one reset-mask header that `md` holds.
std::string ResetMaskValue(const Metadata& md) {
  const auto values = ValuesInOutgoingContext(md, kResetMaskHeader);
  EXPECT_EQ(values.size(), 1u);
  return values.empty() ? "<none>" : values.front();
}

TEST(ResetMaskHeaderTest, EnsureAddsTheRequestsResetMask) {
  struct Case {
    std::string request;  // an UpdateServiceAccountRequest in text format
    std::string value;
  };
  const std::vector<Case> cases = {
      // A request that sets nothing resets every top-level field.
      {"", "metadata,spec"},
      {R"(metadata { id: "serviceaccount-1" name: "n" } spec { description: "d" })",
       "metadata.(created_at,labels,parent_id,resource_version,updated_at),spec"},
      // Every field set: only the message fields remain, each with what it leaves empty.
      {R"(metadata { id: "i" parent_id: "p" name: "n" resource_version: 1
                     created_at { seconds: 1 nanos: 1 } updated_at { seconds: 2 nanos: 2 }
                     labels { key: "k" value: "v" } }
          spec { description: "d" })",
       "metadata.(created_at,updated_at),spec"},
  };
  for (const Case& c : cases) {
    auto md =
        EnsureMessageResetMaskInOutgoingContext({}, Msg<UpdateServiceAccountRequest>(c.request));
    ASSERT_THAT(md, IsOk());
    EXPECT_EQ(ResetMaskValue(*md), c.value) << c.request;
    EXPECT_THAT(*md, ElementsAre(Pair("x-resetmask", c.value)));
  }
  // A request without message fields, every field set: the empty value.
  auto md =
      EnsureMessageResetMaskInOutgoingContext({}, Msg<DeleteServiceAccountRequest>(R"(id: "x")"));
  ASSERT_THAT(md, IsOk());
  EXPECT_EQ(ResetMaskValue(*md), "");
}

TEST(ResetMaskHeaderTest, EnsureLeavesAnExistingHeaderAlone) {
  const UpdateServiceAccountRequest request;
  for (std::string_view name : {"X-ResetMask", "x-resetmask", "X-RESETMASK"}) {
    for (std::string_view text : {"spec.description", ""}) {
      auto with = AddMaskToOutgoingContext({{"other", "1"}}, name, MaskOf(text));
      ASSERT_THAT(with, IsOk());
      EXPECT_TRUE(IsResetMaskInOutgoingContext(*with)) << name;
      auto ensured = EnsureMessageResetMaskInOutgoingContext(*with, request);
      ASSERT_THAT(ensured, IsOk());
      EXPECT_EQ(*ensured, *with) << name << " " << text;
    }
  }
}

TEST(ResetMaskHeaderTest, OtherMetadataStaysAndTheGivenMetadataIsUnchanged) {
  const Metadata given = {{"authorization", "Bearer t"}, {"x-request-id", "r1"}};
  auto md = EnsureMessageResetMaskInOutgoingContext(given, UpdateServiceAccountRequest());
  ASSERT_THAT(md, IsOk());
  EXPECT_THAT(*md,
              UnorderedElementsAre(Pair("authorization", "Bearer t"), Pair("x-request-id", "r1"),
                                   Pair("x-resetmask", "metadata,spec")));
  EXPECT_EQ(given.size(), 2u);
  EXPECT_FALSE(IsResetMaskInOutgoingContext(given));
}

TEST(ResetMaskHeaderTest, AddingTwiceSendsTwoValuesInOrder) {
  auto once = AddResetMaskToOutgoingContext({}, MaskOf("b"));
  ASSERT_THAT(once, IsOk());
  auto twice = AddResetMaskToOutgoingContext(*once, MaskOf("a.(y,x)"));
  ASSERT_THAT(twice, IsOk());
  EXPECT_THAT(ValuesInOutgoingContext(*twice, "X-ResetMask"), ElementsAre("b", "a.(x,y)"));
  // Every value reads back as the mask it was made from.
  for (const std::string& v : ValuesInOutgoingContext(*twice, kResetMaskHeader)) {
    EXPECT_THAT(mask::Parse(v), IsOk());
  }
}

TEST(ResetMaskHeaderTest, ValueIsThePrintedMask) {
  auto md = AddMaskToOutgoingContext({}, "X-Custom", MaskOf("z,\"a-b\".c,*.q"));
  ASSERT_THAT(md, IsOk());
  EXPECT_THAT(*md, ElementsAre(Pair("x-custom", "\"a-b\".c,*.q,z")));
  EXPECT_TRUE(IsInOutgoingContext(*md, "X-CUSTOM"));
  EXPECT_FALSE(IsInOutgoingContext(*md, "X-ResetMask"));
}

TEST(ResetMaskHeaderTest, Failures) {
  mask::Mask deep;
  mask::Mask* node = &deep;
  for (int i = 0; i < 1000; ++i) node = &node->MutablePart("a");
  auto unprintable = AddResetMaskToOutgoingContext({{"k", "v"}}, deep);
  EXPECT_THAT(unprintable,
              IsErrorWithMessage(::testing::StartsWith("failed to marshal mask: a: a: ")));
  EXPECT_THAT(unprintable, IsErrorKind<mask::RecursionTooDeepError>());

  ::quorix::fieldmask::testdata::Node chain;
  auto* n = &chain;
  for (int i = 0; i < 1000; ++i) n = n->mutable_next();
  auto too_deep = EnsureMessageResetMaskInOutgoingContext({}, chain);
  EXPECT_THAT(too_deep, IsErrorWithMessage(::testing::StartsWith(
                            "failed to get mask from message: failed to collect modification mask: "
                            "quorix.fieldmask.testdata.Node: ")));
  EXPECT_THAT(too_deep, IsErrorKind<mask::RecursionTooDeepError>());
}

}  // namespace
}  // namespace vosdk::fieldmask::grpcheader
