#include "base/json_check.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix {
namespace {

TEST(CheckJsonTest, TakesJson) {
  for (std::string_view text : {
           R"({})",
           R"([])",
           R"(  {"a": [1, -2.5e+3, 0, 0.1E-2, true, false, null, "x"]} )",
           R"({"a": {"a": {}}, "b": [{"a": 1}, {"a": 2}]})",  // one name in many objects
           R"("\u001b\n\"\\\/ \ud83d\ude00")",
           "\t\r\n{\"ü\": \"\x7f\"}\n",
           R"(-0)",
           R"({"a": 1, "b": 1})",
       }) {
    EXPECT_EQ(CheckJson(text), std::nullopt) << text;
  }
}

TEST(CheckJsonTest, RefusesWhatIsNotJsonWhereItStops) {
  const struct {
    std::string_view text;
    size_t pos;
    std::string_view problem;
  } cases[] = {
      {R"({"metadata": {"name": "a"},})", 27,
       R"(expected a member name in double quotes, found "}")"},
      {R"([1, 2,])", 6, R"(expected a value, found "]")"},
      {R"({'metadata': {'name': 'a'}})", 1,
       R"(expected a member name in double quotes, found "'")"},
      {R"({"a": 'b'})", 6, R"(expected a value, found "'")"},
      {"{\"name\": \"a\x1b[31mb\"}", 11,
       R"(control character \x1b in a string (write it escaped))"},
      {"{\"a\":\n \"x\ty\"}", 9, R"(control character \t in a string (write it escaped))"},
      {R"({"name": "a", "name": "b"})", 14, R"(member "name" given twice)"},
      {R"({"n\u0061me": 1, "name": 2})", 17, R"(member "name" given twice)"},  // decoded
      {R"({"a" 1})", 5, R"(expected ":" after a member name, found "1")"},
      {R"({"a": 1 "b": 2})", 8, R"(expected "," or "}", found "\"")"},
      {R"([1 2])", 3, R"(expected "," or "]", found "2")"},
      {R"({"a": 1} {})", 9, R"(expected the end of the document, found "{")"},
      {R"({"a": )", 6, R"(expected a value, found the end of the text)"},
      {R"({"a": "b)", 8, "the text ends inside a string"},
      {R"(["\q"])", 2, R"(unknown escape \q)"},
      {R"(["\u12G4"])", 6, R"(\u is not followed by four hexadecimal digits)"},
      {R"([01])", 2, "a number does not begin with 0 followed by a digit"},
      {R"([1.])", 3, R"(expected a digit, found "]")"},
      {R"([1e])", 3, R"(expected a digit, found "]")"},
      {R"([-])", 2, R"(expected a digit, found "]")"},
      {R"([+1])", 1, R"(expected a value, found "+")"},
      {R"([tru])", 1, R"(expected a value, found "t")"},
      {R"([NaN])", 1, R"(expected a value, found "N")"},
      {R"({"a": 1, /* c */ "b": 2})", 9, R"(expected a member name in double quotes, found "/")"},
      {"", 0, "expected a value, found the end of the text"},
      {"[\xc2\x85]", 1, R"(expected a value, found "\u0085")"},
  };
  for (const auto& c : cases) {
    const std::optional<JsonFault> fault = CheckJson(c.text);
    ASSERT_NE(fault, std::nullopt) << c.text;
    EXPECT_EQ(fault->pos, c.pos) << c.text;
    EXPECT_EQ(fault->problem, c.problem) << c.text;
    EXPECT_EQ(fault->kind, c.problem.ends_with("given twice") ? JsonFaultKind::kContent
                                                              : JsonFaultKind::kGrammar)
        << c.text;
  }
}

// What the protocol-buffer JSON reader refuses but names no place for ("Missing low
// surrogate.", "Number exceeds the range of double."): refused where it stands.
TEST(CheckJsonTest, RefusesLoneSurrogatesAndNumbersPastADouble) {
  const struct {
    std::string text;
    size_t pos;
    std::string problem;
  } cases[] = {
      {R"({"name": "\ud800"})", 10, R"(\ud800 is half of a surrogate pair, without its low half)"},
      {R"({"name": "a\uD83Dx"})", 11,
       R"(\uD83D is half of a surrogate pair, without its low half)"},
      {R"({"name": "\ud800\u0041"})", 10,
       R"(\ud800 is half of a surrogate pair, without its low half)"},
      {R"({"name": "\ud800\ud800\udc00"})", 10,
       R"(\ud800 is half of a surrogate pair, without its low half)"},
      {R"({"name": "\udc00x"})", 10,
       R"(\udc00 is half of a surrogate pair, without its high half)"},
      {R"({"name": "\ud83d\ude00\ude00"})", 22,
       R"(\ude00 is half of a surrogate pair, without its high half)"},
      {R"({"\udfff": 1})", 2, R"(\udfff is half of a surrogate pair, without its high half)"},
      {R"(["\\", "\n\ud800"])", 10, R"(\ud800 is half of a surrogate pair, without its low half)"},
      {R"({"size": 1e400})", 9, "number 1e400 is out of the range of a double"},
      {R"([-1e400])", 1, "number -1e400 is out of the range of a double"},
      {R"([0.01e311])", 1, "number 0.01e311 is out of the range of a double"},
      {R"([1.8e308])", 1, "number 1.8e308 is out of the range of a double"},
      {R"([1e99999999999999999999])", 1,
       "number 1e99999999999999999999 is out of the range of a double"},
      {"[1" + std::string(400, '0') + "]", 1,
       "number 1" + std::string(39, '0') + "... is out of the range of a double"},
  };
  for (const auto& c : cases) {
    const std::optional<JsonFault> fault = CheckJson(c.text);
    ASSERT_NE(fault, std::nullopt) << c.text;
    EXPECT_EQ(fault->pos, c.pos) << c.text;
    EXPECT_EQ(fault->problem, c.problem) << c.text;
    EXPECT_EQ(fault->kind, c.problem.starts_with("number") ? JsonFaultKind::kOutOfRange
                                                           : JsonFaultKind::kContent)
        << c.text;
  }
  // Pairs, escapes that only look like one ("\\ud800" is a backslash and "ud800"), and
  // numbers up to the largest double or too small for one, which read as zero.
  for (std::string_view text : {
           R"(["\ud83d\ude00", "\uDBFF\uDFFF", "\\ud800", "\\\udbff\udc00", "\u0041"])",
           R"([1.7976931348623157e308, -1.7976931348623157e308, 1e-400, 0e999999, 0.0e400])",
           R"([123456789012345678901234567890, 4.9e-324, 1e308])",
       }) {
    EXPECT_EQ(CheckJson(text), std::nullopt) << text;
  }
}

TEST(CheckJsonTest, BoundsTheDepth) {
  const std::string deep = std::string(4, '[') + std::string(4, ']');
  EXPECT_EQ(CheckJson(deep, 4), std::nullopt);
  const std::optional<JsonFault> fault = CheckJson(deep, 3);
  ASSERT_NE(fault, std::nullopt);
  EXPECT_EQ(fault->pos, 3u);
  EXPECT_EQ(fault->problem, "nested deeper than 3 levels");
  EXPECT_EQ(fault->kind, JsonFaultKind::kContent);
  // Far past any bound: refused at the bound, not by the stack running out.
  EXPECT_NE(CheckJson(std::string(1'000'000, '[')), std::nullopt);
}

}  // namespace
}  // namespace quorix
