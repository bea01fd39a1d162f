#include "vosdk/config/fileutil/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "base/error_matchers.h"
#include "vosdk/config/testing/temp_home.h"

namespace vosdk::config::fileutil {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;
using testing::FileMode;
using testing::ReadFile;
using testing::TempHome;

TEST(FileIoTest, AMissingFileIsNotExist) {
  TempHome home;
  const std::string path = home.Path("nope");
  quorix::Result<std::string> r = ReadWholeFile(path);
  ASSERT_FALSE(r);
  EXPECT_TRUE(IsNotExist(r.error()));
  EXPECT_THAT(r, IsErrorWithMessage("open " + path + ": no such file or directory"));
}

TEST(FileIoTest, ADirectoryIsAnotherFailure) {
  TempHome home;
  quorix::Result<std::string> r = ReadWholeFile(home.Dir());
  ASSERT_FALSE(r);
  EXPECT_FALSE(IsNotExist(r.error()));
  EXPECT_THAT(r, IsErrorWithMessage("read " + home.Dir() + ": is a directory"));
}

TEST(FileIoTest, AtomicWriteReplacesWithTheGivenModeAndLeavesNoTemporaryFile) {
  TempHome home;
  const std::string path = home.Path("f.yaml");
  testing::WriteFile(path, "old content that is longer");
  ::chmod(path.c_str(), 0644);
  ASSERT_THAT(WriteFileAtomic(path, "new", 0600), IsOk());
  EXPECT_EQ(*ReadFile(path), "new");
  EXPECT_EQ(FileMode(path), 0600u);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(home.Dir())) ++entries;
  EXPECT_EQ(entries, 1u);
}

TEST(FileIoTest, AtomicWriteIntoAMissingDirectoryFails) {
  TempHome home;
  quorix::Status s = WriteFileAtomic(home.Path("no/dir/f"), "x", 0600);
  ASSERT_FALSE(s);
  EXPECT_TRUE(IsNotExist(s.error()));
}

TEST(FileIoTest, MakeDirsCreatesParentsWithTheMode) {
  TempHome home;
  ::umask(022);
  ASSERT_THAT(MakeDirs(home.Path("a/b/c"), 0750), IsOk());
  EXPECT_EQ(FileMode(home.Path("a/b/c")), 0750u);
  EXPECT_EQ(FileMode(home.Path("a")), 0750u);
  ASSERT_THAT(MakeDirs(home.Path("a/b/c"), 0750), IsOk());
  testing::WriteFile(home.Path("file"), "");
  EXPECT_THAT(MakeDirs(home.Path("file"), 0750),
              IsErrorWithMessage("mkdir " + home.Path("file") + ": not a directory"));
}

TEST(FileIoTest, DirName) {
  EXPECT_EQ(DirName("/a/b/c"), "/a/b");
  EXPECT_EQ(DirName("/a"), "/");
  EXPECT_EQ(DirName("a"), ".");
  EXPECT_EQ(DirName("a//b"), "a");
}

}  // namespace
}  // namespace vosdk::config::fileutil
