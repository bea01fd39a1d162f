#include "base/unique_fd.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

namespace quorix {
namespace {

bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// A descriptor leaves its owner closed, once, whichever way it goes: the owner going,
// Reset to another, Close. Close tells a failed close; with none held it closes nothing.
TEST(UniqueFdTest, ClosesWhatItHoldsOnce) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  {
    UniqueFd held(ends[0]);
    held.Reset(ends[1]);
    EXPECT_FALSE(IsOpen(ends[0]));
    EXPECT_EQ(held.get(), ends[1]);
    EXPECT_EQ(held.Close(), 0);
    EXPECT_FALSE(IsOpen(ends[1]));
    EXPECT_EQ(held.get(), -1);
    EXPECT_EQ(held.Close(), 0);
  }
  ASSERT_EQ(::pipe(ends), 0);
  { const UniqueFd going(ends[0]); }
  EXPECT_FALSE(IsOpen(ends[0]));
  EXPECT_TRUE(IsOpen(ends[1]));
  ::close(ends[1]);
  UniqueFd stale(ends[1]);
  errno = 0;
  EXPECT_EQ(stale.Close(), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(stale.get(), -1);
}

}  // namespace
}  // namespace quorix
