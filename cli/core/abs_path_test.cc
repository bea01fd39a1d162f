#include "cli/core/abs_path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "base/testing/error_matchers.h"

namespace quorix::cli {
namespace {

class AbsPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* h = std::getenv("HOME")) saved_home_ = h;
    setenv("HOME", "/home/alice", 1);
    saved_cwd_ = std::filesystem::current_path();
    std::filesystem::current_path("/tmp");
  }
  void TearDown() override {
    if (saved_home_) {
      setenv("HOME", saved_home_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
    std::filesystem::current_path(saved_cwd_);
  }
  std::optional<std::string> saved_home_;
  std::filesystem::path saved_cwd_;
};

TEST_F(AbsPathTest, Paths) {
  const std::string tmp = std::filesystem::canonical("/tmp").string();
  const struct {
    std::string_view in;
    std::string want;
  } cases[] = {
      {"~", "/home/alice"},
      {"~/x", "/home/alice/x"},
      {"~/a/../b", "/home/alice/a/../b"},  // a home path is not cleaned
      {"/etc//./hosts", "/etc/hosts"},
      {"/a/b/../../..", "/"},
      {"key.pem", tmp + "/key.pem"},
      {"./dir/../key.pem", tmp + "/key.pem"},
      {"", tmp},
  };
  for (const auto& c : cases) {
    auto got = GetAbsolutePath(c.in);
    ASSERT_THAT(got, IsOk()) << c.in;
    EXPECT_EQ(*got, c.want) << c.in;
  }
}

// A run's own HOME takes the place of the process's; another user's home stays refused.
TEST_F(AbsPathTest, TheHomeGivenIsTheHomeDirectory) {
  EXPECT_EQ(GetAbsolutePath("~/kc", "/home/bob").value_or(""), "/home/bob/kc");
  EXPECT_EQ(GetAbsolutePath("~", "/home/bob").value_or(""), "/home/bob");
  EXPECT_EQ(GetAbsolutePath("~/kc", "").value_or(""), "/home/alice/kc");
  EXPECT_EQ(GetAbsolutePath("/etc/./kc", "/home/bob").value_or(""), "/etc/kc");
  EXPECT_THAT(GetAbsolutePath("~bob/kc", "/home/bob"), IsErrorKind<BadPathError>());
}

TEST_F(AbsPathTest, OtherUsersHomeIsRefused) {
  auto got = GetAbsolutePath("~bob/x");
  EXPECT_THAT(got, IsErrorWithMessage(
                       "cannot expand \"~bob/x\": only \"~\" and \"~/\" name the home directory"));
  EXPECT_THAT(got, IsErrorKind<BadPathError>());
  EXPECT_THAT(GetAbsolutePath("~~"), IsErrorKind<BadPathError>());
}

TEST_F(AbsPathTest, HomeFromThePasswordDatabaseWhenHomeIsUnset) {
  unsetenv("HOME");
  auto home = HomeDirectory();
  // Every account in the test environment has a home directory entry.
  ASSERT_THAT(home, IsOk());
  auto got = GetAbsolutePath("~/x");
  ASSERT_THAT(got, IsOk());
  EXPECT_EQ(*got, *home + "/x");
}

TEST(CleanPathTest, Table) {
  const struct {
    std::string_view in, want;
  } cases[] = {
      {"", "."},        {"a", "a"},      {"a/", "a"},   {"a//b", "a/b"},   {"./a", "a"},
      {"a/./b", "a/b"}, {"a/../b", "b"}, {"..", ".."},  {"../a", "../a"},  {"a/../..", ".."},
      {"/", "/"},       {"/..", "/"},    {"//a", "/a"}, {"/a/b/..", "/a"}, {"a/b/../../c", "c"},
  };
  for (const auto& c : cases) EXPECT_EQ(CleanPath(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace quorix::cli
