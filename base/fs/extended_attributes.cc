#include "base/fs/extended_attributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace quorix::fs {
namespace {

// The most an attribute list or value takes on Linux (XATTR_LIST_MAX, XATTR_SIZE_MAX).
constexpr size_t kMaxBytes = 64 * 1024;

// Fills `bytes` with what `get(buffer, size)` (flistxattr or fgetxattr) gives: its size
// first, so that a file without attributes costs no buffer, then the bytes, asked again
// once should they have grown in between; 0 or the errno value (E2BIG past kMaxBytes).
template <typename Get>
int Fetch(Get get, std::vector<char>& bytes) {
  for (int attempt = 0;; ++attempt) {
    const ssize_t size = get(nullptr, 0);
    if (size < 0) return errno;
    if (static_cast<size_t>(size) > kMaxBytes) return E2BIG;
    bytes.resize(static_cast<size_t>(size));
    if (size == 0) return 0;
    const ssize_t n = get(bytes.data(), bytes.size());
    if (n >= 0) {
      bytes.resize(static_cast<size_t>(n));
      return 0;
    }
    if (errno != ERANGE || attempt > 0) return errno;
  }
}

// The names of `fd`'s attributes; the errno value on failure.
int Names(int fd, std::set<std::string>& names) {
  std::vector<char> list;
  const int err =
      Fetch([fd](char* buffer, size_t size) { return ::flistxattr(fd, buffer, size); }, list);
  if (err != 0) return err == ENOTSUP ? 0 : err;
  for (size_t at = 0; at < list.size();) {
    const std::string name(list.data() + at, ::strnlen(list.data() + at, list.size() - at));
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
  std::vector<char> value;
  for (const std::string& name : wanted) {
    const int err = Fetch(
        [&](char* buffer, size_t size) { return ::fgetxattr(from, name.c_str(), buffer, size); },
        value);
    if (err != 0) return err;
    if (::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) != 0) return errno;
  }
  return 0;
}

}  // namespace quorix::fs
