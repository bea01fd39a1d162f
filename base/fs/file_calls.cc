#include "base/fs/file_calls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace quorix::fs {
namespace {

FileCalls system_calls;
std::atomic<FileCalls*> installed{nullptr};

}  // namespace

int FileCalls::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileCalls::Write(int fd, const void* data, size_t size) { return ::write(fd, data, size); }
int FileCalls::Fchmod(int fd, mode_t mode) { return ::fchmod(fd, mode); }
int FileCalls::Fchown(int fd, uid_t owner, gid_t group) { return ::fchown(fd, owner, group); }
int FileCalls::Ftruncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int FileCalls::Fsync(int fd) { return ::fsync(fd); }
int FileCalls::Flock(int fd, int operation) { return ::flock(fd, operation); }
int FileCalls::Close(int fd) { return ::close(fd); }
int FileCalls::Rename(const char* from, const char* to) { return std::rename(from, to); }
int FileCalls::Link(const char* from, const char* to) { return ::link(from, to); }
int FileCalls::Unlink(const char* path) { return ::unlink(path); }
ssize_t FileCalls::Fgetxattr(int fd, const char* name, void* value, size_t size) {
  return ::fgetxattr(fd, name, value, size);
}
int FileCalls::Fsetxattr(int fd, const char* name, const void* value, size_t size, int flags) {
  return ::fsetxattr(fd, name, value, size, flags);
}

int WriteWhole(FileCalls& calls, int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = calls.Write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data.remove_prefix(static_cast<size_t>(n));
  }
  return 0;
}

FileCalls& Calls() {
  FileCalls* calls = installed.load(std::memory_order_acquire);
  return calls != nullptr ? *calls : system_calls;
}

void SetFileCallsForTesting(FileCalls* calls) { installed.store(calls, std::memory_order_release); }

}  // namespace quorix::fs
