#include "cli/output/jsontext/json_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorix::cli::io::jsontext {
namespace {

std::string Str(std::string_view text) {
  std::string out;
  AppendString(out, text);
  return out;
}

TEST(JsonTextTest, StringEscapes) {
  struct Case {
    std::string in;
    std::string want;
  };
  const Case cases[] = {
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"line\nnext\r\ttab", R"("line\nnext\r\ttab")"},
      {std::string("\x01\x1f\b\f", 4), R"("\u0001\u001f\b\f")"},
      {"<a href='x'>&</a>", R"("\u003ca href='x'\u003e\u0026\u003c/a\u003e")"},
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80",
       "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80\""},
      {"\xe2\x80\xa8\xe2\x80\xa9", R"("\u2028\u2029")"},
      {"bad\xff\xc3", R"("bad\ufffd\ufffd")"},
      {"\xed\xa0\x80", R"("\ufffd\ufffd\ufffd")"},  // a surrogate is not UTF-8
      {std::string("nul\0", 4), R"("nul\u0000")"},
      // DEL and the C1 controls too: a terminal acts on them.
      {"\x7f", R"("\u007f")"},
      {"\xc2\x9b"
       "2J\xc2\x85",
       R"("\u009b2J\u0085")"},
      {"\xc2\xa0", "\"\xc2\xa0\""},
  };
  for (const Case& c : cases) EXPECT_EQ(Str(c.in), c.want) << c.in;
}

TEST(JsonTextTest, Floats) {
  struct Case {
    double in;
    int bits;
    std::string want;
  };
  const Case cases[] = {
      {0, 64, "0"},
      {-0.0, 64, "-0"},
      {1, 64, "1"},
      {1.5, 64, "1.5"},
      {0.1, 64, "0.1"},
      {100000, 64, "100000"},
      {1e20, 64, "100000000000000000000"},
      {1e21, 64, "1e+21"},
      {1e-6, 64, "0.000001"},
      {1e-7, 64, "1e-7"},
      {1.25e-10, 64, "1.25e-10"},
      {0.1f, 32, "0.1"},
      {0.1f, 64, "0.10000000149011612"},
      {3.4028234663852886e38, 32, "3.4028235e+38"},
      {std::numeric_limits<double>::max(), 64, "1.7976931348623157e+308"},
  };
  for (const Case& c : cases) {
    std::string out;
    AppendFloat(out, c.in, c.bits);
    EXPECT_EQ(out, c.want) << c.in;
  }
}

TEST(JsonTextTest, GenericValues) {
  const nlohmann::json value = nlohmann::json::parse(
      R"({"b": [1, 2.5, "x", true, null, {}, []], "a": {"k": "<v>"}, "n": 5.0})");
  EXPECT_EQ(Dump(value), R"({"a":{"k":"\u003cv\u003e"},"b":[1,2.5,"x",true,null,{},[]],"n":5})");
  EXPECT_EQ(Dump(value, 2), R"({
  "a": {
    "k": "\u003cv\u003e"
  },
  "b": [
    1,
    2.5,
    "x",
    true,
    null,
    {},
    []
  ],
  "n": 5
})");
  EXPECT_EQ(Dump(nlohmann::json(std::nan(""))), "null");
  EXPECT_EQ(Dump(nlohmann::json(-7)), "-7");
  EXPECT_EQ(Dump(nlohmann::json(18446744073709551615u)), "18446744073709551615");
}

// Each line break and its blanks are one piece up to a depth, and written in two past it:
// the text is the same on both sides of that depth.
TEST(JsonTextTest, DeepIndentation) {
  constexpr int kDepth = 70;  // 140 blanks on the innermost line, at indent 2
  nlohmann::json value = nlohmann::json::array({1, 2});
  for (int i = 1; i < kDepth; ++i) value = nlohmann::json::array({value, i});
  std::string want;
  for (int level = 0; level < kDepth; ++level) {
    if (level > 0) want += "\n" + std::string(2 * level, ' ');
    want += "[";
  }
  want += "\n" + std::string(2 * kDepth, ' ') + "1,\n" + std::string(2 * kDepth, ' ') + "2";
  for (int level = kDepth - 1; level >= 0; --level) {
    want += "\n" + std::string(2 * level, ' ') + "]";
    if (level > 0) want += ",\n" + std::string(2 * level, ' ') + std::to_string(kDepth - level);
  }
  EXPECT_EQ(Dump(value, 2), want);
}

}  // namespace
}  // namespace quorix::cli::io::jsontext
