#include "base/fs/dirs.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "base/testing/error_matchers.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::fs {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;
using vosdk::config::testing::FileMode;
using vosdk::config::testing::TempHome;

TEST(DirsTest, MakeDirsCreatesParentsWithTheMode) {
  TempHome home;
  ::umask(022);
  ASSERT_THAT(MakeDirs(home.Path("a/b/c"), 0750), IsOk());
  EXPECT_EQ(FileMode(home.Path("a/b/c")), 0750u);
  EXPECT_EQ(FileMode(home.Path("a")), 0750u);
  ASSERT_THAT(MakeDirs(home.Path("a/b/c"), 0750), IsOk());
  vosdk::config::testing::WriteFile(home.Path("file"), "");
  EXPECT_THAT(MakeDirs(home.Path("file"), 0750),
              IsErrorWithMessage("mkdir " + home.Path("file") + ": not a directory"));
}

TEST(DirsTest, DirName) {
  EXPECT_EQ(DirName("/a/b/c"), "/a/b");
  EXPECT_EQ(DirName("/a"), "/");
  EXPECT_EQ(DirName("a"), ".");
  EXPECT_EQ(DirName("a//b"), "a");
}

}  // namespace
}  // namespace quorix::fs
