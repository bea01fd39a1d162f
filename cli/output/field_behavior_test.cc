#include "cli/output/field_behavior.h"

#include <gmock/gmock.h>
#include <google/protobuf/struct.pb.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include "cli/output/testing/test_messages.h"

namespace quorix::cli::io {
namespace {

using quorix::cli::iotest::Resource;
using quorix::cli::iotest::ResourceSpec;

const google::protobuf::FieldDescriptor& SpecField(std::string_view name) {
  return *ResourceSpec::descriptor()->FindFieldByName(std::string(name));
}

TEST(FieldBehaviorTest, Tests) {
  EXPECT_TRUE(IsRequired(SpecField("description")));
  EXPECT_FALSE(IsRequired(SpecField("min_one")));       // rules without `required`
  EXPECT_FALSE(IsRequired(SpecField("not_required")));  // `required` false
  EXPECT_FALSE(IsRequired(SpecField("color")));
  EXPECT_TRUE(IsOneofRequired(*ResourceSpec::descriptor()->FindOneofByName("source")));
  EXPECT_TRUE(IsFieldDeprecated(SpecField("old")));
  EXPECT_FALSE(IsFieldDeprecated(SpecField("color")));
  EXPECT_TRUE(IsOutputOnly(SpecField("public_out")));
  EXPECT_FALSE(IsOutputOnly(SpecField("size_bytes")));  // IMMUTABLE only
  EXPECT_TRUE(IsOutputOnly(*Resource::descriptor()->FindFieldByName("status")));
  EXPECT_TRUE(IsMeaningfulEmpty(SpecField("meaningful")));
  const auto* metadata = quorix::common::v1::ResourceMetadata::descriptor();
  EXPECT_TRUE(IsIdentifier(*metadata->FindFieldByName("id")));
  EXPECT_FALSE(IsIdentifier(*metadata->FindFieldByName("name")));
  EXPECT_TRUE(IsRequired(*metadata->FindFieldByName("parent_id")));
}

TEST(FieldBehaviorTest, WellKnownTypes) {
  const auto* everything = quorix::cli::iotest::Everything::descriptor();
  const auto type = [&](std::string_view field) {
    return everything->FindFieldByName(std::string(field))->message_type();
  };
  EXPECT_TRUE(IsTimestamp(*type("at")));
  EXPECT_TRUE(IsDuration(*type("took")));
  EXPECT_TRUE(IsAny(*type("any")));
  for (std::string_view f : {"at", "took", "any"}) EXPECT_TRUE(IsWellKnown(*type(f))) << f;
  EXPECT_FALSE(IsWellKnown(*google::protobuf::Struct::descriptor()));
  EXPECT_FALSE(IsWellKnown(*google::protobuf::Int64Value::descriptor()));
}

TEST(FieldBehaviorTest, RemoveOutputOnlyFieldsAtEveryDepth) {
  quorix::cli::iotest::ListResourcesResponse list;
  *list.add_items() = testmsg::SampleResource("disk-1", "data");
  Resource& r = *list.mutable_items(0);
  r.mutable_spec()->set_public_out("x");
  RemoveOutputOnlyFields(&list);
  const auto& md = r.metadata();
  EXPECT_FALSE(md.has_created_at());
  EXPECT_FALSE(md.has_updated_at());
  EXPECT_EQ(md.id(), "disk-1");
  EXPECT_EQ(md.parent_id(), "project-e00");
  EXPECT_EQ(md.name(), "data");
  EXPECT_EQ(md.labels().size(), 1u);
  EXPECT_FALSE(r.has_status());
  EXPECT_TRUE(r.spec().public_out().empty());
  EXPECT_EQ(r.spec().description(), "data disk");
  RemoveOutputOnlyFields(nullptr);  // nothing happens
}

TEST(FieldBehaviorTest, CleanWalksMapsOfMessagesOnly) {
  ResourceSpec spec;
  (*spec.mutable_parts())["a"].set_name("drop");
  (*spec.mutable_parts())["a"].set_count(1);
  (*spec.mutable_plain_parts())["name"] = "kept";
  spec.add_items()->set_name("drop");
  std::vector<std::string> seen;
  CleanProtoFields(&spec, [&](const google::protobuf::FieldDescriptor& f,
                              const google::protobuf::Message& holder) {
    seen.push_back(holder.GetDescriptor()->name() + "." + f.name());
    return f.name() == "name";
  });
  EXPECT_TRUE(spec.parts().at("a").name().empty());
  EXPECT_EQ(spec.parts().at("a").count(), 1);
  EXPECT_TRUE(spec.items(0).name().empty());
  EXPECT_EQ(spec.plain_parts().at("name"), "kept");
  EXPECT_THAT(seen, ::testing::Contains("Inner.name"));
  EXPECT_THAT(seen, ::testing::Not(::testing::Contains("PlainPartsEntry.value")));
}

}  // namespace
}  // namespace quorix::cli::io
