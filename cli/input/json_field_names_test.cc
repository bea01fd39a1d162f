#include "cli/input/json_field_names.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json_check.h"
#include "cli/output/testdata/io_fixture.pb.h"

namespace quorix::cli::io {
namespace {

using ::quorix::cli::iotest::Everything;
using ::quorix::cli::iotest::ListResourcesResponse;
using ::quorix::cli::iotest::Resource;

// Each case names the member the fault must point at (its first occurrence after
// `after`), or none.
TEST(JsonFieldNamesTest, AFieldUnderBothItsNamesIsFoundWhereverItStands) {
  const struct {
    const google::protobuf::Descriptor* type;
    std::string doc;
    std::string problem;  // empty: the document passes
    std::string at;
    std::string after;
  } cases[] = {
      {Resource::descriptor(),
       R"({"metadata": {"parent_id": "project-a", "parentId": "project-b"}})",
       "metadata: duplicate field \"parentId\"", R"("parentId")", ""},
      // Either order, and the second name whatever it is.
      {Resource::descriptor(), R"({"metadata": {"parentId": "a", "parent_id": "b"}})",
       "metadata: duplicate field \"parent_id\"", R"("parent_id")", ""},
      {Everything::descriptor(), R"({"bigNumbers": [1], "big_numbers": [2]})",
       "duplicate field \"big_numbers\"", R"("big_numbers")", ""},
      // In a list's element, a map's value, a message in a message.
      {Resource::descriptor(), R"({"spec": {"items": [{"name": "a"}, {"name": "b", "count": 1}]}})",
       "", "", ""},
      {Everything::descriptor(),
       R"({"inners": [{"name": "a"}], "byNumber": {"1": {"name": "x"}}, "tree": {"child": {}}})",
       "", "", ""},
      {Resource::descriptor(),
       R"({"spec": {"parts": {"a": {"name": "x"}}, "sizeBytes": "1", "size_bytes": "2"}})",
       "spec: duplicate field \"size_bytes\"", R"("size_bytes")", ""},
      {Resource::descriptor(),
       R"({"spec": {"tree": {"children": [{"value": "a"}, {"child": {"value": "b"}}]}}})", "", "",
       ""},
      // An Any's payload is checked as the type it names.
      {Everything::descriptor(),
       R"({"any": {"@type": "type.googleapis.com/quorix.cli.iotest.ResourceSpec",)"
       R"( "size_bytes": "1", "sizeBytes": "2"}})",
       "any: duplicate field \"sizeBytes\"", R"("sizeBytes")", ""},
      {Everything::descriptor(),
       R"({"any": {"sizeBytes": "2", "size_bytes": "1",)"
       R"( "@type": "type.googleapis.com/quorix.cli.iotest.ResourceSpec"}})",
       "any: duplicate field \"size_bytes\"", R"("size_bytes")", ""},
      // Free JSON and unknown members are not fields of the message.
      {Everything::descriptor(),
       R"({"doc": {"big_numbers": 1, "bigNumbers": 2}, "nope": {"a": 1}, "nOpe": 2})", "", "", ""},
      // Map keys are data, whatever they look like.
      {Resource::descriptor(), R"({"metadata": {"labels": {"parent_id": "a", "parentId": "b"}}})",
       "", "", ""},
      // The path of a list's element and a map's value.
      {Everything::descriptor(),
       R"({"byNumber": {"1": {"name": "a"}, "2": {}}, "inners": [{}, {"name": "a"}]})", "", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.doc);
    ASSERT_EQ(CheckJson(c.doc), std::nullopt);
    const std::optional<JsonFault> fault = FindFieldNamedTwice(c.doc, *c.type);
    if (c.problem.empty()) {
      EXPECT_EQ(fault, std::nullopt);
      continue;
    }
    ASSERT_NE(fault, std::nullopt);
    EXPECT_EQ(fault->problem, c.problem);
    EXPECT_EQ(fault->pos, c.doc.find(c.at, c.after.empty() ? 0 : c.doc.find(c.after)));
  }
}

TEST(JsonFieldNamesTest, ThePathNamesTheElementAndAFlagsValueIsCheckedAlone) {
  const std::string doc = R"({"items": [{"metadata": {"name": "a"}},)"
                          R"( {"metadata": {"parent_id": "a", "name": "b", "parentId": "c"}}]})";
  auto fault = FindFieldNamedTwice(doc, *ListResourcesResponse::descriptor());
  ASSERT_NE(fault, std::nullopt);
  EXPECT_EQ(fault->problem, "items[1].metadata: duplicate field \"parentId\"");
  EXPECT_EQ(fault->pos, doc.find("\"parentId\""));

  // A flag's value alone, the value of one field: the path starts inside it.
  const google::protobuf::FieldDescriptor& items =
      *ListResourcesResponse::descriptor()->FindFieldByName("items");
  const std::string list =
      R"([{}, {"metadata": {"resourceVersion": "1", "resource_version": "2"}}])";
  fault = FindFieldNamedTwice(list, items);
  ASSERT_NE(fault, std::nullopt);
  EXPECT_EQ(fault->problem, "[1].metadata: duplicate field \"resource_version\"");
  EXPECT_EQ(fault->pos, list.find("\"resource_version\""));
  EXPECT_EQ(FindFieldNamedTwice(
                R"([{"metadata": {"parentId": "a"}}, {"metadata": {"parent_id": "b"}}])", items),
            std::nullopt);

  const google::protobuf::FieldDescriptor& metadata =
      *Resource::descriptor()->FindFieldByName("metadata");
  fault = FindFieldNamedTwice(R"({"parentId": "a", "parent_id": "b"})", metadata);
  ASSERT_NE(fault, std::nullopt);
  EXPECT_EQ(fault->problem, "duplicate field \"parent_id\"");
  EXPECT_EQ(fault->pos, 18u);
  // A scalar field's value has no members.
  EXPECT_EQ(FindFieldNamedTwice(R"("x")", *Everything::descriptor()->FindFieldByName("text")),
            std::nullopt);
}

}  // namespace
}  // namespace quorix::cli::io
