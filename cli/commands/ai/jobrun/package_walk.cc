// The walk of a package's root: depth first, each directory's entries in byte order, links
// and special files skipped. Directories are opened relative to their parent and never
// through a link, so a link swapped in mid-walk cannot lead it out of the root.
#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "base/fs/path_error.h"
#include "cli/commands/ai/jobrun/package_steps.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

using quorix::fs::PathError;

// Closes a descriptor on every way out.
struct FdCloser {
  int fd;
  ~FdCloser() {
    if (fd >= 0) close(fd);
  }
};

// The names in the directory open at `fd` (which stays open), sorted by their bytes.
Result<std::vector<std::string>> SortedNames(int fd, const std::string& path) {
  const int dup_fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (dup_fd < 0) return Fail(PathError("open", path, errno));
  DIR* dir = fdopendir(dup_fd);
  if (dir == nullptr) {
    const int err = errno;
    close(dup_fd);
    return Fail(PathError("open", path, err));
  }
  std::vector<std::string> names;
  while (true) {
    errno = 0;
    const dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  const int err = errno;
  closedir(dir);
  if (err != 0) return Fail(PathError("readdir", path, err));
  std::sort(names.begin(), names.end());
  return names;
}

class Walk {
 public:
  Walk(const std::string& root, const IgnoreMatcher& matcher, int64_t raw_limit)
      : root_(root), matcher_(matcher), raw_limit_(raw_limit) {}

  Status Directory(int fd, const std::string& rel) {
    const std::string path = rel.empty() ? root_ : root_ + "/" + rel;
    auto names = SortedNames(fd, path);
    if (!names) return Fail(names.error());
    for (const std::string& name : *names) {
      const std::string child_rel = rel.empty() ? name : rel + "/" + name;
      struct stat st {};
      if (fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        return Fail(PathError("lstat", root_ + "/" + child_rel, errno));
      }
      if (S_ISDIR(st.st_mode)) {
        if (IsIgnoredDir(child_rel, name, matcher_)) continue;
        const int child = openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0) return Fail(PathError("open", root_ + "/" + child_rel, errno));
        FdCloser closer{child};
        if (Status s = Directory(child, child_rel); !s) return s;
      } else if (S_ISREG(st.st_mode)) {
        if (IsIgnoredFile(child_rel, name, matcher_)) continue;
        total_ += st.st_size;
        if (total_ > raw_limit_) {
          return Fail(errors::NewInvalidArgumentError(Error(fmt::format(
              "packaged context exceeds {} bytes uncompressed; exclude large files with a {} or "
              "move them to a --volume",
              raw_limit_, kIgnoreFileName))));
        }
        files_.push_back({{child_rel, st.st_size}, st.st_dev, st.st_ino});
      }
      // Anything else (links, sockets, pipes, devices) is left out without a word.
    }
    return Ok();
  }

  std::vector<ListedFile> Files() && { return std::move(files_); }

 private:
  const std::string& root_;
  const IgnoreMatcher& matcher_;
  const int64_t raw_limit_;
  int64_t total_ = 0;
  std::vector<ListedFile> files_;
};

}  // namespace

Result<std::vector<ListedFile>> CollectContext(const std::string& root,
                                               const IgnoreMatcher& matcher, int64_t raw_limit) {
  const auto scan_error = [&](Error cause) {
    if (cause.Is<errors::InvalidArgumentError>()) return cause;
    return errors::NewInternalError(Error::Wrap(fmt::format("scan {}", root), std::move(cause)));
  };
  // The root is the directory the user named, a link to one included.
  const int fd = open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return Fail(scan_error(PathError("open", root, errno)));
  FdCloser closer{fd};
  Walk walk(root, matcher, raw_limit);
  if (Status s = walk.Directory(fd, ""); !s) return Fail(scan_error(s.error()));
  return std::move(walk).Files();
}

}  // namespace quorix::cli::ai
