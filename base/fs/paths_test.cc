#include "base/fs/paths.h"

#include <gtest/gtest.h>

#include "base/environment.h"
#include "base/testing/error_matchers.h"

namespace quorix::fs {
namespace {

using quorix::Environment;
using quorix::IsErrorWithMessage;

TEST(PathsTest, DefaultLocationsAreUnderTheHomeDirectory) {
  const Environment env = Environment::Of({{"HOME", "/home/ann"}});
  EXPECT_EQ(*UserHomeDir(env), "/home/ann");
  EXPECT_EQ(*GetAbsoluteDefaultConfigDir(env), "/home/ann/.quorix");
  EXPECT_EQ(*GetDefaultConfigPath(env), "/home/ann/.quorix/config.yaml");
}

TEST(PathsTest, ATrailingSlashInHomeIsCleanedAway) {
  EXPECT_EQ(*GetDefaultConfigPath(Environment::Of({{"HOME", "/home/ann//"}})),
            "/home/ann/.quorix/config.yaml");
}

TEST(PathsTest, AnEmptyOrUnsetHomeFallsBackToTheAccountRecord) {
  for (const Environment& env : {Environment::Of({{"HOME", ""}}), Environment()}) {
    quorix::Result<std::string> home = UserHomeDir(env);
    ASSERT_THAT(home, quorix::IsOk());
    EXPECT_FALSE(home->empty());
  }
}

TEST(PathsTest, TheHandedEnvironmentNamesTheHome) {
  // The process's own HOME is another folder: only the handed environment counts.
  EXPECT_EQ(*UserHomeDir(Environment::Of({{"HOME", "/nowhere/handed"}})), "/nowhere/handed");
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
  const std::string home = "/home/ann";
  const Environment env = Environment::Of({{"HOME", home}});
  struct Case {
    std::string in;
    std::string want;
  };
  for (const Case& c : {Case{"~", home}, Case{"~/", home}, Case{"~/x/y", home + "/x/y"},
                        Case{"~//x/../y", home + "/y"}, Case{"/tmp/~x", "/tmp/~x"},
                        Case{"x~", "x~"}, Case{"", ""}, Case{"rel/path", "rel/path"}}) {
    EXPECT_EQ(*ExpandHomeDir(c.in, env), c.want) << c.in;
  }
  EXPECT_THAT(ExpandHomeDir("~bob/x", env),
              IsErrorWithMessage("cannot expand user-specific home dir"));
  EXPECT_THAT(ExpandHomeDir("~bob", env),
              IsErrorWithMessage("cannot expand user-specific home dir"));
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
