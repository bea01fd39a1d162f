#include "base/fs/write_target.h"

#include <sys/stat.h>
#include <unistd.h>

#include "base/fs/dirs.h"

namespace quorix::fs {

std::string WriteTarget(const std::string& path) {
  struct stat found;
  return WriteTarget(path, found);
}

std::string WriteTarget(const std::string& path, struct stat& found) {
  found = {};
  std::string target = path;
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st;
    if (::lstat(target.c_str(), &st) != 0) break;
    if (!S_ISLNK(st.st_mode)) {
      if (S_ISREG(st.st_mode)) found = st;
      break;
    }
    std::string link(static_cast<size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
    const ssize_t n = ::readlink(target.c_str(), link.data(), link.size());
    if (n <= 0 || static_cast<size_t>(n) >= link.size()) break;
    link.resize(static_cast<size_t>(n));
    target = link.front() == '/' ? link : DirName(target) + "/" + link;
  }
  return target;
}

}  // namespace quorix::fs
