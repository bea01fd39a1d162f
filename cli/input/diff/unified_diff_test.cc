#include "cli/input/diff/unified_diff.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

namespace quorix::cli::io::diff {
namespace {

using ::testing::ElementsAre;

std::string Diff(std::string_view a, std::string_view b) {
  return UnifiedDiff(SplitLines(a), SplitLines(b));
}

TEST(SplitLinesTest, KeepsLineFeedsAndAddsOneAtTheEnd) {
  EXPECT_THAT(SplitLines("a\nb"), ElementsAre("a\n", "b\n"));
  EXPECT_THAT(SplitLines("a\nb\n"), ElementsAre("a\n", "b\n", "\n"));
  EXPECT_THAT(SplitLines(""), ElementsAre("\n"));
}

TEST(UnifiedDiffTest, EqualTextsGiveNothing) {
  EXPECT_EQ(Diff("a\nb\n", "a\nb\n"), "");
  EXPECT_EQ(Diff("", ""), "");
}

TEST(UnifiedDiffTest, OneChangeInALongTextKeepsThreeLinesAround) {
  const std::string a = "1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";
  const std::string b = "1\n2\n3\n4\n5\nsix\n7\n8\n9\n10\n";
  EXPECT_EQ(Diff(a, b),
            "@@ -3,7 +3,7 @@\n"
            " 3\n 4\n 5\n-6\n+six\n 7\n 8\n 9\n");
}

TEST(UnifiedDiffTest, RangesOfOneAndOfNone) {
  EXPECT_EQ(Diff("a", "b"), "@@ -1 +1 @@\n-a\n+b\n");
  EXPECT_EQ(Diff("x\n", "new\nx\n"), "@@ -1,2 +1,3 @@\n+new\n x\n \n");
  EXPECT_EQ(UnifiedDiff({}, {"new\n"}), "@@ -0,0 +1 @@\n+new\n");
  EXPECT_EQ(UnifiedDiff({"old\n"}, {}), "@@ -1 +0,0 @@\n-old\n");
  EXPECT_EQ(Diff("x\ngone\ny", "x\ny"), "@@ -1,3 +1,2 @@\n x\n-gone\n y\n");
}

TEST(UnifiedDiffTest, DistantChangesMakeTwoHunksAndNearOnesOne) {
  std::string a, b;
  for (int i = 1; i <= 20; ++i) {
    a += std::to_string(i) + "\n";
    b += (i == 2 || i == 18 ? "x" : std::to_string(i)) + "\n";
  }
  EXPECT_EQ(Diff(a, b),
            "@@ -1,5 +1,5 @@\n 1\n-2\n+x\n 3\n 4\n 5\n"
            "@@ -15,7 +15,7 @@\n 15\n 16\n 17\n-18\n+x\n 19\n 20\n \n");
  std::string c;
  for (int i = 1; i <= 20; ++i) c += (i == 5 || i == 11 ? "y" : std::to_string(i)) + "\n";
  const std::string merged = Diff(a, c);
  EXPECT_EQ(merged.substr(0, merged.find('\n')), "@@ -2,13 +2,13 @@");
}

TEST(UnifiedDiffTest, ReplacedLinesRemovedFirst) {
  EXPECT_EQ(Diff("k\na\nb\nk", "k\nc\nd\nk"), "@@ -1,4 +1,4 @@\n k\n-a\n-b\n+c\n+d\n k\n");
}

// The edit script is a shortest one: removed + added = n + m - 2 * LCS.
TEST(UnifiedDiffTest, ShortestEditScriptOnRandomTexts) {
  std::mt19937 rng(7);
  for (int round = 0; round < 300; ++round) {
    std::vector<std::string> a(rng() % 25), b(rng() % 25);
    for (auto& line : a) line = std::string(1, static_cast<char>('a' + rng() % 4)) + "\n";
    for (auto& line : b) line = std::string(1, static_cast<char>('a' + rng() % 4)) + "\n";
    std::vector<std::vector<int>> lcs(a.size() + 1, std::vector<int>(b.size() + 1, 0));
    for (size_t i = a.size(); i-- > 0;) {
      for (size_t j = b.size(); j-- > 0;) {
        lcs[i][j] = a[i] == b[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
      }
    }
    const std::string diff = UnifiedDiff(a, b, 1000);
    size_t edits = 0;
    std::vector<std::string> rebuilt_a, rebuilt_b;
    for (const std::string& line : SplitLines(diff)) {
      if (line.starts_with("-")) ++edits, rebuilt_a.push_back(line.substr(1));
      if (line.starts_with("+")) ++edits, rebuilt_b.push_back(line.substr(1));
      if (line.starts_with(" "))
        rebuilt_a.push_back(line.substr(1)), rebuilt_b.push_back(line.substr(1));
    }
    EXPECT_EQ(edits, a.size() + b.size() - 2 * static_cast<size_t>(lcs[0][0])) << round;
    if (!diff.empty()) {
      EXPECT_EQ(rebuilt_a, a) << round;  // with unlimited context the hunk is the whole text
      EXPECT_EQ(rebuilt_b, b) << round;
    }
  }
}

TEST(UnifiedDiffTest, LargeTextsStayFast) {
  std::vector<std::string> a, b;
  for (int i = 0; i < 20000; ++i) {
    a.push_back("line " + std::to_string(i) + "\n");
    b.push_back("line " + std::to_string(i % 3 == 0 ? i + 1000000 : i) + "\n");
  }
  const std::string diff = UnifiedDiff(a, b);
  EXPECT_FALSE(diff.empty());
}

}  // namespace
}  // namespace quorix::cli::io::diff
