#include "base/text_buffer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace quorix {
namespace {

// Pieces of every size, some larger than a block, come out as they went in.
TEST(TextBufferTest, KeepsTheTextAcrossBlocks) {
  TextBuffer buffer;
  std::string want;
  for (size_t n : {0u, 1u, 4095u, 2u, 9000u, 3u << 20, 17u}) {
    std::string piece(n, static_cast<char>('a' + n % 26));
    buffer.Append(piece);
    want += piece;
  }
  buffer.Append('\n');
  want += '\n';
  EXPECT_EQ(buffer.size(), want.size());
  EXPECT_EQ(buffer.String(), want);
  std::ostringstream out;
  EXPECT_TRUE(buffer.WriteTo(out));
  EXPECT_EQ(out.str(), want);
  EXPECT_TRUE(TextBuffer().empty());
}

}  // namespace
}  // namespace quorix
