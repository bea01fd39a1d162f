#include "vosdk/proto/textformat/walk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "quorix/common/v1/error.pb.h"
#include "quorix/common/v1/operation.pb.h"
#include "vosdk/proto/textformat/testdata/text_fixture.pb.h"

namespace vosdk::proto::textformat {
namespace {

namespace pb = google::protobuf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::vector<std::string> Names(const std::vector<const pb::FieldDescriptor*>& fields) {
  std::vector<std::string> names;
  for (const pb::FieldDescriptor* f : fields) names.push_back(f->name());
  return names;
}

TEST(WalkTest, FieldsInDeclarationOrderNotNumberOrder) {
  quorix::common::v1::Operation op;
  op.set_id("op");
  op.mutable_progress_data();              // 9, declared last
  op.mutable_status();                     // 10
  op.set_resource_id("disk");              // 7
  (*op.mutable_request_headers())["x-a"];  // 11, declared before 7
  op.mutable_request();                    // 6
  EXPECT_THAT(Names(SetFieldsInOrder(op)), ElementsAre("id", "request", "request_headers",
                                                       "resource_id", "status", "progress_data"));
}

TEST(WalkTest, OneofMemberStandsWhereDeclared) {
  quorix::common::v1::ServiceError error;
  error.set_retry_type(quorix::common::v1::ServiceError::CALL);  // 30, declared after 999
  error.mutable_internal_error();                                // 999
  error.set_service("iam");
  EXPECT_THAT(Names(SetFieldsInOrder(error)),
              ElementsAre("service", "internal_error", "retry_type"));
}

TEST(WalkTest, PresenceAndZeroValues) {
  // Proto3 fields without presence count as set only when not zero; an empty present
  // message counts as set.
  quorix::common::v1::Operation op;
  op.set_id("");
  EXPECT_THAT(SetFieldsInOrder(op), IsEmpty());
  op.mutable_created_at();
  EXPECT_THAT(Names(SetFieldsInOrder(op)), ElementsAre("created_at"));

  // Proto2 fields with presence count when present, also with their default value.
  texttest::Everything e;
  e.set_flag(false);
  e.set_big(0);
  EXPECT_THAT(Names(SetFieldsInOrder(e)), ElementsAre("big", "flag"));
}

TEST(WalkTest, ExtensionsFollowFieldsByNumber) {
  texttest::Everything e;
  e.SetExtension(texttest::note, "n");
  e.SetExtension(texttest::rank, 1);
  e.set_name("x");
  EXPECT_THAT(Names(SetFieldsInOrder(e)), ElementsAre("name", "rank", "note"));
}

TEST(WalkTest, MapEntriesByKey) {
  texttest::Everything e;
  (*e.mutable_by_number())[10] = "ten";
  (*e.mutable_by_number())[-3] = "minus three";
  (*e.mutable_by_number())[2] = "two";
  std::vector<int> keys;
  for (const pb::Message* entry :
       MapEntriesByKey(e, *e.GetDescriptor()->FindFieldByName("by_number"))) {
    keys.push_back(entry->GetReflection()->GetInt32(*entry, entry->GetDescriptor()->map_key()));
  }
  EXPECT_THAT(keys, ElementsAre(-3, 2, 10));

  (*e.mutable_by_flag())[true] = "yes";
  (*e.mutable_by_flag())[false] = "no";
  std::vector<bool> flags;
  for (const pb::Message* entry :
       MapEntriesByKey(e, *e.GetDescriptor()->FindFieldByName("by_flag"))) {
    flags.push_back(entry->GetReflection()->GetBool(*entry, entry->GetDescriptor()->map_key()));
  }
  EXPECT_THAT(flags, ElementsAre(false, true));
}

TEST(WalkTest, MapEntryAlwaysHasKeyAndValue) {
  texttest::Everything e;
  (*e.mutable_by_number())[0] = "";
  const auto entries = MapEntriesByKey(e, *e.GetDescriptor()->FindFieldByName("by_number"));
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_THAT(Names(SetFieldsInOrder(*entries[0])), ElementsAre("key", "value"));
}

TEST(WalkTest, ExpandAny) {
  quorix::common::v1::ServiceError error;
  error.set_code("NotFound");
  pb::Any any;
  any.PackFrom(error);
  auto expanded = ExpandAny(any);
  ASSERT_NE(expanded, nullptr);
  EXPECT_EQ(expanded->SerializeAsString(), error.SerializeAsString());

  any.set_type_url("type.googleapis.com/no.such.Type");
  EXPECT_EQ(ExpandAny(any), nullptr);
  EXPECT_EQ(ExpandAny(error), nullptr);  // not an Any
}

}  // namespace
}  // namespace vosdk::proto::textformat
