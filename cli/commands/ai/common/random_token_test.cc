#include "cli/commands/ai/common/random_token.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

TEST(RandomTokenTest, IsTwentyLettersAndDigitsFromTheSecureSource) {
  auto first = RandomToken();
  auto second = RandomToken();
  ASSERT_THAT(first, IsOk());
  ASSERT_THAT(second, IsOk());
  EXPECT_EQ(first->size(), 20u);
  EXPECT_EQ(first->find_first_not_of(kRandomTokenAlphabet), std::string::npos) << *first;
  EXPECT_NE(*first, *second);
}

// A source that hands out the given bytes in turn, then repeats the last.
SecureByteSource Scripted(std::vector<uint8_t> bytes) {
  return [bytes = std::move(bytes), next = size_t{0}](uint8_t* out, size_t size) mutable {
    for (size_t i = 0; i < size; ++i) {
      out[i] = bytes[std::min(next, bytes.size() - 1)];
      ++next;
    }
    return true;
  };
}

TEST(RandomTokenTest, MapsBytesToSymbolsAndDrawsAgainAboveTheLastFullRound) {
  // 0 → a, 61 → 9, 62 → a again; 248 and above would favour the first eight symbols and
  // are skipped.
  std::vector<uint8_t> bytes = {0, 248, 255, 61, 62, 25, 26, 51, 52};
  auto token = RandomToken(Scripted(bytes));
  ASSERT_THAT(token, IsOk());
  EXPECT_EQ(*token, "a9azAZ0" + std::string(13, '0'));
}

TEST(RandomTokenTest, EverySymbolIsEquallyLikely) {
  // Uniform bytes in, about 1000 draws of each symbol out. Taking bytes modulo 62 without
  // drawing again would give the first eight symbols a quarter more, far outside the band.
  std::mt19937 generator(11);
  SecureByteSource uniform = [&](uint8_t* out, size_t size) {
    for (size_t i = 0; i < size; ++i) out[i] = static_cast<uint8_t>(generator());
    return true;
  };
  std::map<char, int> counts;
  for (int i = 0; i < 3100; ++i) {
    auto token = RandomToken(uniform);
    ASSERT_THAT(token, IsOk());
    for (char c : *token) ++counts[c];
  }
  ASSERT_EQ(counts.size(), 62u);
  for (const auto& [symbol, count] : counts) {
    EXPECT_GT(count, 870) << symbol;
    EXPECT_LT(count, 1130) << symbol;
  }
}

TEST(RandomTokenTest, AFailingSourceIsAnInternalErrorNotAWeakerToken) {
  auto token = RandomToken([](uint8_t*, size_t) { return false; });
  EXPECT_THAT(token, IsErrorWithMessage("generate token: the secure random source failed"));
  EXPECT_THAT(token, IsErrorKind<errors::InternalError>());
}

}  // namespace
}  // namespace quorix::cli::ai
