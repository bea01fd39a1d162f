#include "cli/commands/docs/page_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/text.h"

namespace quorix::cli::docs {
namespace {

Error Errno(std::string_view op, std::string_view path, int err) {
  return Error(std::string(op) + " " + std::string(path) + ": " + std::strerror(err));
}

}  // namespace

Status CheckPathElement(std::string_view name) {
  if (name.empty() || name == "." || name == ".." ||
      name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos) {
    return Fail("name " + Quote(name) + " cannot be used as a file name");
  }
  return Ok();
}

Result<std::string> JoinInside(std::string_view dir, std::string_view name) {
  if (Status s = CheckPathElement(name); !s) return Fail(s.error());
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

Status MakeDirs(const std::string& dir, mode_t mode) {
  if (dir.empty()) return Ok();
  struct stat st {};
  if (::stat(dir.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) return Ok();
    return Fail("mkdir " + dir + ": not a directory");
  }
  const size_t slash = dir.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    if (Status s = MakeDirs(dir.substr(0, slash), mode); !s) return s;
  }
  if (::mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) return Fail(Errno("mkdir", dir, errno));
  return Ok();
}

Status WriteFileChecked(const std::string& path, std::string_view content, mode_t mode,
                        bool no_follow, bool* opened) {
  int flags = O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC;
  if (no_follow) flags |= O_NOFOLLOW;
  const int fd = ::open(path.c_str(), flags, mode);
  if (fd < 0) return Fail(Errno("open", path, errno));
  if (opened != nullptr) *opened = true;
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t n = ::write(fd, content.data() + done, content.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int err = errno;
      ::close(fd);
      return Fail(Errno("write", path, err));
    }
    done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) return Fail(Errno("close", path, errno));
  return Ok();
}

}  // namespace quorix::cli::docs
