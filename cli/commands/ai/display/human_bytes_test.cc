#include "cli/commands/ai/display/human_bytes.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorix::cli::ai::human_bytes_test {
namespace {

TEST(HumanBytesTest, Table) {
  struct Case {
    int64_t bytes;
    std::string want;
  } cases[] = {
      {0, "0 B"},
      {1023, "1023 B"},
      {-5, "-5 B"},
      {std::numeric_limits<int64_t>::min(), "-9223372036854775808 B"},
      {1024, "1 KiB"},
      {1536, "1.5 KiB"},
      {1024 + 102, "1 KiB"},  // 1.0996…: the tenth is cut, not rounded
      {1024 + 103, "1.1 KiB"},
      {(int64_t{1} << 20) - 1, "1023.9 KiB"},
      {int64_t{1} << 20, "1 MiB"},
      {268435456000, "250 GiB"},
      {(int64_t{1} << 40) - 1, "1023.9 GiB"},
      {int64_t{1} << 40, "1 TiB"},
      {int64_t{1} << 50, "1024 TiB"},  // no unit above TiB
      {std::numeric_limits<int64_t>::max(), "8388607.9 TiB"},
  };
  for (const Case& c : cases) EXPECT_EQ(HumanBytes(c.bytes), c.want) << c.bytes;
}

}  // namespace
}  // namespace quorix::cli::ai::human_bytes_test
