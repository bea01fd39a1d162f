#include "cli/commands/docs/page_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/fs/path_error.h"
#include "base/net/write_all.h"
#include "base/text.h"

namespace quorix::cli::docs {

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

Status WriteFileChecked(const std::string& path, std::string_view content, mode_t mode,
                        bool no_follow, bool* opened) {
  int flags = O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC;
  if (no_follow) flags |= O_NOFOLLOW;
  const int fd = ::open(path.c_str(), flags, mode);
  if (fd < 0) return Fail(fs::PathError("open", path, errno));
  if (opened != nullptr) *opened = true;
  if (const int err = net::WriteAll(fd, content); err != 0) {
    ::close(fd);
    return Fail(fs::PathError("write", path, err));
  }
  if (::close(fd) != 0) return Fail(fs::PathError("close", path, errno));
  return Ok();
}

}  // namespace quorix::cli::docs
