// Checks the hand-written splitting of Parse against a regular-expression engine with
// leftmost-first semantics, over many generated texts near the pattern's edges.
#include <gtest/gtest.h>
#include <re2/re2.h>

#include <random>
#include <string>

#include "base/text.h"
#include "vosdk/vrid/vrid.h"

namespace vosdk::vrid {
namespace {

std::string RandomText(std::mt19937& rng) {
  static const std::string kPrefixes[] = {"",          "disk-abc", "ab-abc",   "disk-ab1",
                                          "a1234-z99", "disk-",    "disk-1bc", "d-abc"};
  static const std::string kPieces[] = {"a", "z",  "1", "0", "-",  "--", "-",
                                        "A", "\n", " ", "é", "x1", "ab"};
  std::string text = kPrefixes[rng() % std::size(kPrefixes)];
  const size_t pieces = rng() % 18;
  for (size_t i = 0; i < pieces; ++i) text += kPieces[rng() % std::size(kPieces)];
  return text;
}

TEST(VridPatternTest, SplittingAgreesWithRegexEngine) {
  const RE2 pattern{std::string(kSplitPattern)};
  ASSERT_TRUE(pattern.ok());
  std::mt19937 rng(20240611);
  int matched = 0, with_reserved = 0;
  for (int i = 0; i < 200000; ++i) {
    const std::string text = RandomText(rng);
    if (text.empty()) continue;
    std::string type, code, weak, reserved;
    const auto parsed = Parse(text);
    if (!RE2::PartialMatch(text, pattern, &type, &code, &weak, &reserved)) {
      ASSERT_FALSE(parsed.has_value()) << quorix::Quote(text);
      ASSERT_EQ(parsed.error().Message(),
                "vrid " + quorix::Quote(text) + " does not match to " + std::string(kSplitPattern));
      continue;
    }
    ++matched;
    if (!reserved.empty()) ++with_reserved;
    if (!WeakID(weak).IsValid()) {
      ASSERT_FALSE(parsed.has_value()) << quorix::Quote(text);
      ASSERT_EQ(parsed.error().Message(), "weak id " + quorix::Quote(weak) + " is invalid");
      continue;
    }
    ASSERT_TRUE(parsed.has_value()) << quorix::Quote(text) << ": " << parsed.error().Message();
    EXPECT_EQ(parsed->type.String(), type);
    EXPECT_EQ(parsed->routing_code.String(), code);
    EXPECT_EQ(parsed->weak_id.String(), weak);
    ASSERT_EQ(parsed->reserved.String(), reserved) << quorix::Quote(text);
  }
  // The generator must reach every branch for the comparison to mean something.
  EXPECT_GT(matched, 10000);
  EXPECT_GT(with_reserved, 1000);
}

}  // namespace
}  // namespace vosdk::vrid
