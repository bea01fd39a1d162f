#include "base/mapped_block.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace quorix {
namespace {

// Whole pages, all of them writable, and one owner at a time.
TEST(MappedBlockTest, WholePagesMovedToOneOwner) {
  const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  struct Case {
    size_t asked;
    size_t size;
  };
  for (const Case& c : {Case{0, 0}, Case{1, page}, Case{page, page}, Case{page + 1, 2 * page}}) {
    MappedBlock block(c.asked);
    EXPECT_EQ(block.size(), c.size) << c.asked;
    if (block.size() > 0) std::memset(block.data(), 'x', block.size());
  }
  MappedBlock a(3 * page);
  a.data()[3 * page - 1] = 'z';
  MappedBlock b = std::move(a);
  EXPECT_EQ(a.data(), nullptr);
  EXPECT_EQ(a.size(), 0u);
  EXPECT_EQ(b.data()[3 * page - 1], 'z');
  a = std::move(b);
  EXPECT_EQ(a.data()[3 * page - 1], 'z');
  EXPECT_EQ(b.data(), nullptr);
}

}  // namespace
}  // namespace quorix
