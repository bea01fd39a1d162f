#include "base/fs/left_copy.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "base/fs/temporary_names.h"
#include "base/fs/write_access.h"
#include "base/fs/write_target.h"
#include "base/shell_word.h"
#include "base/unique_fd.h"

namespace quorix::fs {
namespace {

constexpr std::string_view kCopyInfix = ".bak-";

int OpenReading(const char* path, int flags) {
  int fd;
  do fd = ::open(path, flags | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Whether the files at `a` and `b` hold the same bytes; false when either cannot be read.
bool SameContent(const std::string& a, const std::string& b) {
  UniqueFd fa(OpenReading(a.c_str(), O_RDONLY | O_NONBLOCK));
  UniqueFd fb(OpenReading(b.c_str(), O_RDONLY | O_NONBLOCK));
  struct stat sa {
  }, sb{};
  if (fa.get() < 0 || fb.get() < 0 || ::fstat(fa.get(), &sa) != 0 || ::fstat(fb.get(), &sb) != 0 ||
      !S_ISREG(sa.st_mode) || !S_ISREG(sb.st_mode) || sa.st_size != sb.st_size) {
    return false;
  }
  char ba[65536];
  char bb[sizeof ba];
  for (off_t at = 0; at < sa.st_size;) {
    const ssize_t na = ::pread(fa.get(), ba, sizeof ba, at);
    if (na <= 0 || ::pread(fb.get(), bb, static_cast<size_t>(na), at) != na ||
        std::memcmp(ba, bb, static_cast<size_t>(na)) != 0) {
      return false;
    }
    at += na;
  }
  return true;
}

// Whether the file found as `copy`, named as a copy of the file found as `st`, can be the
// copy of a write in place of that file: a file of one link whose owner could write the
// file (its owner, root, or a user its mode or ACL lets write it, `access`). Anything else
// is what another user who may write the folder put there, and is no copy.
template <typename Access>
bool CountsAsCopy(const struct stat& copy, const struct stat& st, Access access) {
  if (copy.st_nlink != 1) return false;
  if (copy.st_uid == st.st_uid) return true;
  std::vector<gid_t> groups = GroupsOf(copy.st_uid);
  // Made by a member of its group (a write in place, save.cc), whether or not an account
  // record says so.
  if ((copy.st_mode & S_ISGID) != 0) groups.push_back(copy.st_gid);
  return access().MayWrite(copy.st_uid, groups);
}

// The first copy beside `target` that a write in place cut short by the end of its process
// left and that differs from the file; those that hold what the file holds are removed.
std::optional<std::string> LeftCopy(const std::string& target) {
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) return std::nullopt;
  // Who may write the file, read only for a copy of another user than its owner: its ACL
  // where this user may read the file, else its mode.
  std::optional<FileAccess> access;
  auto file_access = [&]() -> const FileAccess& {
    if (!access) {
      UniqueFd fd(OpenReading(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY));
      access = fd.get() >= 0 ? FileAccess::Of(fd.get()) : FileAccess(st, {});
    }
    return *access;
  };
  std::optional<std::string> kept;
  ForEachLeftBehind(
      target, kCopyInfix,
      [&](const struct stat& copy) { return CountsAsCopy(copy, st, file_access); },
      [&](const std::string& copy) {
        if (kept) return;
        // Cut short before the file was touched, or after the old content was put back.
        if (SameContent(copy, target)) {
          ::unlink(copy.c_str());
          return;
        }
        kept = copy;
      });
  return kept;
}

// `path` from the root: the advice holds wherever it is run, and no word of it starts with
// `-`. Where the working folder cannot be told, from it ("./…").
std::string FromRoot(const std::string& path) {
  if (path.starts_with('/')) return path;
  std::string cwd(4096, '\0');
  if (::getcwd(cwd.data(), cwd.size()) == nullptr || cwd.front() != '/') return "./" + path;
  cwd.resize(std::strlen(cwd.c_str()));
  return cwd == "/" ? "/" + path : cwd + "/" + path;
}

// The commands that put `copy` back as the content of `target` in place, so that it stays
// the one file with its inode, links, owner, mode and ACL (a rename would put a new file
// in its place and leave its other names torn), then remove the copy.
// Words of a POSIX shell that read back as the paths whatever they hold (shell_word.h),
// after `--`.
std::string RestoreCommand(const std::string& copy, const std::string& target) {
  const std::string from = ShellWord(FromRoot(copy));
  return fmt::format("cp -- {} {} && rm -- {}", from, ShellWord(FromRoot(target)), from);
}

}  // namespace

std::string CopyName(const std::string& target) { return WriterFileName(target, kCopyInfix); }

quorix::Error WithLeftCopy(const std::string& path, quorix::Error e) {
  const std::string target = WriteTarget(path);
  const std::optional<std::string> kept = LeftCopy(target);
  if (!kept) return e;
  return quorix::Error::WithCause(
      fmt::format("{}; an earlier write of {} was cut short, and its content before that "
                  "write is kept in {}: if the file is incomplete, put that copy back in its "
                  "place ({}), otherwise remove the copy",
                  e.Message(), target, *kept, RestoreCommand(*kept, target)),
      e);
}

quorix::Status CheckInterruptedWrites(const std::string& path) {
  const std::string target = WriteTarget(path);
  const std::optional<std::string> kept = LeftCopy(target);
  if (!kept) return quorix::Ok();
  return quorix::Fail(quorix::Error::Of(
      InterruptedWriteError{*kept},
      fmt::format("write {}: an earlier write of the file was cut short and may have left it "
                  "incomplete; its content before that write is kept in {}: put that copy back "
                  "in its place ({}) or remove it",
                  target, *kept, RestoreCommand(*kept, target))));
}

}  // namespace quorix::fs
