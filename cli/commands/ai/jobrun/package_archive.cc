// The package's tar.gz. Each listed file is opened afresh below the root, one path element
// at a time and never through a link, checked to be the file the walk saw, and copied for
// exactly the size its header declares: a link swapped in since the walk cannot bring in a
// file from outside the root, and a file that grows meanwhile cannot overrun its entry.
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/fs/path_error.h"
#include "cli/commands/ai/common/error_helpers.h"
#include "cli/commands/ai/jobrun/package_steps.h"
#include "cli/commands/ai/jobrun/tar_gz_writer.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

using quorix::fs::ErrnoText;

// Closes a descriptor on every way out.
struct FileCloser {
  int fd;
  ~FileCloser() {
    if (fd >= 0) close(fd);
  }
};

// Opens `rel` below the directory open at `root_fd`, refusing a link at every element; the
// descriptor, or the errno value (as a negative number).
int OpenBelow(int root_fd, const std::string& rel) {
  int dir = root_fd;
  size_t start = 0;
  while (true) {
    const size_t slash = rel.find('/', start);
    const std::string element =
        rel.substr(start, slash == std::string::npos ? slash : slash - start);
    const bool last = slash == std::string::npos;
    // O_NONBLOCK: a pipe put in the file's place must not block the open.
    const int flags = last ? O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC
                           : O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
    const int fd = openat(dir, element.c_str(), flags);
    const int err = errno;
    if (dir != root_fd) close(dir);
    if (fd < 0) return -err;
    if (last) return fd;
    dir = fd;
    start = slash + 1;
  }
}

Status AddFile(TarGzWriter& writer, int root_fd, const std::string& root,
               const ListedFile& listed) {
  const std::string& rel = listed.file.rel;
  const std::string path = root + "/" + rel;
  const int fd = OpenBelow(root_fd, rel);
  if (fd < 0) return Fail(Internal(fmt::format("open {}: {}", path, ErrnoText(-fd))));
  FileCloser closer{fd};
  struct stat st {};
  if (fstat(fd, &st) != 0) return Fail(Internal(fmt::format("stat {}: {}", rel, ErrnoText(errno))));
  if (!S_ISREG(st.st_mode) || st.st_dev != listed.device || st.st_ino != listed.inode) {
    return Fail(Internal(
        fmt::format("open {}: the file was replaced after the directory was listed", path)));
  }
  // Regular files do not block; the open only had to be safe against a pipe.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  const TarFileHeader header{.name = rel,
                             .mode = static_cast<uint32_t>(st.st_mode & 0777),
                             .uid = st.st_uid,
                             .gid = st.st_gid,
                             .mtime = st.st_mtim.tv_sec,
                             .size = listed.file.size};
  if (Status s = writer.WriteHeader(header); !s) {
    return Fail(
        errors::NewInternalError(Error::Wrap(fmt::format("tar write header {}", rel), s.error())));
  }
  int64_t left = listed.file.size;
  char buffer[64 * 1024];
  while (left > 0) {
    const ssize_t n = read(fd, buffer, static_cast<size_t>(std::min<int64_t>(left, sizeof buffer)));
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail(Internal(fmt::format("copy {}: {}", path, ErrnoText(errno))));
    }
    if (n == 0) {
      return Fail(
          Internal(fmt::format("copy {}: the file shrank from {} to {} bytes while it was read",
                               path, listed.file.size, listed.file.size - left)));
    }
    if (Status s = writer.WriteData(std::string_view(buffer, static_cast<size_t>(n))); !s) {
      return Fail(errors::NewInternalError(Error::Wrap(fmt::format("copy {}", path), s.error())));
    }
    left -= n;
  }
  return Ok();
}

}  // namespace

Result<std::string> BuildTarGz(const std::string& root, const std::vector<ListedFile>& files) {
  auto writer = TarGzWriter::Open();
  if (!writer) return Fail(errors::NewInternalError(Error::Wrap("start tar.gz", writer.error())));
  const int root_fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (root_fd < 0) return Fail(Internal(fmt::format("open {}: {}", root, ErrnoText(errno))));
  FileCloser closer{root_fd};
  for (const ListedFile& file : files) {
    if (Status s = AddFile(**writer, root_fd, root, file); !s) return Fail(s.error());
  }
  auto bytes = (*writer)->Finish();
  if (!bytes) return Fail(errors::NewInternalError(Error::Wrap("close tar", bytes.error())));
  return bytes;
}

}  // namespace quorix::cli::ai
