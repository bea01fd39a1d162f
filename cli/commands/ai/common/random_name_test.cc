#include "cli/commands/ai/common/random_name.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <set>

namespace quorix::cli::ai {
namespace {

TEST(RandomNameTest, IsThePrefixAndTenSymbolsOfTheAlphabet) {
  for (std::string_view prefix : {"job-", "", "endpoint-"}) {
    const std::string name = RandomName(prefix);
    ASSERT_EQ(name.size(), prefix.size() + 10);
    EXPECT_EQ(name.substr(0, prefix.size()), prefix);
    EXPECT_EQ(name.find_first_not_of(kRandomNameAlphabet, prefix.size()), std::string::npos)
        << name;
  }
}

TEST(RandomNameTest, DrawsEverySymbolAndDiffersBetweenCalls) {
  std::mt19937_64 generator(7);
  std::map<char, int> counts;
  std::set<std::string> names;
  constexpr int kNames = 3600;
  for (int i = 0; i < kNames; ++i) {
    const std::string name = RandomName("", generator);
    names.insert(name);
    for (char c : name) ++counts[c];
  }
  EXPECT_EQ(names.size(), static_cast<size_t>(kNames));
  ASSERT_EQ(counts.size(), 36u) << "every symbol, the digits included, is drawn";
  // 1000 expected draws of each symbol: a skew such as a modulo bias or a lost symbol
  // falls far outside this band.
  for (const auto& [symbol, count] : counts) {
    EXPECT_GT(count, 850) << symbol;
    EXPECT_LT(count, 1150) << symbol;
  }
  EXPECT_NE(RandomName("job-"), RandomName("job-"));
}

}  // namespace
}  // namespace quorix::cli::ai
