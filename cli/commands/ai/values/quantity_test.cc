// Resource quantities as byte counts: every suffix, fractions rounded up, and the texts and
// values that are refused; and byte counts written back as quantities that read the same.
#include "cli/commands/ai/values/quantity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"

namespace quorix::cli::ai {
namespace {

using ::testing::HasSubstr;

TEST(QuantityBytesTest, Values) {
  struct Case {
    std::string text;
    int64_t bytes;
  };
  for (const Case& c : std::vector<Case>{
           {"0", 0},
           {"250Gi", 268435456000},
           {"16Gi", 17179869184},
           {"1.5Gi", 1610612736},
           {"64Mi", 67108864},
           {"1Ki", 1024},
           {"1Ti", 1099511627776},
           {"1Pi", 1125899906842624},
           {"7Ei", 8070450532247928832},
           {"1k", 1000},
           {"1M", 1000000},
           {"1G", 1000000000},
           {"2T", 2000000000000},
           {"1P", 1000000000000000},
           {"1E", 1000000000000000000},
           {"1e3", 1000},
           {"1E3", 1000},
           {"5e+2", 500},
           {"1500m", 2},  // a fraction is a whole unit more
           {"1000m", 1},
           {"1u", 1},
           {"1n", 1},
           {"0.1", 1},
           {"1e-3", 1},
           {".5Ki", 512},
           {"1.Ki", 1024},
           {"+3", 3},
           {"-1.5", -1},  // rounded up, toward zero
           {"-1Ki", -1024},
           {"0.000Gi", 0},
           {"00012", 12},
           {"9223372036854775807", std::numeric_limits<int64_t>::max()},
           {"9223372036854775806.5", std::numeric_limits<int64_t>::max()},
           {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
           {"1e-999999999999", 1},
       }) {
    auto bytes = QuantityBytes(c.text);
    ASSERT_THAT(bytes, IsOk()) << c.text;
    EXPECT_EQ(*bytes, c.bytes) << c.text;
  }
}

TEST(QuantityBytesTest, Refusals) {
  struct Case {
    std::string text;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {"", "quantities must match the regular expression"},
           {"Gi", "quantities must match the regular expression"},
           {".", "quantities must match the regular expression"},
           {"-", "quantities must match the regular expression"},
           {"1 Gi", "quantities must match the regular expression"},
           {"1.2.3", "quantities must match the regular expression"},
           {"1Gib", "quantities must match the regular expression"},
           {"1GB", "quantities must match the regular expression"},
           {"1gi", "quantities must match the regular expression"},
           {"1Qi", "quantities must match the regular expression"},
           {"1Ki3", "unable to parse quantity's suffix"},
           {"1e", "unable to parse quantity's suffix"},
           {"1K", "unable to parse quantity's suffix"},
           {"9223372036854775808", "quantity is too large"},
           {"8Ei", "quantity is too large"},
           {"1e19", "quantity is too large"},
           {"1e99999999999", "quantity is too large"},
           {"9223372036854775807.5", "quantity is too large"},
           {std::string(200, '7'), "quantity is too large"},
       }) {
    EXPECT_THAT(QuantityBytes(c.text), IsErrorWithMessage(HasSubstr(c.error))) << c.text;
  }
}

TEST(BinaryQuantityTextTest, CanonicalAndReadBackTheSame) {
  struct Case {
    int64_t bytes;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{
           {0, "0"},
           {1, "1"},
           {999, "999"},
           {1000, "1k"},  // below 1Ki the decimal form
           {1023, "1023"},
           {1024, "1Ki"},
           {1536, "1536"},  // not a whole number of Ki
           {16LL << 30, "16Gi"},
           {250LL << 30, "250Gi"},
           {1LL << 40, "1Ti"},
           {3LL << 50, "3Pi"},
           {7LL << 60, "7Ei"},
           {(1LL << 40) + (1LL << 30), "1025Gi"},
           {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
           {-(16LL << 30), "-16Gi"},
       }) {
    EXPECT_EQ(BinaryQuantityText(c.bytes), c.text) << c.bytes;
    if (c.bytes >= 0) {
      auto back = QuantityBytes(c.text);
      ASSERT_THAT(back, IsOk()) << c.text;
      EXPECT_EQ(*back, c.bytes) << c.text;
    }
  }
}

}  // namespace
}  // namespace quorix::cli::ai
