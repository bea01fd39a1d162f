#include "cli/output/proto_encoder.h"

#include <gmock/gmock.h>
#include <google/protobuf/timestamp.pb.h>
#include <google/protobuf/util/json_util.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include <limits>

#include "base/testing/error_matchers.h"
#include "cli/output/json_writer.h"
#include "cli/output/jsontext/json_text.h"
#include "cli/output/output.h"
#include "cli/output/testing/test_messages.h"
#include "cli/output/tree_builder.h"

namespace quorix::cli::io {
namespace {

using quorix::cli::iotest::Everything;
using ::testing::HasSubstr;

std::string Compact(const google::protobuf::Message& m, bool emit_unpopulated = false) {
  std::string out;
  JsonWriter writer(&out, 0);
  Status s = EncodeMessage(m, writer, EncodeOptions{emit_unpopulated});
  return s ? out : "error: " + s.error().Message();
}

constexpr std::string_view kFullEverythingJSON = R"({
  "text": "a \u003cb\u003e \u0026 \"c\"",
  "i32": -7,
  "i64": "-9007199254740993",
  "u32": 4000000000,
  "u64": "18446744073709551615",
  "s32": -1,
  "s64": "5",
  "f32": 7,
  "f64": "8",
  "sf32": -9,
  "sf64": "-10",
  "flt": 0.1,
  "dbl": 1e+21,
  "flag": true,
  "raw": "AAH+/w==",
  "color": "DARK_BLUE",
  "maybe": "",
  "tags": [
    "x",
    "yes"
  ],
  "big_numbers": [
    "1",
    "-2"
  ],
  "colors": [
    "RED",
    42
  ],
  "inners": [
    {
      "name": "first"
    },
    {
      "count": 2
    }
  ],
  "labels": {
    "a": "1",
    "b": "2"
  },
  "by_number": {
    "-1": {
      "count": 1
    },
    "10": {
      "name": "ten"
    }
  },
  "by_flag": {
    "false": "f",
    "true": "t"
  },
  "inner": {
    "name": "in"
  },
  "choice_text": "picked",
  "at": "2024-05-01T10:00:00.500Z",
  "took": "-1.000500s",
  "any": {
    "@type": "type.googleapis.com/quorix.cli.iotest.Inner",
    "name": "packed"
  },
  "doc": {
    "l": [
      true
    ],
    "n": 1.5,
    "s": "t",
    "z": null
  },
  "value": 3,
  "list": [
    "v"
  ],
  "wrapped_i64": "64",
  "wrapped_text": "",
  "wrapped_flag": false,
  "paths": "spec.sizeBytes,metadata",
  "nothing": {},
  "tree": {
    "value": "root",
    "child": {
      "value": "leaf"
    }
  },
  "times": [
    "1970-01-01T00:00:00Z",
    "1970-01-02T00:00:00Z"
  ],
  "ratios": [
    0.25,
    -3
  ],
  "weights": [
    0.1
  ],
  "blobs": [
    "aGk="
  ]
})";

// Every rule of the mapping in one message: declaration order (text before i32), 64-bit
// integers as texts, enum names and an unnamed number, map keys sorted by value, the
// well-known types, the escapes.
TEST(ProtoEncoderTest, EveryFieldKindInDeclarationOrder) {
  EXPECT_EQ(MarshalJSON(testmsg::FullEverything(), false).value(), kFullEverythingJSON);
}

TEST(ProtoEncoderTest, JsonParsesBackToTheSameMessage) {
  const Everything original = testmsg::FullEverything();
  for (bool compact : {false, true}) {
    const std::string json = compact ? Compact(original) : MarshalJSON(original, false).value();
    Everything parsed;
    ASSERT_TRUE(google::protobuf::util::JsonStringToMessage(json, &parsed).ok()) << json;
    std::string difference;
    google::protobuf::util::MessageDifferencer differ;
    differ.ReportDifferencesToString(&difference);
    EXPECT_TRUE(differ.Compare(original, parsed)) << difference;
  }
}

