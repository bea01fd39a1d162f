#include "base/json_scan.h"

#include <gtest/gtest.h>

namespace quorix {
namespace {

TEST(JsonScanTest, EachTokenEndsWhereItsTextDoes) {
  struct Case {
    std::string_view json;
    size_t at, end;
  };
  const Case cases[] = {
      {R"("ab" x)", 0, 4},
      {R"("a\"b" x)", 0, 6},             // an escaped quotation mark
      {R"("a\\" x)", 0, 5},              // an escaped backslash before the closing one
      {R"("abc)", 0, 4},                 // cut short: the text's end
      {R"({"a": [1, "]}"]} x)", 0, 16},  // brackets inside strings do not count
      {R"([[], {}], 2)", 0, 8},
      {R"(-1.5e3, 2)", 0, 6},
      {"true}", 0, 4},
      {"null\n", 0, 4},
      {R"(x: 12 ])", 3, 5},
      {"", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JsonValueEnd(c.json, c.at), c.end) << c.json;
  }
  EXPECT_EQ(JsonStringEnd(R"(x"q"y)", 1), 4u);
  EXPECT_EQ(SkipJsonSpace(" \t\r\n x", 0), 5u);
  EXPECT_EQ(SkipJsonSpace("\fx", 0), 0u);  // a form feed is no JSON white space
}

}  // namespace
}  // namespace quorix
