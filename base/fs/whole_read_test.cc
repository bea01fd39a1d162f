#include "base/fs/whole_read.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "base/testing/error_matchers.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::fs {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;
using vosdk::config::testing::TempHome;

TEST(WholeReadTest, AMissingFileIsNotExist) {
  TempHome home;
  const std::string path = home.Path("nope");
  quorix::Result<std::string> r = ReadWholeFile(path, kConfigFile);
  ASSERT_FALSE(r);
  EXPECT_TRUE(IsNotExist(r.error()));
  EXPECT_THAT(r, IsErrorWithMessage("open " + path + ": no such file or directory"));
  // Nothing to refuse before a rewrite makes it.
  EXPECT_THAT(CheckFileFits(path, kConfigFile), IsOk());
}

// A small kind, so that the bound is reached with a few bytes.
constexpr FileKind kTiny{"tiny file", 16};

// What stands where a small regular file belongs: each is refused by the check and by the
// read, which neither blocks (the FIFO has no writer) nor reads past the bound.
TEST(WholeReadTest, WhatIsNoFileOfItsKindIsRefused) {
  TempHome home;
  const std::string fifo = home.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string sparse = home.Path("sparse");
  {
    // Far past any bound, yet it takes no room on disk.
    std::ofstream(sparse).close();
    std::filesystem::resize_file(sparse, std::uintmax_t{8} << 30);
  }
  const std::string over = home.Path("over");
  vosdk::config::testing::WriteFile(over, std::string(17, 'x'));
  const std::string link = home.Path("link");
  std::filesystem::create_symlink("/dev/zero", link);
  struct Case {
    std::string path;
    FileKind kind;
    std::string message;
  };
  const Case cases[] = {
      {home.Dir(), kTiny, "read " + home.Dir() + ": not a regular file but a directory"},
      {"/dev/zero", kTiny, "read /dev/zero: not a regular file but a character device"},
      {link, kTiny, "read " + link + ": not a regular file but a character device"},
      {fifo, kTiny, "read " + fifo + ": not a regular file but a FIFO"},
      {over, kTiny, "read " + over + ": larger than 16 bytes, the most a tiny file may hold"},
      {sparse, kConfigFile,
       "read " + sparse + ": larger than 16 MiB, the most a configuration file may hold"},
      {sparse, kStateFile,
       "read " + sparse + ": larger than 64 KiB, the most a state file may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    quorix::Status checked = CheckFileFits(c.path, c.kind);
    ASSERT_FALSE(checked);
    EXPECT_TRUE(checked.error().Is<UnfitFileError>());
    EXPECT_EQ(checked.error().Message(), c.message);
    quorix::Result<std::string> read = ReadWholeFile(c.path, c.kind);
    ASSERT_FALSE(read);
    EXPECT_TRUE(read.error().Is<UnfitFileError>());
    EXPECT_EQ(read.error().Message(), c.message);
  }
}

TEST(WholeReadTest, AFileAtItsBoundIsReadWhole) {
  TempHome home;
  const std::string path = home.Path("full");
  vosdk::config::testing::WriteFile(path, std::string(16, 'x'));
  EXPECT_THAT(CheckFileFits(path, kTiny), IsOk());
  EXPECT_EQ(ReadWholeFile(path, kTiny).value_or("<failed>"), std::string(16, 'x'));
}

// A kind that takes any file reads a pipe to its end, and stops one byte past the bound
// of one that does not end.
TEST(WholeReadTest, AKindOfAnyFileReadsAPipeUpToItsBound) {
  constexpr FileKind kAnyTiny{"tiny text", 16, /*any_file=*/true};
  TempHome home;
  const std::string fifo = home.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer([&] { std::ofstream(fifo) << "from a pipe"; });
  EXPECT_EQ(ReadWholeFile(fifo, kAnyTiny).value_or("<failed>"), "from a pipe");
  writer.join();

  quorix::Result<std::string> zero = ReadWholeFile("/dev/zero", kAnyTiny);
  ASSERT_FALSE(zero);
  EXPECT_TRUE(zero.error().Is<UnfitFileError>());
  EXPECT_EQ(zero.error().Message(),
            "read /dev/zero: larger than 16 bytes, the most a tiny text may hold");
}

}  // namespace
}  // namespace quorix::fs