TEST(ProtoEncoderTest, EmptyAndUnpopulated) {
  EXPECT_EQ(MarshalJSON(Everything(), false).value(), "{}");
  const std::string all = Compact(Everything(), true);
  EXPECT_THAT(all, HasSubstr(R"("text":"","i32":0,"i64":"0")"));
  EXPECT_THAT(all, HasSubstr(R"("color":"COLOR_UNSPECIFIED")"));
  EXPECT_THAT(all, HasSubstr(R"("tags":[],)"));
  EXPECT_THAT(all, HasSubstr(R"("labels":{},)"));
  EXPECT_THAT(all, HasSubstr(R"("inner":null,)"));
  EXPECT_THAT(all, HasSubstr(R"("at":null,)"));
  // Members of oneofs, the optional field included, stay out while unset.
  EXPECT_THAT(all, ::testing::Not(HasSubstr("maybe")));
  EXPECT_THAT(all, ::testing::Not(HasSubstr("choice")));
  Everything chosen;
  chosen.mutable_choice_inner();
  EXPECT_THAT(Compact(chosen, true), HasSubstr(R"("choice_inner":{"name":"","count":0})"));
}

TEST(ProtoEncoderTest, SpecialNumbersAndEnums) {
  Everything m;
  m.set_dbl(std::numeric_limits<double>::quiet_NaN());
  m.set_flt(-std::numeric_limits<float>::infinity());
  m.add_ratios(std::numeric_limits<double>::infinity());
  m.set_color(static_cast<quorix::cli::iotest::Color>(-3));
  m.mutable_value()->set_null_value(google::protobuf::NULL_VALUE);
  m.mutable_wrapped_i64();  // set, holding zero
  EXPECT_EQ(
      Compact(m),
      R"({"flt":"-Infinity","dbl":"NaN","color":-3,"value":null,"wrapped_i64":"0","ratios":["Infinity"]})");
}

TEST(ProtoEncoderTest, AnyHoldingWellKnownTypes) {
  Everything m;
  google::protobuf::Timestamp t;
  t.set_seconds(1);
  t.set_nanos(1000);
  m.mutable_any()->PackFrom(t);
  EXPECT_EQ(
      Compact(m),
      R"({"any":{"@type":"type.googleapis.com/google.protobuf.Timestamp","value":"1970-01-01T00:00:01.000001Z"}})");
  m.mutable_any()->PackFrom(Everything());
  EXPECT_EQ(Compact(m), R"({"any":{"@type":"type.googleapis.com/quorix.cli.iotest.Everything"}})");
}

TEST(ProtoEncoderTest, ValuesTheMappingCannotWrite) {
  Everything bad_time;
  bad_time.mutable_at()->set_seconds(253402300800);  // year 10000
  EXPECT_THAT(MarshalJSON(bad_time, false),
              IsErrorWithMessage(HasSubstr("invalid google.protobuf.Timestamp")));
  Everything bad_nanos;
  bad_nanos.mutable_at()->set_nanos(-1);
  EXPECT_THAT(MarshalJSON(bad_nanos, false),
              IsErrorWithMessage(HasSubstr("invalid google.protobuf.Timestamp")));
  Everything mixed_signs;
  mixed_signs.mutable_took()->set_seconds(1);
  mixed_signs.mutable_took()->set_nanos(-1);
  EXPECT_THAT(MarshalJSON(mixed_signs, false),
              IsErrorWithMessage(HasSubstr("invalid google.protobuf.Duration")));
  Everything unknown_any;
  unknown_any.mutable_any()->set_type_url("type.googleapis.com/no.such.Type");
  EXPECT_THAT(MarshalJSON(unknown_any, false),
              IsErrorWithMessage(
                  HasSubstr("google.protobuf.Any of type type.googleapis.com/no.such.Type")));
  Everything bad_value;
  bad_value.mutable_value()->set_number_value(std::numeric_limits<double>::infinity());
  EXPECT_THAT(MarshalJSON(bad_value, false),
              IsErrorWithMessage(HasSubstr("google.protobuf.Value")));
}

TEST(ProtoEncoderTest, DeepNestingFailsInsteadOfOverflowing) {
  quorix::cli::iotest::Node root;
  quorix::cli::iotest::Node* node = &root;
  for (int i = 0; i < kMaxEncodeDepth + 5; ++i) node = node->mutable_child();
  EXPECT_THAT(MarshalJSON(root, false), IsErrorWithMessage("message nested too deeply"));
}

