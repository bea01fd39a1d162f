#include "base/fs/write_target.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "vosdk/config/testing/temp_home.h"

namespace quorix::fs::write_target_test {
namespace {

using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

// Each link is followed, a relative one from its own folder, to the file the write
// changes; a dangling link names the file to make. A loop of links ends the walk where it
// stands, a link still.
TEST(WriteTargetTest, FollowsEachLinkToTheFileTheWriteChanges) {
  TempHome home;
  std::filesystem::create_directories(home.Path("dotfiles/sub"));
  std::filesystem::create_directories(home.Path("conf"));
  WriteFile(home.Path("dotfiles/sub/config.yaml"), "x");
  ASSERT_EQ(::symlink("../dotfiles/sub/config.yaml", home.Path("conf/mid").c_str()), 0);
  ASSERT_EQ(::symlink("conf/mid", home.Path("relative").c_str()), 0);
  ASSERT_EQ(::symlink(home.Path("conf/mid").c_str(), home.Path("absolute").c_str()), 0);
  ASSERT_EQ(::symlink("dotfiles/new.yaml", home.Path("dangling").c_str()), 0);
  ASSERT_EQ(::symlink("loop-b", home.Path("loop-a").c_str()), 0);
  ASSERT_EQ(::symlink("loop-a", home.Path("loop-b").c_str()), 0);
  struct Case {
    std::string path;
    std::string target;
  };
  const std::string file = home.Path("conf/../dotfiles/sub/config.yaml");
  for (const Case& c :
       {Case{home.Path("dotfiles/sub/config.yaml"), home.Path("dotfiles/sub/config.yaml")},
        Case{home.Path("missing.yaml"), home.Path("missing.yaml")},
        Case{home.Path("relative"), file}, Case{home.Path("absolute"), file},
        Case{home.Path("dangling"), home.Path("dotfiles/new.yaml")}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(WriteTarget(c.path), c.target);
  }
  EXPECT_TRUE(std::filesystem::is_symlink(WriteTarget(home.Path("loop-a"))));
}

}  // namespace
}  // namespace quorix::fs::write_target_test
