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
      {"\x7f", kOutput, "\"\x7f\""},
      {"<a>&", kPlain, R"("<a>&")"},
      {"<a>&", kHtml, R"("\u003ca\u003e\u0026")"},
      {"\xe2\x80\xa8\xe2\x80\xa9", kHtml, "\"\xe2\x80\xa8\xe2\x80\xa9\""},
      {"\xe2\x80\xa8\xe2\x80\xa9", kOutput, R"("\u2028\u2029")"},
      {"\xe2\x80\xa8", {.escape_line_separators = true}, R"("\u2028")"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", kOutput,
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      // Bytes that are not UTF-8: kept, or one \ufffd each.
      {"a\xff" "b", kPlain, "\"a\xff" "b\""},
      {"a\xff" "b", kReplacing, R"("a\ufffdb")"},
      {"\xc0\xaf", kReplacing, R"("\ufffd\ufffd")"},              // overlong
      {"\xed\xa0\x80", kReplacing, R"("\ufffd\ufffd\ufffd")"},    // surrogate
      {"\xf4\x90\x80\x80", kOutput, R"("\ufffd\ufffd\ufffd\ufffd")"},
      {"\xe2\x82", kOutput, R"("\ufffd\ufffd")"},                 // cut short
      {"\xed\xa0\x80", {.escape_line_separators = true}, "\"\xed\xa0\x80\""},
      {"\xef\xbf\xbd", kReplacing, "\"\xef\xbf\xbd\""},           // a real U+FFFD stays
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
}

}  // namespace
}  // namespace quorix
