#include "base/fs/open_for_writing.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "base/fs/path_error.h"
#include "base/testing/error_matchers.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::fs::open_for_writing_test {
namespace {

using quorix::IsOk;
using vosdk::config::testing::FileMode;
using vosdk::config::testing::ReadFile;
using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

// Writes `text` through `fd` and closes it.
void WriteThrough(int fd, const std::string& text) {
  EXPECT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  EXPECT_EQ(::close(fd), 0);
}

// An existing file is opened as it is, neither cut nor replaced: its content, inode and
// mode stay until the writer writes.
TEST(OpenForWritingTest, AnExistingFileIsNeitherCutNorReplaced) {
  TempHome home;
  const std::string path = home.Path("key.json");
  WriteFile(path, "old content\n");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  struct stat before {};
  ASSERT_EQ(::stat(path.c_str(), &before), 0);
  quorix::Result<int> fd = OpenForWriting(path, 0600);
  ASSERT_THAT(fd, IsOk());
  EXPECT_EQ(ReadFile(path), "old content\n");
  WriteThrough(*fd, "new");
  EXPECT_EQ(ReadFile(path), "new content\n");
  struct stat after {};
  ASSERT_EQ(::stat(path.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(FileMode(path), 0640u);
}

// A missing file is made with the mode, where its links lead: the link stays.
TEST(OpenForWritingTest, AMissingFileIsMadeWhereItsLinksLead) {
  TempHome home;
  ::umask(022);
  std::filesystem::create_directories(home.Path("keys"));
  ASSERT_EQ(::symlink("keys/key.json", home.Path("link").c_str()), 0);
  for (const std::string& path : {home.Path("key.json"), home.Path("link")}) {
    SCOPED_TRACE(path);
    quorix::Result<int> fd = OpenForWriting(path, 0600);
    ASSERT_THAT(fd, IsOk());
    WriteThrough(*fd, "made");
    EXPECT_EQ(ReadFile(path), "made");
    EXPECT_EQ(FileMode(path), 0600u);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(home.Path("link")));
  EXPECT_EQ(ReadFile(home.Path("keys/key.json")), "made");
}

TEST(OpenForWritingTest, APathThatCannotBeWrittenFailsNamingIt) {
  TempHome home;
  const std::string path = home.Path("no/dir/key.json");
  quorix::Result<int> fd = OpenForWriting(path, 0600);
  ASSERT_FALSE(fd);
  EXPECT_TRUE(IsNotExist(fd.error()));
  EXPECT_EQ(fd.error().Message(), "open " + path + ": no such file or directory");
}

}  // namespace
}  // namespace quorix::fs::open_for_writing_test
