#include "vosdk/proto/fieldmask/protobuf/get_at_path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "quorix/iam/v1/service_account.pb.h"
#include "vosdk/proto/fieldmask/protobuf/errors.h"
#include "vosdk/proto/fieldmask/testdata/fieldmask_fixture.pb.h"
#include "vosdk/proto/fieldmask/testing/message_testing.h"

namespace vosdk::fieldmask::protobuf {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using mask::FieldPath;
using ::quorix::fieldmask::testdata::MapKeys;
using ::quorix::fieldmask::testdata::Node;
using ::quorix::fieldmask::testdata::Resource;
using testing::Msg;

// A value as text: a message in text format, a scalar as it prints, a list or map by size.
std::string Show(const Value& v) {
  if (!v.IsValid()) return "<none>";
  if (const Message* m = v.AsMessage()) return "{" + m->ShortDebugString() + "}";
  const Message& h = *v.holder();
  const FieldDescriptor* f = v.field();
  const auto* r = h.GetReflection();
  if (v.IsRepeated()) return "[" + std::to_string(r->FieldSize(h, f)) + "]";
  std::string out;
  if (v.index() >= 0) {
    google::protobuf::TextFormat::PrintFieldValueToString(h, f, v.index(), &out);
  } else {
    google::protobuf::TextFormat::PrintFieldValueToString(h, f, -1, &out);
  }
  return out;
}

struct GetCase {
  FieldPath path;
  std::string value;
  std::string field;  // full name of the descriptor, "" for none
  std::string error;  // "" for none
};

class GetAtFieldPathTest : public ::testing::TestWithParam<GetCase> {};

constexpr std::string_view kResource = R"(
    name: "n" spec { a: "a" child { b: 3 } }
    items { a: "i0" } items { a: "i1" } tags: "t0"
    children { key: "k" value { a: "x" } } labels { key: "env" value: "prod" }
    url: "u")";

TEST_P(GetAtFieldPathTest, FindsTheValue) {
  const Resource m = Msg<Resource>(kResource);
  const GetCase& c = GetParam();
  const AtPath at = GetAtFieldPath(m, c.path);
  EXPECT_EQ(Show(at.value), c.value) << c.path.String();
  EXPECT_EQ(at.field ? at.field->full_name() : "", c.field) << c.path.String();
  EXPECT_EQ(at.error ? at.error->Message() : "", c.error) << c.path.String();
}

constexpr std::string_view kR = "quorix.fieldmask.testdata.Resource.";
std::string R(std::string_view f) { return std::string(kR) + std::string(f); }

INSTANTIATE_TEST_SUITE_P(
    Paths, GetAtFieldPathTest,
    ::testing::Values(
        GetCase{FieldPath(), "{" + Msg<Resource>(kResource).ShortDebugString() + "}", "", ""},
        GetCase{FieldPath{"name"}, "\"n\"", R("name"), ""},
        // Without presence an unset field still has its value; with presence it has none.
        GetCase{FieldPath{"size"}, "0", R("size"), ""},
        GetCase{FieldPath{"count"}, "<none>", R("count"), ""},
        // An unset message field reads as an empty message.
        GetCase{FieldPath{"out_spec"}, "{}", R("out_spec"), ""},
        GetCase{FieldPath{"spec", "child", "b"}, "3", "quorix.fieldmask.testdata.Inner.b", ""},
        GetCase{FieldPath{"items"}, "[2]", R("items"), ""},
        GetCase{FieldPath{"items", "1"}, "{a: \"i1\"}", R("items"), ""},
        GetCase{FieldPath{"items", "+1", "a"}, "\"i1\"", "quorix.fieldmask.testdata.Inner.a", ""},
        GetCase{FieldPath{"items", "2"}, "<none>", "", "items[2]: out of list bounds"},
        GetCase{FieldPath{"items", "-1"}, "<none>", "", "items[-1]: out of list bounds"},
        GetCase{FieldPath{"items", "x"}, "<none>", "", "items.x: failed to convert to list index"},
        GetCase{FieldPath{"tags", "0", "x"}, "\"t0\"", R("tags"),
                "tags[0]: found basic type in the middle of the path, can't descend deeper"},
        GetCase{FieldPath{"children", "k", "a"}, "\"x\"", "quorix.fieldmask.testdata.Inner.a", ""},
        GetCase{FieldPath{"children", "k"}, "{a: \"x\"}", R("ChildrenEntry.value"), ""},
        GetCase{FieldPath{"children", "z"}, "<none>", R("ChildrenEntry.value"),
                "children[z]: field name not found"},
        GetCase{FieldPath{"children", "z", "a"}, "<none>", R("ChildrenEntry.value"),
                "children[z]: field name not found"},
        GetCase{FieldPath{"labels", "env"}, "\"prod\"", R("LabelsEntry.value"), ""},
        GetCase{FieldPath{"labels", "env", "x"}, "\"prod\"", R("LabelsEntry.value"),
                "labels[env]: found basic type in the middle of the path, can't descend deeper"},
        GetCase{FieldPath{"name", "x"}, "\"n\"", R("name"),
                "name: found basic type in the middle of the path, can't descend deeper"},
        GetCase{FieldPath{"spec", "zzz"}, "<none>", "", "spec: zzz: field name not found"},
        GetCase{FieldPath{"zzz"}, "<none>", "", "zzz: field name not found"},
        // A oneof's name reads its set member, and nothing when none is set.
        GetCase{FieldPath{"source"}, "\"u\"", R("url"), ""},
        GetCase{FieldPath{"frozen"}, "<none>", "", ""},
        GetCase{FieldPath{"source", "x"}, "\"u\"", R("url"),
                "source: found basic type in the middle of the path, can't descend deeper"}));

