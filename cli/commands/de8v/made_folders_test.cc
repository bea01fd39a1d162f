#include "cli/commands/de8v/made_folders.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/testing/error_matchers.h"

namespace quorix::cli::de8v {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class MadeFoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char dir[] = "/tmp/made_folders_test.XXXXXX";
    ASSERT_NE(::mkdtemp(dir), nullptr);
    dir_ = dir;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& relative) const { return dir_ + "/" + relative; }

  std::string dir_;
};

// The missing folders are made outermost first and removed again, innermost first; those
// that were there stay.
TEST_F(MadeFoldersTest, MakesTheMissingFoldersAndRemovesOnlyThose) {
  std::filesystem::create_directory(Path("a"));
  Result<MadeFolders> made = MadeFolders::Make(Path("a/b/c"), 0755);
  ASSERT_THAT(made, IsOk());
  EXPECT_THAT(made->made(), ElementsAre(Path("a/b"), Path("a/b/c")));
  struct stat st {};
  ASSERT_EQ(::stat(Path("a/b/c").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  made->Remove();
  EXPECT_TRUE(std::filesystem::exists(Path("a")));
  EXPECT_FALSE(std::filesystem::exists(Path("a/b")));
  EXPECT_THAT(made->made(), IsEmpty());

  // Nothing missing: nothing made, nothing removed.
  Result<MadeFolders> none = MadeFolders::Make(Path("a"), 0755);
  ASSERT_THAT(none, IsOk());
  EXPECT_THAT(none->made(), IsEmpty());
  none->Remove();
  EXPECT_TRUE(std::filesystem::exists(Path("a")));
}

// A folder that something else was put in meanwhile stays, and so do those around it.
TEST_F(MadeFoldersTest, AFolderThatIsNoLongerEmptyStays) {
  Result<MadeFolders> made = MadeFolders::Make(Path("x/y/z"), 0755);
  ASSERT_THAT(made, IsOk());
  std::ofstream(Path("x/y/other")) << "another writer's";
  made->Remove();
  EXPECT_FALSE(std::filesystem::exists(Path("x/y/z")));
  EXPECT_TRUE(std::filesystem::exists(Path("x/y/other")));
}

// A folder that cannot be made is an error that leaves nothing behind.
TEST_F(MadeFoldersTest, AFolderThatCannotBeMadeIsAnError) {
  std::filesystem::create_symlink("gone/away", Path("link"));  // leads nowhere
  Result<MadeFolders> made = MadeFolders::Make(Path("link/sub"), 0755);
  EXPECT_THAT(made,
              IsErrorWithMessage("mkdir " + Path("link/sub") + ": no such file or directory"));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);  // the link
}

}  // namespace
}  // namespace quorix::cli::de8v
