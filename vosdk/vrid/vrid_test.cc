#include "vosdk/vrid/vrid.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "base/testing/error_matchers.h"
#include "base/yaml/document.h"

namespace vosdk::vrid {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;

const std::string kPattern(kSplitPattern);

std::string NoMatch(std::string_view quoted) {
  return "vrid " + std::string(quoted) + " does not match to " + kPattern;
}

struct ParseOk {
  std::string text;
  std::string type, routing_code, weak_id, reserved;
};

class ParseOkTest : public testing::TestWithParam<ParseOk> {};

TEST_P(ParseOkTest, SplitsIntoPartsAndSerializesBack) {
  const ParseOk& c = GetParam();
  auto id = Parse(c.text);
  ASSERT_THAT(id, IsOk());
  EXPECT_EQ(id->type.String(), c.type);
  EXPECT_EQ(id->routing_code.String(), c.routing_code);
  EXPECT_EQ(id->weak_id.String(), c.weak_id);
  EXPECT_EQ(id->reserved.String(), c.reserved);
  EXPECT_EQ(id->Serialize(), c.text);
  EXPECT_EQ(id->String(), c.text);
  EXPECT_THAT(id->Validate(), IsOk());
}

INSTANTIATE_TEST_SUITE_P(
    Vrid, ParseOkTest,
    testing::Values(
        ParseOk{"disk-abc1234", "disk", "abc", "1234", ""},
        ParseOk{"disk-abc12--x", "disk", "abc", "12", "x"},
        // The reserved part may begin with a hyphen: the lazy weak ID stops at the first "--".
        ParseOk{"disk-abc12---x", "disk", "abc", "12", "-x"},
        ParseOk{"disk-abc-12", "disk", "abc", "-12", ""},
        ParseOk{"abc-a1b12", "abc", "a1b", "12", ""},
        ParseOk{"disk-abc12--abcdefghij", "disk", "abc", "12", "abcdefghij"},
        ParseOk{"disk-abc12--a-b-9", "disk", "abc", "12", "a-b-9"},
        ParseOk{"d2345678901234567890123456789012345678901234567890-abc12",
                "d2345678901234567890123456789012345678901234567890", "abc", "12", ""},
        ParseOk{"disk-abc" + std::string(72, '7'), "disk", "abc", std::string(72, '7'), ""}));

struct ParseFail {
  std::string text;
  std::string message;
};

class ParseFailTest : public testing::TestWithParam<ParseFail> {};

TEST_P(ParseFailTest, FailsWithMessage) {
  EXPECT_THAT(Parse(GetParam().text), IsErrorWithMessage(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(
    Vrid, ParseFailTest,
    testing::Values(
        ParseFail{"", "empty string"},
        ParseFail{std::string(1025, 'a'), "maximum VRID length exceeded"},
        ParseFail{"ab-abc1234", NoMatch("\"ab-abc1234\"")},
        ParseFail{"d23456789012345678901234567890123456789012345678901-abc12",
                  NoMatch("\"d23456789012345678901234567890123456789012345678901-abc12\"")},
        ParseFail{"Disk-abc1234", NoMatch("\"Disk-abc1234\"")},
        ParseFail{"1isk-abc1234", NoMatch("\"1isk-abc1234\"")},
        ParseFail{"disk-1bc1234", NoMatch("\"disk-1bc1234\"")},
        ParseFail{"disk-ab", NoMatch("\"disk-ab\"")},
        ParseFail{"disk-abc", NoMatch("\"disk-abc\"")},
        ParseFail{"disk_abc1234", NoMatch("\"disk_abc1234\"")},
        ParseFail{"disk-abc12\n", NoMatch("\"disk-abc12\\n\"")},
        ParseFail{"disk-abc1\n2", NoMatch("\"disk-abc1\\n2\"")},
        ParseFail{"disk-abc12--x\n", NoMatch("\"disk-abc12--x\\n\"")},
        // A weak ID needs two characters.
        ParseFail{"disk-abc1", "weak id \"1\" is invalid"},
        ParseFail{"disk-abc12-", "weak id \"12-\" is invalid"},
        // The reserved alternative cannot begin with a digit, so the weak ID takes it all.
        ParseFail{"disk-abc12--34", "weak id \"12--34\" is invalid"},
        // Eleven characters are too many for a reserved part.
        ParseFail{"disk-abc12--abcdefghijk", "weak id \"12--abcdefghijk\" is invalid"},
        ParseFail{"disk-abcAB", "weak id \"AB\" is invalid"},
        ParseFail{"disk-abc12 ", "weak id \"12 \" is invalid"},
        ParseFail{"disk-abc" + std::string(73, '7'),
                  "weak id \"" + std::string(73, '7') + "\" is invalid"},
        ParseFail{"disk-abc\xff\xfe", "weak id \"\\xff\\xfe\" is invalid"}));

TEST(VridParseTest, LengthLimitIsInclusive) {
  // 1024 bytes reach the splitting; the weak ID is then too long.
  const std::string at_limit = "disk-abc" + std::string(1024 - 8, '1');
  ASSERT_EQ(at_limit.size(), 1024u);
  EXPECT_THAT(Parse(at_limit), IsErrorWithMessage(testing::StartsWith("weak id \"111")));
  EXPECT_THAT(Parse(at_limit + "1"), IsErrorWithMessage("maximum VRID length exceeded"));
}

TEST(VridParseTest, ErrorLeavesNothingBehind) {
  // A failure carries no partial ID; the caller's value is untouched by design of Result.
  auto id = Parse("disk-abc1");
  ASSERT_FALSE(id.has_value());
}

TEST(VridTest, ZeroValueHasEmptyPartsAndSerializesAsHyphen) {
  const Vrid zero;
  EXPECT_EQ(zero.Serialize(), "-");
  EXPECT_THAT(zero.Validate(), IsErrorWithMessage("type is invalid"));
}

TEST(VridTest, SerializeWritesReservedOnlyWhenPresent) {
  Vrid id{Type("disk"), RoutingCode("abc"), WeakID("1234"), Reserved("")};
  EXPECT_EQ(id.Serialize(), "disk-abc1234");
  id.reserved = Reserved("rs");
  EXPECT_EQ(id.Serialize(), "disk-abc1234--rs");
}

struct ValidateCase {
  Vrid id;
  std::string message;  // empty: valid
};

class ValidateTest : public testing::TestWithParam<ValidateCase> {};

TEST_P(ValidateTest, ReportsFirstFailingRuleInOrder) {
  const ValidateCase& c = GetParam();
  if (c.message.empty()) {
    EXPECT_THAT(c.id.Validate(), IsOk());
  } else {
    EXPECT_THAT(c.id.Validate(), IsErrorWithMessage(c.message));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Vrid, ValidateTest,
    testing::Values(
        ValidateCase{{Type("disk"), RoutingCode("abc"), WeakID("12"), Reserved("")}, ""},
        ValidateCase{{Type("Disk"), RoutingCode("ABC"), WeakID("1"), Reserved("1")},
                     "type is invalid"},
        ValidateCase{{Type("disk"), RoutingCode("ab"), WeakID("1"), Reserved("1")},
                     "routingCode is invalid"},
        ValidateCase{{Type("disk"), RoutingCode("abc"), WeakID("1--2"), Reserved("1")},
                     "weak id is invalid"},
        ValidateCase{{Type("disk"), RoutingCode("abc"), WeakID("12"), Reserved("1x")},
                     "reserved is invalid"},
        ValidateCase{{Type("disk"), RoutingCode("abc"), WeakID("12"), Reserved("abcdefghijk")},
                     "reserved is invalid"}));

struct PartCase {
  std::string text;
  bool type, routing_code, weak_id, reserved;
};

class PartRulesTest : public testing::TestWithParam<PartCase> {};

TEST_P(PartRulesTest, EachRuleAcceptsExactlyItsTexts) {
  const PartCase& c = GetParam();
  EXPECT_EQ(Type(c.text).IsValid(), c.type) << "type";
  EXPECT_EQ(RoutingCode(c.text).IsValid(), c.routing_code) << "routing code";
  EXPECT_EQ(WeakID(c.text).IsValid(), c.weak_id) << "weak id";
  EXPECT_EQ(Reserved(c.text).IsValid(), c.reserved) << "reserved";
  // The constructors agree with the rules.
  EXPECT_EQ(NewType(c.text).has_value(), c.type);
  EXPECT_EQ(NewRoutingCode(c.text).has_value(), c.routing_code);
  EXPECT_EQ(NewWeakID(c.text).has_value(), c.weak_id);
  EXPECT_EQ(NewReserved(c.text).has_value(), c.reserved);
}

INSTANTIATE_TEST_SUITE_P(
    Vrid, PartRulesTest,
    testing::Values(
        //        text       type   code   weak   reserved
        PartCase{"", false, false, false, true}, PartCase{"a", false, false, false, true},
        PartCase{"1", false, false, false, false}, PartCase{"-", false, false, false, true},
        PartCase{"ab", false, false, true, true}, PartCase{"abc", true, true, true, true},
        PartCase{"a12", true, true, true, true}, PartCase{"1ab", false, false, true, false},
        PartCase{"-ab", false, false, true, true}, PartCase{"ab-", false, false, false, true},
        PartCase{"a--b", false, false, false, true}, PartCase{"abcd", true, false, true, true},
        PartCase{"aBc", false, false, false, false},
        PartCase{"abcdefghij", true, false, true, true},
        PartCase{"abcdefghijk", true, false, true, false},
        PartCase{std::string(50, 'a'), true, false, true, false},
        PartCase{std::string(51, 'a'), false, false, true, false},
        PartCase{std::string(72, 'a'), false, false, true, false},
        PartCase{std::string(73, 'a'), false, false, false, false}));

TEST(VridPartsTest, ConstructorsQuoteTheText) {
  EXPECT_THAT(NewType("A\"b"), IsErrorWithMessage("type \"A\\\"b\" is invalid"));
  EXPECT_THAT(NewRoutingCode("ab"), IsErrorWithMessage("routing code \"ab\" is invalid"));
  EXPECT_THAT(NewWeakID("1"), IsErrorWithMessage("weak id \"1\" is invalid"));
  EXPECT_THAT(NewReserved("1"), IsErrorWithMessage("reserved \"1\" is invalid"));
  EXPECT_EQ(NewType("disk")->String(), "disk");
}

TEST(VridDbTest, ValueIsTextOfValidIdOnly) {
  const Vrid id = *Parse("disk-abc12--x");
  auto value = id.Value();
  ASSERT_THAT(value, IsOk());
  ASSERT_TRUE(std::holds_alternative<std::string>(*value));
  EXPECT_EQ(std::get<std::string>(*value), "disk-abc12--x");

  const Vrid upper{Type("DISK"), RoutingCode("abc"), WeakID("12"), Reserved()};
  EXPECT_THAT(upper.Value(), IsErrorWithMessage("invalid VRID"));
}

TEST(VridDbTest, ScanParsesStringsAndBytes) {
  Vrid id;
  ASSERT_THAT(id.Scan(DbValue(std::string("disk-abc1234"))), IsOk());
  EXPECT_EQ(id.Serialize(), "disk-abc1234");
  const std::string text = "disk-abc99--r";
  ASSERT_THAT(id.Scan(DbValue(DbBytes(text.begin(), text.end()))), IsOk());
  EXPECT_EQ(id.Serialize(), text);
  // Value and Scan round-trip.
  Vrid copy;
  ASSERT_THAT(copy.Scan(*id.Value()), IsOk());
  EXPECT_EQ(copy, id);
}

struct ScanFail {
  DbValue source;
  std::string message;
};

class ScanFailTest : public testing::TestWithParam<ScanFail> {};

TEST_P(ScanFailTest, FailsAndKeepsPreviousValue) {
  Vrid id = *Parse("disk-abc1234");
  const Vrid before = id;
  EXPECT_THAT(id.Scan(GetParam().source), IsErrorWithMessage(GetParam().message));
  EXPECT_EQ(id, before);
}

INSTANTIATE_TEST_SUITE_P(
    Vrid, ScanFailTest,
    testing::Values(ScanFail{DbValue(std::string("disk-abc1")),
                             "parsing VRID string: weak id \"1\" is invalid"},
                    ScanFail{DbValue(std::string()), "parsing VRID string: empty string"},
                    ScanFail{DbValue(DbBytes{'a', 'b'}),
                             "parsing VRID []byte: " + NoMatch("\"ab\"")},
                    ScanFail{DbValue(DbBytes{}), "parsing VRID []byte: empty string"},
                    ScanFail{DbValue(std::int64_t{42}), "invalid VRID source type: int64"},
                    ScanFail{DbValue(1.5), "invalid VRID source type: double"},
                    ScanFail{DbValue(true), "invalid VRID source type: bool"},
                    ScanFail{DbValue(), "invalid VRID source type: null"},
                    ScanFail{DbValue(DbTimestamp{}), "invalid VRID source type: timestamp"}));

TEST(VridDbTest, ScanErrorKeepsParseErrorAsCause) {
  Vrid id;
  auto status = id.Scan(DbValue(std::string("")));
  ASSERT_FALSE(status.has_value());
  ASSERT_NE(status.error().Cause(), nullptr);
  EXPECT_EQ(status.error().Cause()->Message(), "empty string");
}

// What the writer gives reads back as the same ID.
TEST(VridYamlTest, MarshalRoundTripsThroughEmittedText) {
  for (const char* text : {"disk-abc12--x", "null-abc1234"}) {
    SCOPED_TRACE(text);
    auto id = Parse(text);
    ASSERT_THAT(id, IsOk());
    auto doc = quorix::yaml::Document::Parse("id: " + id->MarshalYAML() + "\n");
    ASSERT_THAT(doc, IsOk());
    Vrid back;
    ASSERT_THAT(back.UnmarshalYAML(doc->root()->Find("id")), IsOk());
    EXPECT_EQ(back, *id);
  }
}

struct YamlFail {
  std::string document;  // the ID is the value of key "id"
  std::string message;
};

class YamlFailTest : public testing::TestWithParam<YamlFail> {};

TEST_P(YamlFailTest, LeavesTheIdUnchanged) {
  Vrid id = *Parse("disk-abc1234");
  const Vrid before = id;
  auto doc = quorix::yaml::Document::Parse(GetParam().document);
  ASSERT_THAT(doc, IsOk());
  EXPECT_THAT(id.UnmarshalYAML(doc->root()->Find("id")), IsErrorWithMessage(GetParam().message));
  EXPECT_EQ(id, before);
}

INSTANTIATE_TEST_SUITE_P(
    Vrid, YamlFailTest,
    testing::Values(YamlFail{"id: disk-abc1", "parsing VRID from YAML: weak id \"1\" is invalid"},
                    YamlFail{"id: 12345", "parsing VRID from YAML: " + NoMatch("\"12345\"")},
                    YamlFail{"id:", "parsing VRID from YAML: empty string"},
                    YamlFail{"id: ~", "parsing VRID from YAML: empty string"},
                    YamlFail{"id: [disk-abc1234]",
                             "decoding YAML node: cannot decode a sequence into a string"},
                    YamlFail{"id: {a: b}",
                             "decoding YAML node: cannot decode a mapping into a string"},
                    YamlFail{"other: 1", "decoding YAML node: the node is undefined"}));

TEST(VridYamlTest, QuotedScalarIsParsed) {
  Vrid id;
  auto doc = quorix::yaml::Document::Parse("id: \"disk-abc12--x\"");
  ASSERT_THAT(doc, IsOk());
  ASSERT_THAT(id.UnmarshalYAML(doc->root()->Find("id")), IsOk());
  EXPECT_EQ(id.reserved.String(), "x");
}

}  // namespace
}  // namespace vosdk::vrid
