#include "base/varint.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace quorix {
namespace {

// Each length at the edges of a byte count, written one after another and read back.
TEST(VarintTest, LengthsReadBackAsWritten) {
  struct Case {
    size_t n;
    size_t size;
  };
  const Case cases[] = {
      {0, 1},
      {1, 1},
      {127, 1},
      {128, 2},
      {16383, 2},
      {16384, 3},
      {(1u << 21) - 1, 3},
      {1u << 21, 4},
      {UINT32_MAX, 5},
      {SIZE_MAX, 10},
  };
  std::string out;
  for (const Case& c : cases) {
    char bytes[kMaxVarintSize];
    const size_t size = PutVarint(c.n, bytes);
    EXPECT_EQ(size, c.size) << c.n;
    EXPECT_EQ(VarintSize(c.n), c.size) << c.n;
    out.append(bytes, size);
  }
  EXPECT_EQ(std::string(1, '\x80') + '\x01', out.substr(3, 2));  // 128, low group first
  size_t at = 0;
  for (const Case& c : cases) EXPECT_EQ(TakeVarint(out.data(), at), c.n);
  EXPECT_EQ(at, out.size());
}

}  // namespace
}  // namespace quorix
