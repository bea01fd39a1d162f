#include "base/excerpt.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix {
namespace {

TEST(ExcerptTest, ShortLinesWholeElseTheStartOfTheFirstLine) {
  const struct {
    std::string word;
    std::string bare;
    std::string quoted;
  } cases[] = {
      {"", "", "\"\""},
      {"net1", "net1", "\"net1\""},
      {std::string(40, 'a'), std::string(40, 'a'), "\"" + std::string(40, 'a') + "\""},
      {std::string(41, 'a'), std::string(40, 'a') + "...", "\"" + std::string(40, 'a') + "\"..."},
      {"-----BEGIN PRIVATE KEY-----\nMIIEvQ\n-----END PRIVATE KEY-----",
       "-----BEGIN PRIVATE KEY-----...", "\"-----BEGIN PRIVATE KEY-----\"..."},
      {"line\r\nnext", "line...", "\"line\"..."},
      {"\nsecret", "...", "\"\"..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    EXPECT_EQ(Excerpt(c.word), c.bare);
    EXPECT_EQ(QuotedExcerpt(c.word), c.quoted);
    EXPECT_EQ(ShowsWhole(c.word), c.bare == c.word);
  }
  // Columns, never inside a character: twenty wide characters fill the width.
  std::string wide;
  for (int i = 0; i < 21; ++i) wide += "数";
  std::string twenty;
  for (int i = 0; i < 20; ++i) twenty += "数";
  EXPECT_EQ(Excerpt(wide), twenty + "...");
  EXPECT_EQ(Excerpt(twenty), twenty);
  // Characters that take no column still count, so a run of them is cut too.
  const std::string marks(100, '\x01');
  EXPECT_EQ(Excerpt(marks), std::string(40, '\x01') + "...");
}

TEST(ExcerptTest, ANameShowsWholeUnlessItRunsOverLines) {
  const std::string id = "billingpricingpolicy-e002j9noqd7mnjgzp216";
  EXPECT_EQ(QuotedName(id), "\"" + id + "\"");
  const std::string long_line(5000, 'a');
  EXPECT_EQ(QuotedName(long_line), "\"" + long_line + "\"");
  EXPECT_EQ(QuotedName("a\x1b[2J"), "\"a\\x1b[2J\"");
  // A pasted file is no name: its first line, cut.
  EXPECT_EQ(QuotedName("-----BEGIN PRIVATE KEY-----\nMIIEvQ"),
            "\"-----BEGIN PRIVATE KEY-----\"...");
  EXPECT_EQ(QuotedName("line\rnext"), "\"line\"...");
}

TEST(ExcerptTest, AMessageThatRepeatsTheWordShowsItsExcerptOrNothing) {
  const std::string word = "-----BEGIN KEY-----\nMIIEvQ";
  EXPECT_EQ(ExcerptWithin("parsing \"-----BEGIN KEY-----\\nMIIEvQ\": invalid syntax", word),
            "parsing \"-----BEGIN KEY-----\"...: invalid syntax");
  EXPECT_EQ(ExcerptWithin("bad value -----BEGIN KEY-----\nMIIEvQ twice -----BEGIN KEY-----\nMIIEvQ",
                          word),
            "bad value -----BEGIN KEY-----... twice -----BEGIN KEY-----...");
  // A word shown whole leaves the message as it is.
  EXPECT_EQ(ExcerptWithin("parsing \"ten\": invalid syntax", "ten"),
            "parsing \"ten\": invalid syntax");
  // A part of a later line, bare or quoted, or of the first line past the cut: the message
  // would show more than the excerpt, so it gives none.
  EXPECT_EQ(ExcerptWithin("unknown unit \"x\\nsecond\" in duration \"1x\\nsecond\"", "1x\nsecond"),
            "");
  EXPECT_EQ(ExcerptWithin("item secondline is no key=value", "first\nsecondline"), "");
  const std::string long_line = std::string(40, 'a') + "TAILPART";
  EXPECT_EQ(ExcerptWithin("near TAILPART", long_line), "");
  // The excerpt itself may repeat a later piece of a word of one letter: that shows nothing
  // more, and the rest of the message stays.
  const std::string same(56, 'a');
  EXPECT_EQ(ExcerptWithin("unexpected flag value \"" + same + "\". Possible values: x|y", same),
            "unexpected flag value \"" + std::string(40, 'a') + "\".... Possible values: x|y");
  EXPECT_EQ(ExcerptWithin(same + " must be formatted as key=value", same),
            std::string(40, 'a') + "... must be formatted as key=value");
  EXPECT_EQ(ExcerptWithin("near " + std::string(16, 'a') + " in " + same, same), "");
  // Pieces too short to tell stay allowed.
  EXPECT_EQ(ExcerptWithin("at byte 2", "first\nat"), "at byte 2");
}

}  // namespace
}  // namespace quorix
