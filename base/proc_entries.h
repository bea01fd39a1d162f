// The numbered entries of a /proc folder (the processes in /proc, the threads in
// /proc/<pid>/task) and their files, walked and read with system calls only:
// async-signal-safe, for a signal handler's look at the processes or threads.
//
//   const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
//   const bool found = AnyProcEntry(proc, [&](const char* name, long id) { return id == 1; });
#ifndef QUORIX_BASE_PROC_ENTRIES_H_
#define QUORIX_BASE_PROC_ENTRIES_H_

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace quorix {

/// Whether `found` holds for an entry of the open folder `folder` whose name is a number: it
/// is given the name and the number, entry by entry, until it returns true.
template <typename Found>
bool AnyProcEntry(int folder, Found&& found) {
  alignas(struct dirent64) char buffer[8192];
  while (true) {
    const long n = ::syscall(SYS_getdents64, folder, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    for (long at = 0; at < n;) {
      // The records getdents64 fills in are the system's dirent64.
      const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
      at += entry->d_reclen;
      long id = 0;
      const char* c = entry->d_name;
      for (; *c >= '0' && *c <= '9'; ++c) id = id * 10 + (*c - '0');
      if (c == entry->d_name || *c != '\0') continue;
      if (found(static_cast<const char*>(entry->d_name), id)) return true;
    }
  }
}

/// Reads the file `file` ("stat", "status") of the entry `name` of the open folder `folder`
/// into `buffer`, in one read of at most `size` bytes: how many it read, 0 or less where the
/// entry is gone or the file cannot be read.
inline long ReadProcEntryFile(int folder, const char* name, const char* file, char* buffer,
                              unsigned long size) {
  char path[64];
  unsigned long len = 0;
  for (const char* c = name; *c != '\0' && len < 24; ++c) path[len++] = *c;
  path[len++] = '/';
  for (const char* c = file; *c != '\0' && len + 1 < sizeof path; ++c) path[len++] = *c;
  path[len] = '\0';
  const int fd = ::openat(folder, path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  long n;
  do {
    n = ::read(fd, buffer, size);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  return n;
}

}  // namespace quorix

#endif  // QUORIX_BASE_PROC_ENTRIES_H_