TEST(GetAtFieldPathTest, LabelsOfIamResourceMetadata) {
  using ::quorix::iam::v1::ServiceAccount;
  const ServiceAccount sa = Msg<ServiceAccount>(R"(metadata { labels { key: "k" value: "v" } })");
  const AtPath found = GetAtFieldPath(sa, FieldPath{"metadata", "labels", "k"});
  EXPECT_EQ(Show(found.value), "\"v\"");
  EXPECT_FALSE(found.error);
  const AtPath missing = GetAtFieldPath(sa, FieldPath{"metadata", "labels", "x"});
  EXPECT_FALSE(missing.value.IsValid());
  ASSERT_TRUE(missing.error);
  EXPECT_EQ(missing.error->Message(), "metadata: labels[x]: field name not found");
  EXPECT_TRUE(missing.error->Is<FieldNameNotFoundError>());
}

TEST(GetAtFieldPathTest, MapKeysOfEveryKind) {
  const MapKeys m = Msg<MapKeys>(R"(
      i64 { key: -5 value { a: "i64" } } u64 { key: 18446744073709551615 value { a: "u64" } }
      i32 { key: 7 value { a: "i32" } } s32 { key: -2 value { a: "s32" } }
      f32 { key: 4294967295 value { a: "f32" } } flags { key: true value { a: "on" } }
      names { key: "a b" value { a: "name" } } numbered { key: 1 value: "one" })");
  const auto get = [&](FieldPath p) {
    const AtPath at = GetAtFieldPath(m, p);
    return at.error ? at.error->Message() : Show(at.value);
  };
  EXPECT_EQ(get(FieldPath{"i64", "-5", "a"}), "\"i64\"");
  EXPECT_EQ(get(FieldPath{"u64", "18446744073709551615", "a"}), "\"u64\"");
  EXPECT_EQ(get(FieldPath{"i32", "007", "a"}), "\"i32\"");
  EXPECT_EQ(get(FieldPath{"i32", "+7", "a"}), "\"i32\"");
  EXPECT_EQ(get(FieldPath{"s32", "-2", "a"}), "\"s32\"");
  EXPECT_EQ(get(FieldPath{"f32", "4294967295", "a"}), "\"f32\"");
  EXPECT_EQ(get(FieldPath{"flags", "T", "a"}), "\"on\"");
  EXPECT_EQ(get(FieldPath{"flags", "1", "a"}), "\"on\"");
  EXPECT_EQ(get(FieldPath{"flags", "False"}), "flags[False]: field name not found");
  EXPECT_EQ(get(FieldPath{"names", "a b", "a"}), "\"name\"");
  EXPECT_EQ(get(FieldPath{"numbered", "1"}), "\"one\"");
  EXPECT_EQ(get(FieldPath{"u64", "-1"}),
            "u64.-1: failed to convert to map key: failed to convert to uint64 map key: "
            "parsing \"-1\": invalid syntax");
  EXPECT_EQ(get(FieldPath{"i32", "2147483648"}),
            "i32.2147483648: failed to convert to map key: failed to convert to int32 map key: "
            "parsing \"2147483648\": value out of range");
  EXPECT_EQ(get(FieldPath{"i64", "x"}),
            "i64.x: failed to convert to map key: failed to convert to int64 map key: "
            "parsing \"x\": invalid syntax");
  EXPECT_EQ(get(FieldPath{"u32", "4294967296"}),
            "u32.4294967296: failed to convert to map key: failed to convert to uint32 map key: "
            "parsing \"4294967296\": value out of range");
  EXPECT_EQ(get(FieldPath{"flags", "yes"}),
            "flags.yes: failed to convert to map key: failed to convert to bool map key: "
            "parsing \"yes\": invalid syntax");
}

TEST(GetAtFieldPathTest, StopsAtDepthLimit) {
  Node chain;
  Node* n = &chain;
  std::vector<mask::FieldKey> keys;
  for (int i = 0; i < 1000; ++i) {
    n = n->mutable_next();
    keys.push_back("next");
  }
  const AtPath ok = GetAtFieldPath(chain, FieldPath(keys));
  EXPECT_FALSE(ok.error);
  keys.push_back("leaf");
  const AtPath deep = GetAtFieldPath(chain, FieldPath(keys));
  ASSERT_TRUE(deep.error);
  EXPECT_TRUE(deep.error->Is<mask::RecursionTooDeepError>());
  EXPECT_THAT(deep.error->Message(), ::testing::EndsWith("next: recursion too deep"));
}

}  // namespace
}  // namespace vosdk::fieldmask::protobuf
