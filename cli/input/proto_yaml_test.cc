#include "cli/input/proto_yaml.h"

#include <gmock/gmock.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <cmath>

#include "base/testing/error_matchers.h"
#include "cli/output/output.h"
#include "cli/output/testing/test_messages.h"

namespace quorix::cli::io {
namespace {

using quorix::cli::iotest::Everything;
using quorix::cli::iotest::Resource;
using ::testing::HasSubstr;

bool SameMessage(const google::protobuf::Message& a, const google::protobuf::Message& b,
                 std::string* diff) {
  google::protobuf::util::MessageDifferencer differ;
  differ.ReportDifferencesToString(diff);
  return differ.Compare(a, b);
}

TEST(ProtoYamlTest, ReadsWhatTheWriterWrites) {
  const Everything original = testmsg::FullEverything();
  const std::string yaml = MarshalYAML(original, false).value();
  Everything decoded;
  ASSERT_THAT(UnmarshalYAML(yaml, &decoded), IsOk()) << yaml;
  std::string diff;
  EXPECT_TRUE(SameMessage(original, decoded, &diff)) << diff;
  // So does the JSON text, which is YAML too.
  Everything from_json;
  ASSERT_THAT(UnmarshalYAML(MarshalJSON(original, false).value(), &from_json), IsOk());
  EXPECT_TRUE(SameMessage(original, from_json, &diff)) << diff;
}

TEST(ProtoYamlTest, WhatPeopleType) {
  Everything m;
  ASSERT_THAT(UnmarshalYAML(R"(
# a comment
i32: 0x10
i64: 1e3
u64: "18446744073709551615"
dbl: .inf
flt: -1.5
flag: True
color: dark_blue           # any letter case
colors: [red, Dark_Blue, 7]
text: 'it''s'
raw: aGk                   # base64 without padding
bigNumbers: [1, "2"]       # JSON name
labels: {a: "1", b: 2}
by_number: {3: {name: three}}
by_flag: {true: t}
maybe: null
at: 2024-05-01T12:00:00+02:00
took: 1h30m
paths: spec.sizeBytes,metadata.labels
doc: {n: 1, s: text, t: yes, q: "1", z: ~, l: [1, two]}
value: [1, {a: null}]
any: {"@type": type.googleapis.com/quorix.cli.iotest.Inner, name: packed}
wrapped_i64: "64"
tree: {child: {child: {value: deep}}}
inner:
  name: &anchor shared
choice_text: *anchor
)",
                            &m),
              IsOk());
  EXPECT_EQ(m.i32(), 16);
  EXPECT_EQ(m.i64(), 1000);
  EXPECT_EQ(m.u64(), 18446744073709551615u);
  EXPECT_TRUE(std::isinf(m.dbl()));
  EXPECT_EQ(m.flt(), -1.5f);
  EXPECT_TRUE(m.flag());
  EXPECT_EQ(m.color(), quorix::cli::iotest::DARK_BLUE);
  ASSERT_EQ(m.colors_size(), 3);
  EXPECT_EQ(m.colors(1), quorix::cli::iotest::DARK_BLUE);
  EXPECT_EQ(static_cast<int>(m.colors(2)), 7);
  EXPECT_EQ(m.text(), "it's");
  EXPECT_EQ(m.raw(), "hi");
  EXPECT_EQ(m.big_numbers_size(), 2);
  EXPECT_EQ(m.labels().at("b"), "2");
  EXPECT_EQ(m.by_number().at(3).name(), "three");
  EXPECT_EQ(m.by_flag().at(true), "t");
  EXPECT_FALSE(m.has_maybe());
  EXPECT_EQ(m.at().seconds(), 1714557600);
  EXPECT_EQ(m.took().seconds(), 5400);
  EXPECT_THAT(m.paths().paths(), ::testing::ElementsAre("spec.size_bytes", "metadata.labels"));
  EXPECT_EQ(m.doc().fields().at("n").number_value(), 1);
  EXPECT_EQ(m.doc().fields().at("t").string_value(), "yes");
  EXPECT_EQ(m.doc().fields().at("q").string_value(), "1");
  EXPECT_TRUE(m.doc().fields().at("z").has_null_value());
  EXPECT_EQ(m.doc().fields().at("l").list_value().values(1).string_value(), "two");
  EXPECT_TRUE(m.value().list_value().values(1).struct_value().fields().at("a").has_null_value());
  quorix::cli::iotest::Inner packed;
  ASSERT_TRUE(m.any().UnpackTo(&packed));
  EXPECT_EQ(packed.name(), "packed");
  EXPECT_EQ(m.wrapped_i64().value(), 64);
  EXPECT_EQ(m.tree().child().child().value(), "deep");
  EXPECT_EQ(m.choice_text(), "shared");
}

TEST(ProtoYamlTest, ErrorsNameThePlace) {
  struct Case {
    std::string_view doc;
    std::string_view error;
  };
  const Case cases[] = {
      {"nope: 1", "1:1: unknown field \"nope\""},
      {"inner:\n  nope: 1", "2:3: inner: unknown field \"nope\""},
      {"i32: ten", "1:6: i32: invalid integer \"ten\""},
      {"i32: 2147483648", "1:6: i32: integer 2147483648 is out of range for int32"},
      {"u32: -1", "1:6: u32: integer -1 is out of range for uint32"},
      {"i64: 99999999999999999999999",
       "1:6: i64: integer 99999999999999999999999 is out of range for int64"},
      {"i32: 1.5", "1:6: i32: invalid integer \"1.5\""},
      {"flt: 1e39", "1:6: flt: number 1e39 is out of range for float"},
      {"dbl: x", "1:6: dbl: invalid number \"x\""},
      {"flag: yes", "1:7: flag: invalid boolean \"yes\""},
      {"color: purple", "1:8: color: unknown value \"purple\" for enum quorix.cli.iotest.Color"},
      {"raw: '!!'", "1:6: raw: invalid base64 text"},
      {"tags: x", "1:7: tags: expected a list"},
      {"tags: [a, [b]]", "1:11: tags[1]: expected a scalar for a field of type string"},
      {"tags: [a, null]", "1:11: tags[1]: null is not a list element"},
      {"inners: [{name: a}, {nope: b}]", "1:22: inners[1]: unknown field \"nope\""},
      {"labels: {a: [1]}", "1:13: labels[\"a\"]: expected a scalar for a field of type string"},
      {"by_number: {x: {}}", "1:13: by_number[\"x\"]: invalid integer \"x\""},
      {"inner: 5", "1:8: inner: expected a mapping for quorix.cli.iotest.Inner"},
      {"text: a\ntext: b", "2:1: duplicate field \"text\""},
      {"text: a\nText: b", "2:1: unknown field \"Text\""},
      {"choice_text: a\nchoice_inner: {}", "2:1: choice_inner: oneof \"choice\" is already set"},
      {"at: yesterday", "1:5: at: parsing time \"yesterday\""},
      {"at: 10000-01-01T00:00:00Z", "1:5: at"},
      {"took: forever", "1:7: took: invalid duration \"forever\""},
      {"any: {name: x}", "1:6: any: missing \"@type\" in google.protobuf.Any"},
      {"any: {'@type': nope}", "1:16: any: unknown message type \"nope\""},
      {"[1, 2]", "1:1: expected a mapping for quorix.cli.iotest.Everything"},
      {"a: [", "line 1, column 4: flow sequence without a closing bracket"},
      {"a: 1\n---\nb: 2", "more than one document"},
      {"x: *nowhere", "unknown anchor \"nowhere\""},
  };
  for (const Case& c : cases) {
    Everything m;
    EXPECT_THAT(UnmarshalYAML(c.doc, &m), IsErrorWithMessage(HasSubstr(std::string(c.error))))
        << c.doc;
  }
}

TEST(ProtoYamlTest, LimitsOfNestingAndAliasing) {
  std::string deep = "value: ";
  for (int i = 0; i < 150; ++i) deep += "[";
  for (int i = 0; i < 150; ++i) deep += "]";
  Everything m;
  EXPECT_THAT(UnmarshalYAML(deep, &m),
              IsErrorWithMessage(HasSubstr("nested deeper than 100 levels")));

  // The reader stops at the first collection too deep, long before the end of the text:
  // the open brackets are never closed.
  const std::string unclosed = "value: " + std::string(200000, '[');
  EXPECT_THAT(yaml::Document::Parse(unclosed),
              IsErrorWithMessage("line 1, column 107: nested deeper than 100 levels"));
  // The root mapping and 99 levels below it are read.
  const std::string deepest = "value: " + std::string(99, '[') + std::string(99, ']');
  EXPECT_THAT(yaml::Document::Parse(deepest), IsOk());
  EXPECT_THAT(yaml::Document::Parse("value: " + std::string(100, '[') + std::string(100, ']')),
              IsErrorWithMessage(HasSubstr("nested deeper than 100 levels")));

  // Each level doubles the work of the one before: a billion visits from a tiny text.
  std::string bomb = "a0: &a0 [x, x]\n";
  for (int i = 1; i < 30; ++i) bomb += fmt::format("a{}: &a{} [*a{}, *a{}]\n", i, i, i - 1, i - 1);
  bomb += "value: *a29\n";
  auto doc = yaml::Document::Parse(bomb);
  ASSERT_THAT(doc, IsOk());
  const yaml::Node& root = *doc->root();
  EXPECT_THAT(DecodeYAMLNode(*root.items.back(), doc->size(), m.mutable_value()),
              IsErrorWithMessage("document contains excessive aliasing"));
}

TEST(ProtoYamlTest, EmptyDocumentsAndClearing) {
  Everything m;
  m.set_text("old");
  ASSERT_THAT(UnmarshalYAML("# nothing here\n", &m), IsOk());
  EXPECT_EQ(m.ByteSizeLong(), 0u);
  ASSERT_THAT(UnmarshalYAML("null", &m), IsOk());
}

TEST(ProtoYamlTest, EnumNamesIgnoreCase) {
  const auto* color = quorix::cli::iotest::Color_descriptor();
  EXPECT_EQ(LookupEnumValueName(*color, "dark_BLUE")->name(), "DARK_BLUE");
  EXPECT_EQ(LookupEnumValueName(*color, "RED")->name(), "RED");
  EXPECT_EQ(LookupEnumValueName(*color, "BLUE"), nullptr);
  EXPECT_EQ(LookupEnumValueName(*color, "1"), nullptr);
}

}  // namespace
}  // namespace quorix::cli::io
