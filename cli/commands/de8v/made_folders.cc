#include "cli/commands/de8v/made_folders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/fs/dirs.h"

namespace quorix::cli::de8v {

Result<MadeFolders> MadeFolders::Make(const std::string& dir, mode_t mode) {
  // The missing folders, innermost first: up to the first that is there (or cannot be
  // looked at, which the making below then tells).
  std::vector<std::string> missing;
  for (std::string d = dir; !d.empty() && d != "." && d != "/"; d = quorix::fs::DirName(d)) {
    struct stat st {};
    if (::lstat(d.c_str(), &st) == 0 || errno != ENOENT) break;
    missing.push_back(d);
  }
  MadeFolders made;
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (Status s = quorix::fs::MakeDirs(*it, mode); !s) {
      made.Remove();
      return Fail(s.error());
    }
    made.made_.push_back(*it);
  }
  return made;
}

void MadeFolders::Remove() {
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
    if (::rmdir(it->c_str()) != 0) break;
  }
  made_.clear();
}

}  // namespace quorix::cli::de8v
