#include "vosdk/proto/fieldmask/protobuf/behavior.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "quorix/common/v1/metadata.pb.h"
#include "vosdk/proto/fieldmask/protobuf/map_key.h"
#include "vosdk/proto/fieldmask/testdata/fieldmask_fixture.pb.h"
#include "vosdk/proto/fieldmask/testing/message_testing.h"

namespace vosdk::fieldmask::protobuf {
namespace {

using ::quorix::fieldmask::testdata::MapKeys;
using ::quorix::fieldmask::testdata::Resource;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using testing::Msg;

const google::protobuf::FieldDescriptor& F(std::string_view name) {
  return *Resource::descriptor()->FindFieldByName(std::string(name));
}

TEST(BehaviorTest, ReadsFieldBehaviours) {
  EXPECT_THAT(FieldBehaviors(F("name")), IsEmpty());
  EXPECT_THAT(FieldBehaviors(F("id")), ElementsAre(::quorix::IMMUTABLE));
  EXPECT_THAT(FieldBehaviors(F("both")), ElementsAre(::quorix::INPUT_ONLY, ::quorix::IMMUTABLE));
  EXPECT_TRUE(IsOutputOnly(F("created")));
  EXPECT_FALSE(IsOutputOnly(F("id")));
  const auto* metadata = ::quorix::common::v1::ResourceMetadata::descriptor();
  EXPECT_TRUE(IsOutputOnly(*metadata->FindFieldByName("created_at")));
  EXPECT_FALSE(IsOutputOnly(*metadata->FindFieldByName("id")));  // IDENTIFIER only
  EXPECT_THAT(OneofBehaviors(*Resource::descriptor()->FindOneofByName("frozen")),
              ElementsAre(::quorix::IMMUTABLE));
  EXPECT_THAT(OneofBehaviors(*Resource::descriptor()->FindOneofByName("source")), IsEmpty());
}

TEST(BehaviorTest, SkipsImmutableFieldsAndUnsetMembersOfImmutableOneofs) {
  EXPECT_TRUE(IsSkippedImmutable(F("id"), true));
  EXPECT_TRUE(IsSkippedImmutable(F("id"), false));
  EXPECT_TRUE(IsSkippedImmutable(F("both"), false));
  EXPECT_TRUE(IsSkippedImmutable(F("frozen_a"), false));
  EXPECT_FALSE(IsSkippedImmutable(F("frozen_a"), true));
  EXPECT_FALSE(IsSkippedImmutable(F("url"), false));
  EXPECT_FALSE(IsSkippedImmutable(F("created"), false));
  // The synthetic oneof of an optional field carries no behaviour.
  EXPECT_FALSE(IsSkippedImmutable(F("count"), false));
}

TEST(MapKeyTest, KeysToText) {
  const MapKeys m = Msg<MapKeys>(R"(
      i64 { key: -5 value {} } u64 { key: 18446744073709551615 value {} }
      flags { key: false value {} } names { key: "a.b" value {} } s32 { key: -7 value {} })");
  const auto key = [&](std::string_view field) {
    const auto* f = MapKeys::descriptor()->FindFieldByName(std::string(field));
    return MapKeyToFieldKey(m.GetReflection()->GetRepeatedMessage(m, f, 0));
  };
  EXPECT_EQ(key("i64"), "-5");
  EXPECT_EQ(key("u64"), "18446744073709551615");
  EXPECT_EQ(key("flags"), "false");
  EXPECT_EQ(key("names"), "a.b");
  EXPECT_EQ(key("s32"), "-7");
}

TEST(MapKeyTest, TextToKeysByKind) {
  struct Case {
    std::string field;
    std::string text;
    std::string want;  // the canonical key, or the error
  };
  const std::vector<Case> cases = {
      {"i64", "-9223372036854775808", "-9223372036854775808"},
      {"s64", "+12", "12"},
      {"sf64", "9223372036854775808",
       "failed to convert to int64 map key: parsing \"9223372036854775808\": value out of range"},
      {"u64", "18446744073709551615", "18446744073709551615"},
      {"f64", "+1", "failed to convert to uint64 map key: parsing \"+1\": invalid syntax"},
      {"i32", "-2147483648", "-2147483648"},
      {"s32", "1e3", "failed to convert to int32 map key: parsing \"1e3\": invalid syntax"},
      {"sf32", "", "failed to convert to int32 map key: parsing \"\": invalid syntax"},
      {"u32", "4294967295", "4294967295"},
      {"f32", "-0", "failed to convert to uint32 map key: parsing \"-0\": invalid syntax"},
      {"flags", "t", "true"},
      {"flags", "TRUE", "true"},
      {"flags", "0", "false"},
      {"flags", "F", "false"},
      {"flags", "tRuE", "failed to convert to bool map key: parsing \"tRuE\": invalid syntax"},
      {"names", "", ""},
      {"names", "any text", "any text"},
  };
  for (const Case& c : cases) {
    const auto* f = MapKeys::descriptor()->FindFieldByName(c.field);
    auto got = MapKeyFromFieldKey(c.text, *f->message_type()->map_key());
    EXPECT_EQ(got ? *got : got.error().Message(), c.want) << c.field << " " << c.text;
  }
  // A key field of another kind (not possible in a map, but possible in a call).
  auto bad = MapKeyFromFieldKey("1", *Resource::descriptor()->FindFieldByName("ratio"));
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().Message(), "unsupported map key kind double");
}

}  // namespace
}  // namespace vosdk::fieldmask::protobuf
