// The system calls through which the client changes its files (atomic replacement, writes
// in place, lock files), and those that read and set a file's ACL (write_access.h), behind
// one seam: tests install calls of their own that record what is done, in order, or fail a
// step, and then forward to the system's; the program's test build stops a save there
// (main/testing/save_crash_testbin.cc).
#ifndef QUORIX_BASE_FS_FILE_CALLS_H_
#define QUORIX_BASE_FS_FILE_CALLS_H_

#include <sys/types.h>

#include <cstddef>
#include <string_view>

namespace quorix::fs {

/// Each method is the system call of its name, with its return value and errno; these
/// are the system's own.
class FileCalls {
 public:
  virtual ~FileCalls() = default;
  virtual int Open(const char* path, int flags, mode_t mode);
  virtual ssize_t Write(int fd, const void* data, size_t size);
  virtual int Fchmod(int fd, mode_t mode);
  virtual int Fchown(int fd, uid_t owner, gid_t group);
  virtual int Ftruncate(int fd, off_t length);
  virtual int Fsync(int fd);
  virtual int Flock(int fd, int operation);
  virtual int Close(int fd);
  virtual int Rename(const char* from, const char* to);
  virtual int Link(const char* from, const char* to);
  virtual int Unlink(const char* path);
  virtual ssize_t Fgetxattr(int fd, const char* name, void* value, size_t size);
  virtual int Fsetxattr(int fd, const char* name, const void* value, size_t size, int flags);
};

/// Writes all of `data` to the file open as `fd`, from its offset, through `calls`: a
/// short write continued, an interrupted one repeated; 0 or the errno value. The one whole
/// write of the files a save or a lock makes, each write a step the seam sees; whole writes
/// to any other descriptor go through net::WriteAll (base/net/write_all.h).
int WriteWhole(FileCalls& calls, int fd, std::string_view data);

/// The calls in use: the system's, or those SetFileCallsForTesting installed.
FileCalls& Calls();

/// Installs `calls` (not owned; it must outlive its use), or the system's again for null.
void SetFileCallsForTesting(FileCalls* calls);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_FILE_CALLS_H_
