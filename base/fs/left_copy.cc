#include "base/fs/left_copy.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "base/fs/temporary_names.h"
#include "base/fs/write_access.h"
#include "base/fs/write_target.h"
#include "base/shell_word.h"
#include "base/unique_fd.h"

namespace quorix::fs {
namespace {

int OpenReading(const char* path, int flags) {
  int fd;
  do fd = ::open(path, flags | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  return fd;
}

// Whether the files at `a` and `b` hold the same bytes; false when either cannot be read.
bool SameContent(const std::string& a, const std::string& b) {
  // Never waiting, nor through a link, at a name another user may have put something.
  UniqueFd fa(OpenReading(a.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY));
  UniqueFd fb(OpenReading(b.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY));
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

// The first copy beside `target` that a write in place cut short by the end of its process
// left and that differs from the file; those that hold what the file holds are removed. A
// copy counts only as a file of one link made by one of the file's writers (`writers`);
// anything else is what another user who may write the folder put there, and is no copy.
// `also`: other kinds of files beside it looked for in the same read of the folder.
std::optional<std::string> LeftCopy(FileWriters& writers, std::vector<LeftBehindKind> also = {}) {
  const std::string& target = writers.path();
  if (!writers.Exists()) {
    ForEachLeftBehind(also);
    return std::nullopt;
  }
  std::optional<std::string> kept;
  also.push_back(LeftBehindKind{
      target, kCopyInfix,
      [&](const struct stat& copy) { return copy.st_nlink == 1 && writers.MadeByWriter(copy); },
      [&](const std::string& copy) {
        if (kept) return;
        // Cut short before the file was touched, or after the old content was put back.
        if (SameContent(copy, target)) {
          ::unlink(copy.c_str());
          return;
        }
        kept = copy;
      }});
  ForEachLeftBehind(also);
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
  FileWriters writers(target);
  const std::optional<std::string> kept = LeftCopy(writers);
  if (!kept) return e;
  return quorix::Error::WithCause(
      fmt::format("{}; an earlier write of {} was cut short, and its content before that "
                  "write is kept in {}: if the file is incomplete, put that copy back in its "
                  "place ({}), otherwise remove the copy",
                  e.Message(), target, *kept, RestoreCommand(*kept, target)),
      e);
}

quorix::Status CheckInterruptedWrites(const std::string& path) {
  FileWriters writers(WriteTarget(path));
  return CheckInterruptedWrites(writers);
}

quorix::Status CheckInterruptedWrites(FileWriters& writers, std::vector<LeftBehindKind> also) {
  const std::string& target = writers.path();
  const std::optional<std::string> kept = LeftCopy(writers, std::move(also));
  if (!kept) return quorix::Ok();
  return quorix::Fail(quorix::Error::Of(
      InterruptedWriteError{*kept},
      fmt::format("write {}: an earlier write of the file was cut short and may have left it "
                  "incomplete; its content before that write is kept in {}: put that copy back "
                  "in its place ({}) or remove it",
                  target, *kept, RestoreCommand(*kept, target))));
}

}  // namespace quorix::fs
