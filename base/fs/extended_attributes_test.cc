#include "base/fs/extended_attributes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "vosdk/config/testing/temp_home.h"

namespace quorix::fs {
namespace {

using vosdk::config::testing::TempHome;
using vosdk::config::testing::WriteFile;

// The user.* attributes of `path` with their values, and whether it has an ACL.
std::map<std::string, std::string> Attributes(const std::string& path) {
  std::map<std::string, std::string> found;
  char names[4096];
  const ssize_t n = ::listxattr(path.c_str(), names, sizeof names);
  for (ssize_t at = 0; at < n;) {
    const std::string name(names + at);
    at += static_cast<ssize_t>(name.size()) + 1;
    char value[4096];
    const ssize_t size = ::getxattr(path.c_str(), name.c_str(), value, sizeof value);
    found[name] = size >= 0 ? std::string(value, static_cast<size_t>(size)) : "<unreadable>";
  }
  return found;
}

// The attributes of one file become another's: its own ones that the first lacks go, the
// others are set to the first's values (an ACL among them, binary as it is).
TEST(ExtendedAttributesTest, TheTargetEndsWithExactlyTheSourcesAttributes) {
  TempHome home;
  const std::string from = home.Path("from");
  const std::string to = home.Path("to");
  WriteFile(from, "a");
  WriteFile(to, "b");
  if (::setxattr(from.c_str(), "user.origin", "dotfiles", 8, 0) != 0) {
    GTEST_SKIP() << "no user attributes here: " << errno;
  }
  ASSERT_EQ(::setxattr(from.c_str(), "user.empty", "", 0, 0), 0);
  ASSERT_EQ(::setxattr(to.c_str(), "user.origin", "stale", 5, 0), 0);
  ASSERT_EQ(::setxattr(to.c_str(), "user.extra", "x", 1, 0), 0);
  const bool acl = std::system(("setfacl -m u:2001:r " + from + " 2>/dev/null").c_str()) == 0;
  const int f = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  const int t = ::open(to.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(f, 0);
  ASSERT_GE(t, 0);
  EXPECT_EQ(CopyExtendedAttributes(f, t), 0);
  ::close(f);
  ::close(t);
  EXPECT_EQ(Attributes(to), Attributes(from));
  EXPECT_EQ(Attributes(to).at("user.origin"), "dotfiles");
  EXPECT_FALSE(Attributes(to).contains("user.extra"));
  if (acl) EXPECT_TRUE(Attributes(to).contains("system.posix_acl_access"));
}

// A descriptor that cannot take attributes tells why, so the caller can write in place.
TEST(ExtendedAttributesTest, AFailureIsItsErrno) {
  TempHome home;
  const std::string from = home.Path("from");
  WriteFile(from, "a");
  if (::setxattr(from.c_str(), "user.origin", "x", 1, 0) != 0) GTEST_SKIP() << errno;
  const int f = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  EXPECT_NE(CopyExtendedAttributes(f, pipe_ends[1]), 0);
  ::close(f);
  ::close(pipe_ends[0]);
  ::close(pipe_ends[1]);
}

}  // namespace
}  // namespace quorix::fs