// Past some depth a line's blanks are written in a second piece; the indented text stays
// that of the generic writer (whose objects here have one member, so its key order agrees).
TEST(ProtoEncoderTest, DeepTextIsIndentedAsTheGenericWriterIndents) {
  quorix::cli::iotest::Node root;
  quorix::cli::iotest::Node* node = &root;
  for (int i = 0; i < 70; ++i) node = node->mutable_child();
  node->add_children()->set_value("a");
  node->add_children()->set_value("b");
  node->add_children();
  auto value = MessageToValue(root, false);
  ASSERT_THAT(value, IsOk());
  auto text = MarshalJSON(root, false);
  ASSERT_THAT(text, IsOk());
  EXPECT_EQ(*text, jsontext::Dump(*value, 2));
  EXPECT_THAT(*text, HasSubstr(",\n" + std::string(144, ' ') + "{}"));
}

TEST(ProtoEncoderTest, WellKnownTexts) {
  EXPECT_EQ(TimestampText(0, 0).value(), "1970-01-01T00:00:00Z");
  EXPECT_EQ(TimestampText(-62135596800, 0).value(), "0001-01-01T00:00:00Z");
  EXPECT_EQ(TimestampText(253402300799, 999999999).value(), "9999-12-31T23:59:59.999999999Z");
  EXPECT_EQ(TimestampText(951782400, 120000).value(), "2000-02-29T00:00:00.000120Z");
  EXPECT_EQ(TimestampText(-1, 0).value(), "1969-12-31T23:59:59Z");
  EXPECT_EQ(TimestampText(1766793599, 5000000).value(), "2025-12-26T23:59:59.005Z");
  EXPECT_EQ(TimestampText(-2208988800, 10).value(), "1900-01-01T00:00:00.000000010Z");
  EXPECT_FALSE(TimestampText(0, -1).has_value());
  EXPECT_FALSE(TimestampText(253402300800, 0).has_value());
  EXPECT_EQ(DurationText(0, 0).value(), "0s");
  EXPECT_EQ(DurationText(0, -5).value(), "-0.000000005s");
  EXPECT_EQ(DurationText(3600, 0).value(), "3600s");
  EXPECT_EQ(DurationText(1, 500000000).value(), "1.500s");
  EXPECT_EQ(DurationText(-315576000000, -999999000).value(), "-315576000000.999999s");
  EXPECT_EQ(DurationText(-7, 0).value(), "-7s");
  EXPECT_FALSE(DurationText(-1, 5).has_value());
  EXPECT_FALSE(DurationText(315576000001, 0).has_value());
}

TEST(ProtoEncoderTest, FieldsAndTheGenericTree) {
  const Everything m = testmsg::FullEverything();
  TreeBuilder builder;
  ASSERT_THAT(EncodeField(m, *m.GetDescriptor()->FindFieldByName("by_number"), builder), IsOk());
  EXPECT_EQ(builder.Result().dump(), R"({"-1":{"count":1.0},"10":{"name":"ten"}})");
  auto value = MessageToValue(m, false);
  ASSERT_THAT(value, IsOk());
  EXPECT_EQ((*value)["u32"], 4000000000.0);
  EXPECT_EQ((*value)["i64"], "-9007199254740993");
  EXPECT_EQ((*value)["any"]["@type"], "type.googleapis.com/quorix.cli.iotest.Inner");
}

// The elements one by one describe what the whole list does, and the encoder learns the
// fields of each type once for the listing, not once an element.
TEST(ProtoEncoderTest, ElementsOfAListLearnTheirTypesOnce) {
  iotest::ListEverythingResponse list;
  for (int i = 0; i < 3; ++i) *list.add_items() = testmsg::FullEverything();
  const google::protobuf::FieldDescriptor& items = *list.GetDescriptor()->FindFieldByName("items");
  std::string whole;
  JsonWriter whole_writer(&whole, 0);
  ASSERT_THAT(EncodeField(list, items, whole_writer), IsOk());

  ElementEncoder encoder;
  std::string pieces = "[";
  size_t known_after_first = 0;
  for (int i = 0; i < list.items_size(); ++i) {
    std::string piece;
    JsonWriter writer(&piece, 0);
    ASSERT_THAT(encoder.Encode(list, items, i, writer), IsOk());
    pieces += (i > 0 ? "," : "") + piece;
    if (i == 0) known_after_first = encoder.TypesKnown();
  }
  pieces += "]";
  EXPECT_EQ(pieces, whole);
  EXPECT_GT(known_after_first, 1u);  // the item's type and the messages it holds
  EXPECT_EQ(encoder.TypesKnown(), known_after_first);
}

}  // namespace
}  // namespace quorix::cli::io
