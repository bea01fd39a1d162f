#include "cli/commands/ai/values/injected_files.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "base/testing/error_matchers.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

class ParseInjectedFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quorix-inject-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& name, const std::string& content) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  }

  Result<std::vector<FileInjection>> Parse(std::vector<std::string> entries) {
    return ParseInjectedFiles(entries);
  }

  std::string dir_;
};

TEST_F(ParseInjectedFilesTest, ReadsEachFileWholeInOrder) {
  const std::string a = Write("a", "alpha\n");
  const std::string limit = Write("limit", std::string(65536, 'x'));
  const std::string empty = Write("empty", "");
  std::filesystem::create_symlink(a, dir_ + "/link");
  auto files = Parse({a + ":/etc/b:c", limit + ":/limit", dir_ + "/link:/via/link", empty + ":/e"});
  ASSERT_THAT(files, IsOk());
  ASSERT_EQ(files->size(), 4u);
  EXPECT_EQ((*files)[0], (FileInjection{"/etc/b:c", "alpha\n"}));
  EXPECT_EQ((*files)[1].container_path, "/limit");
  EXPECT_EQ((*files)[1].content.size(), 65536u) << "exactly the limit passes";
  EXPECT_EQ((*files)[2], (FileInjection{"/via/link", "alpha\n"}));
  EXPECT_EQ((*files)[3], (FileInjection{"/e", ""}));
  EXPECT_THAT(Parse({}), IsOk());
}

TEST_F(ParseInjectedFilesTest, TheFirstBadEntryEndsTheParse) {
  const std::string good = Write("good", "ok");
  const std::string big = Write("big", std::string(65537, 'x'));
  const std::string missing = dir_ + "/missing";
  ASSERT_EQ(::mkfifo((dir_ + "/fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(missing, dir_ + "/dangling");
  struct Case {
    std::string entry;
    std::string message;
  };
  const Case cases[] = {
      {"nocolon", "invalid file \"nocolon\": expected LOCAL_PATH:CONTAINER_PATH"},
      {":/x", "invalid file \":/x\": expected LOCAL_PATH:CONTAINER_PATH"},
      {good + ":", "invalid file \"" + good + ":\": expected LOCAL_PATH:CONTAINER_PATH"},
      {big + ":/big", "file " + big + " is 65537 bytes, exceeds the 65536 byte limit"},
      {dir_ + ":/dir", "file " + dir_ + " is not a regular file"},
      {dir_ + "/fifo:/fifo", "file " + dir_ + "/fifo is not a regular file"},
      {"/dev/null:/null", "file /dev/null is not a regular file"},
      {missing + ":/m",
       "failed to read file " + missing + ": stat " + missing + ": no such file or directory"},
      {dir_ + "/dangling:/d", "failed to read file " + dir_ + "/dangling: stat " + dir_ +
                                  "/dangling: no such file or directory"},
  };
  for (const Case& c : cases) {
    auto files = Parse({good + ":/first", c.entry, "also-bad"});
    EXPECT_THAT(files, IsErrorWithMessage(c.message)) << c.entry;
    EXPECT_THAT(files, IsErrorKind<errors::InvalidArgumentError>()) << c.entry;
  }
}

TEST_F(ParseInjectedFilesTest, AnUnreadableFileNamesTheSystemError) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  const std::string secret = Write("secret", "s");
  ASSERT_EQ(::chmod(secret.c_str(), 0), 0);
  EXPECT_THAT(Parse({secret + ":/s"}),
              IsErrorWithMessage("failed to read file " + secret + ": open " + secret +
                                 ": permission denied"));
}

}  // namespace
}  // namespace quorix::cli::ai
