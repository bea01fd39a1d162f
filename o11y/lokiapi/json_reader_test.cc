#include "o11y/lokiapi/json_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "base/testing/error_matchers.h"

namespace o11y::lokiapi {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;

TEST(JsonReader, ScalarFailuresHaveTheReadersTexts) {
  struct Case {
    std::string input;
    std::string want;
  };
  auto int64 = [](std::string in) {
    Reader r(in);
    auto v = r.Int64();
    return v ? std::string("ok") : v.error().Message();
  };
  EXPECT_EQ(int64("1.5"), "unexpected floating point character");
  EXPECT_EQ(int64("1e3"), "unexpected floating point character");
  EXPECT_EQ(int64("012"), "digit after leading zero");
  EXPECT_EQ(int64("9223372036854775808"), "value out of range");
  EXPECT_EQ(int64("-9223372036854775808"), "ok");
  EXPECT_EQ(int64("\"1\""), "unexpected byte 34 '\"' at 0");
  EXPECT_EQ(int64(""), "unexpected EOF");

  Reader u("18446744073709551615");
  EXPECT_EQ(*u.UInt64(), 18446744073709551615ULL);
  Reader over("18446744073709551616");
  EXPECT_THAT(over.UInt64(), IsErrorWithMessage("value out of range"));
  Reader neg("-1");
  EXPECT_THAT(neg.UInt64(), IsErrorWithMessage("unexpected byte 45 '-' at 0"));

  Reader str("  null");
  EXPECT_THAT(str.Str(), IsErrorWithMessage("unexpected byte 110 'n' at 2"));
  Reader open("\"abc");
  EXPECT_THAT(open.Str(), IsErrorWithMessage("unexpected EOF"));
  Reader big("1e400");
  EXPECT_FALSE(big.Float64().has_value());
}

TEST(JsonReader, StringsUndoEscapes) {
  Reader r(R"("a\"b\\c\/\n\u00e9\ud83d\ude00")");
  auto v = r.Str();
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(*v, "a\"b\\c/\n\xc3\xa9\xf0\x9f\x98\x80");
}

TEST(JsonReader, StringsReplaceLoneSurrogatesAndKeepRawBytes) {
  const struct {
    std::string in;
    std::string want;
  } cases[] = {
      {R"("\ud83dx")", "\ufffdx"},
      {R"("\ude00")", "\ufffd"},
      {R"("\ud83d\u0041")", "\ufffdA"},
      {R"("\ud83d\ud83d\ude00")", "\ufffd\U0001F600"},
      {R"("\ud800\udc00\udbff\udfff")", "\U00010000\U0010FFFF"},
      {R"("\u0000\u07ff\uffff")", std::string("\0", 1) + "\u07ff\uffff"},
      {"\"\xff\xed\xa0\x80\"", "\xff\xed\xa0\x80"},  // raw bytes pass unchecked
      {"\"\\n\xff\xc0\xaf\"", "\n\xff\xc0\xaf"},
  };
  for (const auto& c : cases) {
    Reader r(c.in);
    auto v = r.Str();
    ASSERT_TRUE(v.has_value()) << c.in;
    EXPECT_EQ(*v, c.want) << c.in;
  }
}

TEST(JsonReader, ObjectsAndArraysWrapMemberFailuresInCallback) {
  Reader r(R"({"a":[1,"x"]})");
  Status s = r.Obj([](Reader& r, std::string_view) {
    return r.Arr([](Reader& r) -> Status {
      auto v = r.Int64();
      if (!v) return quorix::Fail(v.error());
      return quorix::Ok();
    });
  });
  EXPECT_THAT(s, IsErrorWithMessage("callback: callback: unexpected byte 34 '\"' at 8"));

  Reader not_obj("[1]");
  EXPECT_THAT(not_obj.Obj([](Reader& r, std::string_view) { return r.Skip(); }),
              IsErrorWithMessage("\"{\" expected: unexpected byte 91 '[' at 0"));
}

TEST(JsonReader, SkipChecksWellFormednessAndTheDepthLimit) {
  auto skip_member = [](const std::string& value) {
    std::string in = "{\"x\":" + value + "}";
    Reader r(in);
    return r.Obj([](Reader& r, std::string_view) { return r.Skip(); });
  };
  EXPECT_THAT(skip_member(R"({"a":[1,{"b":null}],"c":"\u0041"})"), IsOk());
  EXPECT_FALSE(skip_member("[1,]").has_value());
  EXPECT_FALSE(skip_member("{\"a\" 1}").has_value());
  EXPECT_FALSE(skip_member("tru").has_value());
  // 9,999 nested arrays inside the record's own object: 10,000 open at once.
  EXPECT_THAT(skip_member(std::string(9999, '[') + std::string(9999, ']')), IsOk());
  Status deep = skip_member(std::string(10000, '[') + std::string(10000, ']'));
  ASSERT_FALSE(deep.has_value());
  EXPECT_NE(deep.error().Message().find("depth: maximum"), std::string::npos);
}

}  // namespace
}  // namespace o11y::lokiapi
