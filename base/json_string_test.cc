#include "base/json_string.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix {
namespace {

constexpr JsonQuoting kPlain{};
constexpr JsonQuoting kHtml{.html_safe = true};
constexpr JsonQuoting kReplacing{.invalid_utf8 = JsonQuoting::kReplace};
constexpr JsonQuoting kOutput{.html_safe = true,
                              .escape_line_separators = true,
                              .escape_controls = true,
                              .invalid_utf8 = JsonQuoting::kReplace};

TEST(JsonQuotingTest, EscapesWhatEachQuotingAsksFor) {
  const struct {
    std::string in;
    JsonQuoting how;
    std::string want;
  } cases[] = {
      {"", kPlain, R"("")"},
      {"plain", kOutput, R"("plain")"},
      {"a\"b\\c/", kPlain, R"("a\"b\\c/")"},
      {"\n\r\t\b\f", kPlain, R"("\n\r\t\b\f")"},
      {std::string("\0\x01\x0b\x1f", 4), kPlain, R"("\u0000\u0001\u000b\u001f")"},
      {"\x7f", kHtml, "\"\x7f\""},
      // DEL and the C1 controls, which JSON lets through, escaped when asked: no control
      // of the text reaches a terminal; U+00A0 and what follows are text.
      {"\x7f", kOutput, R"("\u007f")"},
      {"\xc2\x85\xc2\x9b[2J\xc2\x9f\xc2\xa0",
       {.escape_controls = true},
       "\"\\u0085\\u009b[2J\\u009f\xc2\xa0\""},
      {"a\x7f\xc2\x9b\xff", {.escape_controls = true}, "\"a\\u007f\\u009b\xff\""},
      // The bidirectional controls too, not the marks nor the code points beside them.
      {"evil\u202etxt.exe\u202a\u202c\u2066\u2069", kOutput,
       R"("evil\u202etxt.exe\u202a\u202c\u2066\u2069")"},
      {"\u202e", kHtml, "\"\u202e\""},
      {"\u200e\u200f\u061c\u2029\u202f\u2065\u206a",
       {.escape_controls = true},
       "\"\u200e\u200f\u061c\u2029\u202f\u2065\u206a\""},
      {"<a>&", kPlain, R"("<a>&")"},
      {"<a>&", kHtml, R"("\u003ca\u003e\u0026")"},
      {"\xe2\x80\xa8\xe2\x80\xa9", kHtml, "\"\xe2\x80\xa8\xe2\x80\xa9\""},
      {"\xe2\x80\xa8\xe2\x80\xa9", kOutput, R"("\u2028\u2029")"},
      {"\xe2\x80\xa8", {.escape_line_separators = true}, R"("\u2028")"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", kOutput,
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      // Bytes that are not UTF-8: kept, or one \ufffd each.
      {"a\xff"
       "b",
       kPlain,
       "\"a\xff"
       "b\""},
      {"a\xff"
       "b",
       kReplacing, R"("a\ufffdb")"},
      {"\xc0\xaf", kReplacing, R"("\ufffd\ufffd")"},            // overlong
      {"\xed\xa0\x80", kReplacing, R"("\ufffd\ufffd\ufffd")"},  // surrogate
      {"\xf4\x90\x80\x80", kOutput, R"("\ufffd\ufffd\ufffd\ufffd")"},
      {"\xe2\x82", kOutput, R"("\ufffd\ufffd")"},  // cut short
      {"\xed\xa0\x80", {.escape_line_separators = true}, "\"\xed\xa0\x80\""},
      {"\xef\xbf\xbd", kReplacing, "\"\xef\xbf\xbd\""},  // a real U+FFFD stays
  };
  for (const auto& c : cases) {
    EXPECT_EQ(JsonString(c.in, c.how), c.want) << testing::PrintToString(c.in);
  }
}

TEST(JsonQuotingTest, AppendsAfterWhatIsThere) {
  std::string out = "[";
  AppendJsonString(out, "x\ny", kPlain);
  out += ',';
  AppendJsonString(out, "<", kHtml);
  EXPECT_EQ(out, R"(["x\ny","\u003c")");
  // Texts that need no escape are written straight into the string's buffer: each still
  // lands whole behind the one before as the string grows past its room.
  std::string grown;
  std::string want;
  for (int i = 0; i < 200; ++i) {
    const std::string text(static_cast<size_t>(i % 37), static_cast<char>('a' + i % 26));
    AppendJsonString(grown, text, kOutput);
    want += '"' + text + '"';
  }
  EXPECT_EQ(grown, want);
}

// Text another writer made comes out as the html-safe writer would have written it.
TEST(JsonQuotingTest, HtmlSafeJsonOfForeignTextEscapesAsTheQuotingDoes) {
  const std::string texts[] = {
      "",
      "plain",
      "<a>&",
      "a\"<\\>",
      "\xe2\x80\xa8x\xe2\x80\xa9",
      "\xe2\x80",
      "caf\xc3\xa9 \xe2\x82\xac",
      "\xe2\x80\xa8<",
  };
  for (const std::string& text : texts) {
    std::string foreign = "{\"k\": " + JsonString(text) + ", \"n\": [1, 2]}";
    std::string out = "[";
    AppendHtmlSafeJson(out, foreign);
    EXPECT_EQ(out,
              "[{\"k\": " + JsonString(text, {.html_safe = true, .escape_line_separators = true}) +
                  ", \"n\": [1, 2]}")
        << testing::PrintToString(text);
  }
}

TEST(JsonReadingTest, DecodesEveryEscapeAndSurrogatePairs) {
  struct Case {
    std::string_view literal, want;
  };
  const Case cases[] = {
      {R"("plain")", "plain"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u00e9\u20AC")", "\u00e9\u20ac"},
      {R"("\ud83d\ude00")", "\U0001F600"},
      {R"("\udbff\udfff")", "\U0010FFFF"},
      {R"("\ud83dx")", "\ufffdx"},       // a high surrogate alone
      {R"("\ude00")", "\ufffd"},         // a low one alone
      {R"("\ud83d\u0041")", "\ufffdA"},  // a high one before no low one
      {R"("\ud83d\ud83d\ude00")", "\ufffd\U0001F600"},
  };
  for (const Case& c : cases) {
    std::string scratch;
    auto read = ReadJsonString(std::string(c.literal) + " tail", 0, scratch);
    ASSERT_TRUE(read.has_value()) << c.literal;
    EXPECT_EQ(read->value, c.want) << c.literal;
    EXPECT_EQ(read->end, c.literal.size()) << c.literal;
  }
}

TEST(JsonReadingTest, APlainLiteralIsAViewOfTheInputAndInvalidBytesAreKeptOrReplaced) {
  const std::string text = "x\"ab\xff\"";
  std::string scratch;
  auto kept = ReadJsonString(text, 1, scratch);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->value, "ab\xff");
  EXPECT_EQ(kept->value.data(), text.data() + 2);  // no copy
  auto replaced = ReadJsonString(text, 1, scratch, JsonQuoting::kReplace);
  ASSERT_TRUE(replaced.has_value());
  EXPECT_EQ(replaced->value, "ab\ufffd");
  EXPECT_EQ(replaced->end, text.size());
  // An escape and an invalid byte together.
  auto both = ReadJsonString("\"\\n\xc0\xaf\"", 0, scratch, JsonQuoting::kReplace);
  ASSERT_TRUE(both.has_value());
  EXPECT_EQ(both->value, "\n\ufffd\ufffd");
}

TEST(JsonReadingTest, AFaultSaysWhatAndWhere) {
  struct Case {
    std::string_view literal;
    JsonStringFault::Kind kind;
    size_t pos;
  };
  const Case cases[] = {
      {R"("abc)", JsonStringFault::kEnd, 4},
      {R"("a\)", JsonStringFault::kEnd, 3},
      {R"("\u12)", JsonStringFault::kEnd, 5},
      {"\"a\x01\"", JsonStringFault::kControl, 2},
      {"\"\\n\x01\"", JsonStringFault::kControl, 3},
      {R"("\q")", JsonStringFault::kEscape, 2},
      {R"("\u12g4")", JsonStringFault::kHex, 5},
      {R"("\ud83d\uzzzz")", JsonStringFault::kHex, 9},
  };
  for (const Case& c : cases) {
    std::string scratch;
    auto read = ReadJsonString(c.literal, 0, scratch);
    ASSERT_FALSE(read.has_value()) << c.literal;
    EXPECT_EQ(read.error().kind, c.kind) << c.literal;
    EXPECT_EQ(read.error().pos, c.pos) << c.literal;
  }
}

}  // namespace
}  // namespace quorix
