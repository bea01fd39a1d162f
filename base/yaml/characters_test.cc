#include "base/yaml/characters.h"

#include <gtest/gtest.h>

#include <string>

#include "base/yaml/document.h"

namespace quorix::yaml {
namespace {

using std::string_literals::operator""s;

// The faults the table of DocumentTest does not show through the reader: forms of UTF-8
// that decode but are not allowed, and the printable characters beside them.
TEST(FindCharacterFaultTest, TellsTheFirstCharacterAStreamMayNotHold) {
  const struct {
    std::string text;
    size_t offset;
    std::string problem;
  } faults[] = {
      {"a\xc0\x80", 1, "invalid length of a UTF-8 sequence: \xc0"},
      {"ab\xed\xa0\x80", 2, "invalid Unicode character: \xed"},
      {"\xf4\x90\x80\x80", 0, "invalid Unicode character: \xf4"},
      {"a\x7f", 1, "control characters are not allowed: \x7f"},
      {"a\xc2\x80", 1, "control characters are not allowed: \xc2\x80"},
      {"a\xef\xbf\xbe", 1, "control characters are not allowed: \xef\xbf\xbe"},
      {"ok\nthen \x01 and \x02", 8, "control characters are not allowed: \x01"},
      // A byte order mark starts a stream or stands nowhere, in a value neither.
      {"a: 1\n\xef\xbb\xbf  b: 2\n", 5,
       "a byte order mark is allowed only at the start of the stream"},
      {"a: \"x\xef\xbb\xbfy\"", 5, "a byte order mark is allowed only at the start of the stream"},
      {"\xef\xbb\xbf\xef\xbb\xbf", 3,
       "a byte order mark is allowed only at the start of the stream"},
  };
  for (const auto& f : faults) {
    SCOPED_TRACE(f.text);
    const std::optional<CharacterFault> fault = FindCharacterFault(f.text);
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(fault->offset, f.offset);
    EXPECT_EQ(fault->problem, f.problem);
  }
  for (const std::string& text :
       {""s, "a:\tb\r\n"s, "\xef\xbb\xbf\xc2\x85\xc2\xa0\xef\xbf\xbd\xf0\x9f\x98\x80"s}) {
    EXPECT_FALSE(FindCharacterFault(text).has_value()) << text;
  }
}

// Bytes that are not UTF-8 pass through the reader as stand-ins and come back as they
// were; a text that already holds a stand-in is not taken.
TEST(StandInsTest, CarryBadBytesThroughTheReader) {
  const std::string text = "a: x\xff\n\"b\xc3\": [\xe2\x82]\nc: \xc3\xa9\n";
  const std::optional<std::string> stood = InvalidBytesAsStandIns(text);
  ASSERT_TRUE(stood.has_value());
  EXPECT_FALSE(FindCharacterFault(*stood).has_value());
  auto doc = Document::Parse(*stood);
  ASSERT_TRUE(doc) << doc.error().Message();
  const Node& root = *doc->root();
  EXPECT_EQ(StandInsAsBytes(root.items[1]->value), "x\xff");
  EXPECT_EQ(StandInsAsBytes(root.items[2]->value), "b\xc3");
  EXPECT_EQ(StandInsAsBytes(root.items[3]->items[0]->value), "\xe2\x82");
  EXPECT_EQ(StandInsAsBytes(root.items[5]->value), "\xc3\xa9");
  EXPECT_EQ(StandInsAsBytes(*stood), text);
  EXPECT_FALSE(InvalidBytesAsStandIns(*stood).has_value());
}

}  // namespace
}  // namespace quorix::yaml
