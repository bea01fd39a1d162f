#include "main/stored/text_edits.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace quorix::entry {
namespace {

// The edits make the second text of the first, whatever the lines share.
TEST(TextEditsTest, TheEditsMakeTheSecondTextOfTheFirst) {
  struct Case {
    std::string from;
    std::string to;
  };
  const Case cases[] = {
      {"", ""},
      {"", "a\nb\n"},
      {"a\nb\n", ""},
      {"same\ntext\n", "same\ntext\n"},
      {"no newline", "no newline at all"},
      {"a\nb", "a\nb\n"},
      {"a\nb\n", "a\nb"},
      {"b\nc\n", "a\nb\nc\n"},
      {"a\nb\n", "a\nb\nc\n"},
      {"a\nc\n", "a\nb\nc\n"},
      {"a\nb\nc\n", "a\nc\n"},
      {"a\nb\nc\n", "x\ny\nz\n"},
      // Repeated lines: any of the equally short ways is right.
      {"\n\n\n", "\n\nx\n\n\n"},
      {"x\nx\nx\n", "x\ny\nx\n"},
      {"NAME\n    quorix a\n\nSYNOPSIS\n    quorix a\n\nEXAMPLES\n    quorix a\n",
       "NAME\n    quorix v1 a\n\nALIAS\n    quorix v1 a is an alias of quorix a\n\n"
       "SYNOPSIS\n    quorix a\n\nEXAMPLES\n    quorix v1 a\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + "|" + c.to);
    const std::vector<TextEdit> edits = EditsBetween(c.from, c.to);
    EXPECT_EQ(ApplyEdits(c.from, edits), c.to);
    if (c.from == c.to) EXPECT_TRUE(edits.empty());
  }
}

// What an alias page changes is stored as the few bytes that differ, not as whole lines.
TEST(TextEditsTest, ChangedLinesShrinkToTheBytesThatDiffer) {
  const std::string own =
      "NAME\n    quorix compute instance create\n      Creates an instance.\n\n"
      "OPTIONS\n    --name (string)\n\n"
      "INPUT SCHEMA\n    quorix compute instance create '\n    {}\n    '\n";
  const std::string aliased =
      "NAME\n    quorix compute v1 instance create\n      Creates an instance.\n\n"
      "ALIAS\n    quorix compute v1 instance is an alias of quorix compute instance\n\n"
      "OPTIONS\n    --name (string)\n\n"
      "INPUT SCHEMA\n    quorix compute v1 instance create '\n    {}\n    '\n";
  const std::vector<TextEdit> edits = EditsBetween(own, aliased);
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_EQ(edits[0], (TextEdit{.keep = 24, .drop = 0, .insert = "v1 "}));
  EXPECT_EQ(edits[1].drop, 0u);
  EXPECT_NE(edits[1].insert.find("ALIAS\n"), std::string::npos);
  EXPECT_EQ(edits[2].insert, "v1 ");
  EXPECT_EQ(ApplyEdits(own, edits), aliased);
}

// Texts of a few kinds of line, changed at random: every pair comes back.
TEST(TextEditsTest, RandomChangesComeBack) {
  std::mt19937 random(7);
  const std::vector<std::string> kinds = {"", "a", "b", "quorix compute", "  x y"};
  const auto text = [&](size_t lines) {
    std::string t;
    for (size_t i = 0; i < lines; ++i) t += kinds[random() % kinds.size()] + "\n";
    if (random() % 3 == 0 && !t.empty()) t.pop_back();
    return t;
  };
  for (int round = 0; round < 500; ++round) {
    const std::string from = text(random() % 30);
    std::string to = from;
    for (int changes = static_cast<int>(random() % 4); changes > 0; --changes) {
      const size_t at = to.empty() ? 0 : random() % to.size();
      if (random() % 2 == 0) {
        to.insert(at, text(random() % 3));
      } else {
        to.erase(at, random() % 12);
      }
    }
    SCOPED_TRACE(from + "|" + to);
    ASSERT_EQ(ApplyEdits(from, EditsBetween(from, to)), to);
  }
}

// Edits that reach past the end of the text keep and drop only what is there.
TEST(TextEditsTest, EditsPastTheEndStopAtIt) {
  const std::vector<TextEdit> edits = {{.keep = 2, .drop = 10, .insert = "!"},
                                       {.keep = 5, .drop = 0, .insert = "?"}};
  EXPECT_EQ(ApplyEdits("abcdef", edits), "ab!?");
}

}  // namespace
}  // namespace quorix::entry
