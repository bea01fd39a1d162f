#include "o11y/lokiapi/json_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace o11y::lokiapi {
namespace {

// The query API reads bytes as they are: only what JSON requires is escaped.
TEST(JsonWriter, StringsEscapeOnlyWhatJsonRequires) {
  const struct {
    std::string in;
    std::string want;
  } cases[] = {
      {"plain", R"("plain")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")"},
      {std::string("\0\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f", "\"\x7f\""},
      {"<a>&", R"("<a>&")"},
      {"caf\xc3\xa9 \xe2\x80\xa8", "\"caf\xc3\xa9 \xe2\x80\xa8\""},
      {"\xff\xc0\xaf\xed\xa0\x80", "\"\xff\xc0\xaf\xed\xa0\x80\""},  // not UTF-8: unchanged
  };
  for (const auto& c : cases) {
    Writer w;
    w.Str(c.in);
    EXPECT_EQ(w.Buf(), c.want) << c.in;
  }
  Writer keys;
  keys.ObjStart();
  keys.FieldStart("k\"\n");
  keys.Str("v");
  keys.ObjEnd();
  EXPECT_EQ(keys.Buf(), R"({"k\"\n":"v"})");
}

}  // namespace
}  // namespace o11y::lokiapi
