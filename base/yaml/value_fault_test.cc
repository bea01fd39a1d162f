#include "base/yaml/value_fault.h"

#include <gtest/gtest.h>

#include <string>

#include "base/yaml/characters.h"
#include "base/yaml/document.h"

namespace quorix::yaml {
namespace {

// Each value's fault is told where it stands, in every form a scalar is written in, as the
// reader gives the scalar: the text as it is, or with its bad bytes as stand-ins.
TEST(ValueFaultAtTest, PointsAtTheFaultItself) {
  const struct {
    std::string name;
    std::string text;  // the value of the root's first key is looked at
    TextPosition at;
  } cases[] = {
      {"plain", "p:\n    endpoint: api.exa\xffmple\n", {2, 22}},
      {"plain, on its second line", "k: a\n  b\xff\n", {2, 4}},
      {"after a bad byte in its key", "k\xff: a\xff\n", {1, 6}},
      {"single-quoted", "k: 'a''\xff'\n", {1, 8}},
      {"double-quoted, a raw byte", "k: \"a\xff\"\n", {1, 6}},
      {"literal block, past empty lines", "k: |\n\n  ab\xff\n", {3, 5}},
      {"folded block, its header's comment apart",
       "k: >- # \xfe\n  a\n  b\xff"
       "c\n",
       {3, 4}},
      {"block with properties", "k: &a !!str |\n  x\xff\n", {2, 4}},
      {"NUL by \\0", "k: \"ab\\0\"\n", {1, 7}},
      {"NUL by \\x00 after an escaped backslash and 0", "k: \"\\\\0\\x00\"\n", {1, 8}},
      {"NUL by \\u0000 after \\x01", "k: \"\\x01\\u0000\"\n", {1, 9}},
      {"NUL by \\U00000000 after an escaped quote", "k: \"\\\"\\U00000000\"\n", {1, 7}},
      {"NUL on a later line", "k: \"a\n  b\\0\"\n", {2, 4}},
      {"NUL after properties and a tab", "k:\t&a !!str \"x\\0\"\n", {1, 15}},
      {"NUL in a key", "\"a\\0\": b\n", {1, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> stood = InvalidBytesAsStandIns(c.text);
    ASSERT_TRUE(stood.has_value());
    auto doc = Document::Parse(*stood);
    ASSERT_TRUE(doc) << doc.error().Message();
    const bool in_key = c.name.ends_with("in a key");
    const Node& scalar = *doc->root()->items[in_key ? 0 : 1];
    EXPECT_EQ(ValueFaultAt(*stood, scalar), c.at);
    EXPECT_EQ(ValueFaultAt(c.text, scalar), c.at);
  }
}

// A scalar whose text holds no fault is told at its own place.
TEST(ValueFaultAtTest, IsTheScalarsPlaceWhereItsTextHoldsNoFault) {
  auto doc = Document::Parse("a: 1\nk: |\n  fine\n");
  ASSERT_TRUE(doc);
  EXPECT_EQ(ValueFaultAt("a: 1\nk: |\n  fine\n", *doc->root()->items[3]), (TextPosition{2, 4}));
}

}  // namespace
}  // namespace quorix::yaml
