#include "base/fs/content_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <optional>
#include <utility>
#include <vector>

#include "base/fs/dirs.h"
#include "base/fs/file_calls.h"
#include "base/fs/file_lock.h"
#include "base/fs/in_place_mark.h"
#include "base/fs/temporary_names.h"
#include "base/fs/write_target.h"
#include "base/quote.h"
#include "base/unique_fd.h"

namespace quorix::fs {
namespace {

int OpenRetried(const std::string& path, int flags) {
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Whether `path` names the file found as `held` (a descriptor's fstat) now.
bool StillThere(const struct stat& held, const std::string& path) {
  struct stat named {};
  return ::stat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// The copy that a live writer in place of `target` keeps beside it (left_copy.h):
// `<target>.bak-<pid>-<random>` of a process that runs; the latest written when there are
// several.
std::string LiveWritersCopy(const std::string& target) {
  const std::string dir = DirName(target);
  const WriterFileForm copies(target, kCopyInfix);
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return "";
  std::string found;
  struct timespec latest {};
  while (const dirent* e = ::readdir(d)) {
    const std::string_view name = e->d_name;
    const std::optional<pid_t> pid = copies.WriterOf(name);
    if (!pid) continue;
    if (::kill(*pid, 0) != 0 && errno == ESRCH) continue;
    const std::string path = dir + "/" + std::string(name);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1) continue;
    if (found.empty() || st.st_mtim.tv_sec > latest.tv_sec ||
        (st.st_mtim.tv_sec == latest.tv_sec && st.st_mtim.tv_nsec > latest.tv_nsec)) {
      found = path;
      latest = st.st_mtim;
    }
  }
  ::closedir(d);
  return found;
}

quorix::Error GaveUp(const std::string& path, std::chrono::milliseconds patience) {
  const std::string target = WriteTarget(path);
  const std::string copy = LiveWritersCopy(target);
  const std::string kept =
      copy.empty() ? "" : fmt::format(" (its content before that write is kept in {})", copy);
  return quorix::Error::Of(
      WriteUnderWayError{copy},
      fmt::format("read {}: another quorix run is writing the file in place and has not "
                  "finished after {} s; until it does, the file may be incomplete{}: run the "
                  "command again once that run has ended",
                  target, (patience.count() + 999) / 1000, kept));
}

std::atomic<SettledReadHook> settled_read_hook{nullptr};

}  // namespace

quorix::Result<ContentLock> ContentLock::Exclusive(const std::string& target) {
  LockWait wait;
  return Exclusive(target, wait);
}

quorix::Result<ContentLock> ContentLock::Exclusive(const std::string& target, LockWait& wait) {
  for (;;) {
    // For writing where it may be, so that a write in place can take its mark on this
    // descriptor.
    bool writable = true;
    int fd = OpenRetried(target, O_RDWR);
    if (fd < 0 && errno != ENOENT) {
      writable = false;
      fd = OpenRetried(target, O_RDONLY);
    }
    if (fd < 0) return ContentLock(-1, false, {});
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return ContentLock(-1, false, {});
    }
    const LockWait::Try got =
        wait.Until([&] { return TryFlock(fd, LOCK_EX); },
                   [&] {
                     SayWhileWaiting(fmt::format(
                         "Warning: waiting for another process to let go of its lock on {}\n",
                         EscapeControlsInLine(target)));
                   });
    if (got != LockWait::Try::kTaken) {
      const int err = errno;
      ::close(fd);
      if (got == LockWait::Try::kBusy) {
        return quorix::Fail(quorix::Error::Of(
            LockWaitExpired{},
            fmt::format("lock {}: another process holds it and has not let go of it after {} s",
                        target, wait.PatienceSeconds())));
      }
      return quorix::Fail(PathError("flock", target, err));
    }
    if (StillThere(st, target)) return ContentLock(fd, writable, st);
    // Replaced while this one waited: the new file is the one to lock.
    ::close(fd);
  }
}

ContentLock::ContentLock(int fd, bool writable, const struct stat& found)
    : fd_(fd), writable_(writable), found_(found) {
  if (fd_ >= 0) RecordContentLock(fd_, writable_, found_.st_dev, found_.st_ino);
}

ContentLock::ContentLock(ContentLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), writable_(other.writable_), found_(other.found_) {}

ContentLock::~ContentLock() {
  if (fd_ < 0) return;
  ForgetContentLock(fd_);
  // Closing the only descriptor of the open file lets go of the lock.
  ::close(fd_);
}

void SetSettledReadHookForTesting(SettledReadHook hook) { settled_read_hook.store(hook); }

quorix::Result<std::string> ReadSettledFile(const std::string& path, const FileKind& kind,
                                            const SettledRead& how) {
  // Only a file that fits is opened: a FIFO or a device is refused by the read as ever.
  if (quorix::Status fits = CheckFileFits(path, kind); !fits) return quorix::Fail(fits.error());
  // Waited for with a bound: a writer stopped midway must not keep a reader forever.
  LockWait wait({.patience = how.patience, .notice_after = how.notice_after});
  auto notice = [&] {
    if (how.on_wait) {
      how.on_wait(path);
    } else {
      SayWhileWaiting(fmt::format("Warning: waiting for another quorix write of {} to finish\n",
                                  EscapeControlsInLine(path)));
    }
  };
  for (int attempt = 0;; ++attempt) {
    UniqueFd fd(OpenRetried(path, O_RDONLY));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
      return ReadWholeFile(path, kind);
    }
    // Read through the descriptor the mark is taken on: the file it was found as.
    if (ContentLockHeldHere(st.st_dev, st.st_ino)) {
      return ReadWholeOpenFile(fd.get(), st, path, kind);
    }
    int tries = 0;
    const LockWait::Try got = wait.Until(
        [&] {
          ++tries;
          switch (TryReadMark(fd.get())) {
            case ReadMark::kTaken:
              return LockWait::Try::kTaken;
            case ReadMark::kWriteUnderWay:
              return LockWait::Try::kBusy;
            case ReadMark::kUnsupported:
              break;
          }
          return LockWait::Try::kFailed;
        },
        notice);
    // No such locks here: no writer takes the mark either.
    if (got == LockWait::Try::kFailed) return ReadWholeOpenFile(fd.get(), st, path, kind);
    if (got == LockWait::Try::kBusy) return quorix::Fail(GaveUp(path, how.patience));
    if (SettledReadHook hook = settled_read_hook.load()) hook(path);
    // A file a writer replaced while this one waited: the new one is read, complete. The
    // mark is held until the read is done (closing the descriptor lets go of it). Taken at
    // once, it finds the file as it was opened, complete: no write in place held it, and one
    // by rename leaves the old file whole.
    if (tries == 1 || StillThere(st, path)) return ReadWholeOpenFile(fd.get(), st, path, kind);
    if (attempt >= 8) return ReadWholeFile(path, kind);
  }
}

}  // namespace quorix::fs
