#include "base/null_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix {
namespace {

// Every write succeeds, so a caller that checks its stream after writing sees no failure.
TEST(NullStreamTest, TakesEveryWriteAndStaysGood) {
  NullStream out;
  out << "text" << 42 << std::string(100000, 'x') << '\n';
  out.put('c').write("abc", 3).flush();
  EXPECT_TRUE(out.good());
}

}  // namespace
}  // namespace quorix
