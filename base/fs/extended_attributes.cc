#include "base/fs/extended_attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

namespace quorix::fs {
namespace {

// The most an attribute list or value takes on Linux (XATTR_LIST_MAX, XATTR_SIZE_MAX).
constexpr size_t kMaxBytes = 64 * 1024;

// The names of `fd`'s attributes; the errno value on failure.
int Names(int fd, std::set<std::string>& names) {
  std::vector<char> list(kMaxBytes);
  const ssize_t n = ::flistxattr(fd, list.data(), list.size());
  if (n < 0) return errno == ENOTSUP ? 0 : errno;
  for (size_t at = 0; at < static_cast<size_t>(n);) {
    const std::string name(list.data() + at);
    at += name.size() + 1;
    if (!name.empty()) names.insert(name);
  }
  return 0;
}

}  // namespace

int CopyExtendedAttributes(int from, int to) {
  std::set<std::string> wanted;
  std::set<std::string> present;
  if (const int err = Names(from, wanted); err != 0) return err;
  if (const int err = Names(to, present); err != 0) return err;
  for (const std::string& name : present) {
    if (!wanted.contains(name) && ::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) {
      return errno;
    }
  }
  std::vector<char> value(kMaxBytes);
  for (const std::string& name : wanted) {
    const ssize_t n = ::fgetxattr(from, name.c_str(), value.data(), value.size());
    if (n < 0) return errno;
    if (::fsetxattr(to, name.c_str(), value.data(), static_cast<size_t>(n), 0) != 0) return errno;
  }
  return 0;
}

}  // namespace quorix::fs
