#include "base/fs/whole_read.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/unique_fd.h"

namespace quorix::fs {
namespace {

int OpenToRead(const std::string& path, int flags) {
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | flags);
  while (fd < 0 && errno == EINTR);
  return fd;
}

}  // namespace

std::string_view FileTypeName(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  return "another kind of file";
}

namespace {

// A bound in the largest unit it is a whole number of.
std::string BoundText(size_t bytes) {
  if (bytes % kMiB == 0) return fmt::format("{} MiB", bytes / kMiB);
  if (bytes % kKiB == 0) return fmt::format("{} KiB", bytes / kKiB);
  return fmt::format("{} bytes", bytes);
}

quorix::Error TooLarge(const std::string& path, const FileKind& kind) {
  return quorix::Error::Of(UnfitFileError{},
                           fmt::format("read {}: larger than {}, the most a {} may hold", path,
                                       BoundText(kind.max_bytes), kind.name));
}

quorix::Status CheckStat(const std::string& path, const struct stat& st, const FileKind& kind) {
  if (!kind.any_file && !S_ISREG(st.st_mode)) {
    return quorix::Fail(quorix::Error::Of(
        UnfitFileError{},
        fmt::format("read {}: not a regular file but {}", path, FileTypeName(st.st_mode))));
  }
  if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kind.max_bytes) {
    return quorix::Fail(TooLarge(path, kind));
  }
  return quorix::Ok();
}

}  // namespace

quorix::Status CheckFileFits(const std::string& path, const FileKind& kind) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return quorix::Ok();
  return CheckStat(path, st, kind);
}

quorix::Result<std::string> ReadWholeFile(const std::string& path, const FileKind& kind) {
  // Opening a FIFO waits for a writer, unless it is opened non-blocking; a regular file
  // reads as ever with the flag.
  UniqueFd fd(OpenToRead(path, kind.any_file ? 0 : O_NONBLOCK));
  if (fd.get() < 0) return quorix::Fail(PathError("open", path, errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return quorix::Fail(PathError("stat", path, errno));
  return ReadWholeOpenFile(fd.get(), st, path, kind);
}

quorix::Result<std::string> ReadWholeOpenFile(int fd, const struct stat& st,
                                              const std::string& path, const FileKind& kind) {
  if (quorix::Status fits = CheckStat(path, st, kind); !fits) return quorix::Fail(fits.error());
  std::string data;
  if (S_ISREG(st.st_mode)) data.reserve(static_cast<size_t>(st.st_size));
  char buffer[8192];
  for (;;) {
    const size_t room = kind.max_bytes + 1 - data.size();
    ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, room));
    if (n < 0) {
      if (errno == EINTR) continue;
      return quorix::Fail(PathError("read", path, errno));
    }
    if (n == 0) break;
    data.append(buffer, static_cast<size_t>(n));
    // A file that grew since it was looked at, or one of no known size.
    if (data.size() > kind.max_bytes) return quorix::Fail(TooLarge(path, kind));
  }
  return data;
}

}  // namespace quorix::fs
