#include "base/fs/paths.h"

#include <gtest/gtest.h>

#include "base/error_matchers.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::fs {
namespace {

using quorix::IsErrorWithMessage;
using vosdk::config::testing::ScopedEnv;
using vosdk::config::testing::TempHome;

TEST(PathsTest, DefaultLocationsAreUnderTheHomeDirectory) {
  TempHome home;
  EXPECT_EQ(*UserHomeDir(), home.Dir());
  EXPECT_EQ(*GetAbsoluteDefaultConfigDir(), home.Dir() + "/.quorix");
  EXPECT_EQ(*GetDefaultConfigPath(), home.Dir() + "/.quorix/config.yaml");
}

TEST(PathsTest, ATrailingSlashInHomeIsCleanedAway) {
  TempHome home;
  ScopedEnv env("HOME", (home.Dir() + "//").c_str());
  EXPECT_EQ(*GetDefaultConfigPath(), home.Dir() + "/.quorix/config.yaml");
}

TEST(PathsTest, AnEmptyHomeFallsBackToTheAccountRecord) {
  ScopedEnv env("HOME", "");
  quorix::Result<std::string> home = UserHomeDir();
  ASSERT_THAT(home, quorix::IsOk());
  EXPECT_FALSE(home->empty());
}

TEST(PathsTest, TheAccountRecordServesWhenTheEnvironmentFails) {
  HomeLookups lookups{
      [] { return quorix::Result<std::string>(quorix::Fail("$HOME is not defined")); },
      [] { return quorix::Result<std::string>("/home/acct"); }};
  EXPECT_EQ(*UserHomeDirFrom(lookups), "/home/acct");
}

TEST(PathsTest, BothLookupsFailingGiveBothCausesOnTwoLines) {
  HomeLookups lookups{
      [] { return quorix::Result<std::string>(quorix::Fail("$HOME is not defined")); },
      [] { return quorix::Result<std::string>(quorix::Fail("user: unknown userid 4242")); }};
  EXPECT_THAT(UserHomeDirFrom(lookups),
              IsErrorWithMessage("$HOME is not defined\nuser: unknown userid 4242"));
}

TEST(ExpandHomeDirTest, ExpandsOnlyTheUsersOwnHome) {
  TempHome home;
  struct Case {
    std::string in;
    std::string want;
  };
  for (const Case& c :
       {Case{"~", home.Dir()}, Case{"~/", home.Dir()}, Case{"~/x/y", home.Dir() + "/x/y"},
        Case{"~//x/../y", home.Dir() + "/y"}, Case{"/tmp/~x", "/tmp/~x"}, Case{"x~", "x~"},
        Case{"", ""}, Case{"rel/path", "rel/path"}}) {
    EXPECT_EQ(*ExpandHomeDir(c.in), c.want) << c.in;
  }
  EXPECT_THAT(ExpandHomeDir("~bob/x"), IsErrorWithMessage("cannot expand user-specific home dir"));
  EXPECT_THAT(ExpandHomeDir("~bob"), IsErrorWithMessage("cannot expand user-specific home dir"));
}

TEST(CleanPathTest, Cases) {
  struct Case {
    std::string in, want;
  };
  for (const Case& c :
       {Case{"", "."}, Case{"/", "/"}, Case{"a//b/", "a/b"}, Case{"/a/./b/../c", "/a/c"},
        Case{"../a", "../a"}, Case{"/../a", "/a"}, Case{"a/..", "."}, Case{"a/../..", ".."}}) {
    EXPECT_EQ(CleanPath(c.in), c.want) << c.in;
  }
  EXPECT_EQ(JoinPath("/home/a/", "/.quorix/"), "/home/a/.quorix");
  EXPECT_EQ(JoinPath("", "x"), "x");
}

}  // namespace
}  // namespace quorix::fs
