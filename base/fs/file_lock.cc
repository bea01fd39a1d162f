#include "base/fs/file_lock.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "base/fs/dirs.h"
#include "base/fs/file_calls.h"
#include "base/fs/file_owner.h"
#include "base/fs/path_error.h"
#include "base/fs/temporary_names.h"
#include "base/fs/transient_files.h"
#include "base/fs/whole_read.h"
#include "base/fs/write_access.h"
#include "base/quote.h"
#include "base/unique_fd.h"

namespace quorix::fs {
namespace {

// What every lock file of the program holds, written before it appears at its name.
constexpr std::string_view kLockMark = "quorix lock\n";
constexpr std::chrono::milliseconds kForeignLockPoll{100};

// Whether the file open as `fd` is the one at `path` now (a link there is not); false
// when nothing is there.
quorix::Result<bool> StillAtPath(int fd, const std::string& path) {
  struct stat held {};
  if (::fstat(fd, &held) != 0) return quorix::Fail(PathError("stat", path, errno));
  struct stat named {};
  if (::lstat(path.c_str(), &named) != 0) {
    if (errno == ENOENT) return false;
    return quorix::Fail(PathError("stat", path, errno));
  }
  return held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Never through a symbolic link, and never waiting: what another user put at the name (a
// FIFO, which an open for reading alone would wait on for a writer that never comes, a
// device) opens at once and is told by its type.
int OpenRetried(FileCalls& calls, const std::string& path, int flags) {
  int fd;
  do {
    fd = calls.Open(path.c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Whether an open failed for want of the right to open the file so.
bool Refused(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// Whether the lock file open as `fd` holds the mark every lock file of the program is made
// with before it is linked into place; a file another program made (kubectl's empty one,
// mode 000) holds none.
bool Marked(int fd) {
  char head[kLockMark.size() + 1];
  ssize_t n;
  do {
    n = ::pread(fd, head, sizeof head, 0);
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(kLockMark.size()) &&
         std::string_view(head, static_cast<size_t>(n)) == kLockMark;
}

// Opens the new lock file `fd` (found as `lock`) to every user who may write the file it
// locks, and to no one else (FileWriters, write_access.h): a writer that finds the lock
// file a killed run of another writer left opens it and takes it over as a run of that
// user would, and one who may not write the file cannot hold the lock. A writer through a
// group gives it that group and the set-group-ID bit, as it does its copy (save.cc), so
// that the next writer knows it for a writer's. Where the file system takes no ACL (nor
// has the file one), only the writers its mode can name. Nothing for no file.
int OpenToWriters(FileCalls& calls, int fd, struct stat lock, FileWriters* writers) {
  if (writers == nullptr || !writers->Exists()) return 0;
  const FileAccess& access = writers->Access();
  mode_t mark = 0;
  if (lock.st_uid != writers->Found().st_uid && lock.st_uid == ::geteuid()) {
    if (const std::optional<gid_t> through =
            access.WritingGroup(lock.st_uid, GroupsOfThisProcess())) {
      if (*through != lock.st_gid && calls.Fchown(fd, static_cast<uid_t>(-1), *through) != 0) {
        return errno;
      }
      lock.st_gid = *through;
      mark = S_ISGID;
    }
  }
  const FileAccess::Grant grant =
      access.GrantFor(lock.st_uid, lock.st_gid, FileAccess::Right::kWrite);
  if ((lock.st_mode & 07777) != (grant.mode | mark) && calls.Fchmod(fd, grant.mode | mark) != 0) {
    return errno;
  }
  if (!grant.acl.empty()) {
    (void)calls.Fsetxattr(fd, "system.posix_acl_access", grant.acl.data(), grant.acl.size(), 0);
  }
  return 0;
}

// Gives the new lock file `fd` its owner (when there is one), its access, its mark and its
// lock: 0 or the errno value.
int Prepare(FileCalls& calls, int fd, const std::optional<FileOwner>& owner, FileWriters* writers) {
  if (owner) {
    if (const int err = GiveOwner(fd, *owner); err != 0) return err;
  }
  if (writers != nullptr && writers->Exists()) {
    struct stat lock {};
    if (::fstat(fd, &lock) != 0) return errno;
    if (const int err = OpenToWriters(calls, fd, lock, writers); err != 0) return err;
  }
  if (const int err = WriteWhole(calls, fd, kLockMark); err != 0) return err;
  return calls.Flock(fd, LOCK_EX | LOCK_NB) == 0 ? 0 : errno;
}

// Makes the lock file at `path`, locked by this process, and returns it open, registered
// in `registered`; -1 and errno on failure, EEXIST when a file is there. It is made under a
// temporary name, given its owner (a process of that owner never finds at the path a file
// it may not open), marked as the program's and locked, and only then linked into place:
// whoever finds it at the path finds it held and marked. From just before the link until
// the lock file is registered and its temporary name gone, the signals that end the process
// are held, so that one in between leaves neither. Where the file system has no links, it
// is made at the path and is for a moment unmarked there, which a waiter takes for another
// program's and looks again.
int MakeLockFile(FileCalls& calls, const std::string& path, const std::optional<FileOwner>& owner,
                 FileWriters* writers, std::optional<TransientFile>& registered,
                 std::string& failed) {
  const std::string temp = TemporaryName(path);
  std::optional<TransientFile> temp_registered(std::in_place, temp);
  failed = temp;
  int fd = OpenRetried(calls, temp, O_RDWR | O_CREAT | O_EXCL);
  if (fd < 0) return -1;
  int err = Prepare(calls, fd, owner, writers);
  bool linked = false;
  {
    const EndingSignalHold hold;
    if (err == 0) {
      linked = calls.Link(temp.c_str(), path.c_str()) == 0;
      if (!linked) err = errno;
    }
    // Registered only once linked: after a failed link the path names another's lock file.
    if (linked) registered.emplace(path);
    calls.Unlink(temp.c_str());
    temp_registered.reset();
  }
  if (linked) return fd;
  calls.Close(fd);
  if (err != EPERM && err != EOPNOTSUPP && err != EMLINK) {
    errno = err;
    return -1;
  }
  failed = path;
  {
    const EndingSignalHold hold;
    fd = OpenRetried(calls, path, O_RDWR | O_CREAT | O_EXCL);
    if (fd < 0) return -1;
    registered.emplace(path);
  }
  if (err = Prepare(calls, fd, owner, writers); err != 0) {
    {
      const EndingSignalHold hold;
      registered.reset();
      calls.Unlink(path.c_str());
    }
    calls.Close(fd);
    errno = err;
    return -1;
  }
  return fd;
}

// The lock file at `path` open, as it is there; -1 and errno on failure (ENOENT: there is
// none). Never through a symbolic link (O_NOFOLLOW): a link there, dangling or not, would
// make or lock a file elsewhere. A lock file that cannot be opened for writing (another
// user's 0644 one, an immutable one) is opened for reading, which flock takes as well.
int OpenLockFile(FileCalls& calls, const std::string& path) {
  int fd = OpenRetried(calls, path, O_RDWR);
  if (fd >= 0 || !Refused(errno)) return fd;
  const int write_err = errno;
  fd = OpenRetried(calls, path, O_RDONLY);
  if (fd >= 0) return fd;
  // Gone meanwhile (the caller looks again), or closed to this user both ways: the failure
  // to open it for writing.
  if (errno != ENOENT) errno = write_err;
  return -1;
}

// The failure to open the lock file at `path` with `err`, naming its owner when it is
// there: it is theirs to remove once no process of theirs holds it.
quorix::Error OpenFailure(const std::string& path, int err) {
  struct stat st {};
  if (!Refused(err) || ::lstat(path.c_str(), &st) != 0) return PathError("open", path, err);
  return quorix::Error::Of(
      LockFileRefused{},
      quorix::Error::Of(SysError(err),
                        fmt::format("open {}: {}: the lock file belongs to {} and may be held "
                                    "by another process; it is left as it is (remove it once "
                                    "no process of that user writes the file)",
                                    path, ErrnoText(err), UserText(st.st_uid))));
}

// The refusal of what stands at the lock's name, found as `st`, where it is no plant to pass
// by (a writer of the file put it there) and no regular file (a symbolic link, a FIFO, a
// folder, a socket): no lock file is ever one, and no wait makes it one.
quorix::Error NoLockFile(const std::string& path, const struct stat& st) {
  if (S_ISLNK(st.st_mode)) {
    return quorix::Error::Of(SysError(ELOOP),
                             "open " + path + ": a symbolic link, which a lock file never is");
  }
  return quorix::Error::Of(
      LockFileRefused{},
      fmt::format("open {}: {}, which a lock file never is; it belongs to {} and is left as it "
                  "is (remove it, and the file can be written again)",
                  path, FileTypeName(st.st_mode), UserText(st.st_uid)));
}

quorix::Error ForeignLockFile(const std::string& path, std::chrono::milliseconds patience) {
  return quorix::Error::Of(
      LockFileRefused{},
      fmt::format("lock file {} was made by another program, which may be writing the file; "
                  "it was still there after {} s and is left as it is (remove it once no "
                  "program writes the file)",
                  path, (patience.count() + 999) / 1000));
}

}  // namespace

std::string LockFileName(const std::string& target) { return NameBeside(target, ".lock"); }

quorix::Result<FileLock> FileLock::Acquire(const std::string& path, LockWait& wait,
                                           const std::function<void()>& notice) {
  return Acquire(path, kForeignLockPatience, wait, notice, nullptr);
}

quorix::Result<FileLock> FileLock::Acquire(const std::string& path) {
  return Acquire(path, kForeignLockPatience);
}

quorix::Result<FileLock> FileLock::Acquire(const std::string& path,
                                           std::chrono::milliseconds patience) {
  LockWait wait;
  return Acquire(
      path, patience, wait,
      [&] {
        SayWhileWaiting(fmt::format("Warning: waiting for another quorix run to let go of {}\n",
                                    EscapeControlsInLine(path)));
      },
      nullptr);
}

quorix::Result<FileLock> FileLock::AcquireFor(const std::string& path, FileWriters& locked,
                                              LockWait& wait, const std::function<void()>& notice) {
  return Acquire(path, kForeignLockPatience, wait, notice, &locked);
}

quorix::Result<FileLock> FileLock::Acquire(const std::string& path,
                                           std::chrono::milliseconds patience, LockWait& wait,
                                           const std::function<void()>& notice,
                                           FileWriters* writers) {
  FileCalls& calls = Calls();
  // A holder killed between the link and the removal of its temporary name left that name
  // (and the lock file, which is taken below as any a killed holder left). The lock of a
  // file's writers leaves it to its caller, who removes it whoever of them left it.
  if (writers == nullptr) RemoveLeftTemporaryFiles(path);
  // What a user who may not write the file put at the lock's name (in a sticky folder, one
  // the file's owner cannot remove) is no writer's lock: it is passed by, said once, and
  // the file's writers exclude each other by the lock of the file itself (content_lock.h).
  auto no_writers = [&](const struct stat& st) {
    return writers != nullptr && writers->Exists() && !writers->MadeByWriter(st);
  };
  auto pass_by = [&](const struct stat& st) {
    SayWhileWaiting(fmt::format(
        "Warning: {} is not a lock of {}: it belongs to {}, who may not write the file; it is "
        "left as it is, and the file itself is locked instead\n",
        EscapeControlsInLine(path), EscapeControlsInLine(writers->path()), UserText(st.st_uid)));
    return FileLock(-1, path, std::nullopt);
  };
  // A lock file made in a folder of another user (a run as root in the user's home) is
  // theirs, so that their own runs can open it.
  const std::optional<FileOwner> owner = OwnerOfNewFileIn(DirName(path));
  // Another program's lock file, or one this user may not open, is waited for until the
  // deadline, looked at again a few times a second, and said once after a second, as every
  // wait of a file's is (lock_wait.h, whose clock and line this wait goes through).
  WaitCalls& clock = WaitCallsInUse();
  const auto start = clock.Now();
  const auto deadline = start + patience;
  bool told = false;
  auto wait_more = [&] {
    const auto now = clock.Now();
    if (now >= deadline) return false;
    if (!told && now - start >= kLockWaitNoticeAfter) {
      told = true;
      SayWhileWaiting(fmt::format(
          "Warning: waiting for the lock file {}, which another program or user holds\n",
          EscapeControlsInLine(path)));
    }
    clock.Pause(kForeignLockPoll);
    return true;
  };
  for (;;) {
    int fd = OpenLockFile(calls, path);
    if (fd < 0 && errno == ENOENT) {
      std::optional<TransientFile> registered;
      std::string failed;
      fd = MakeLockFile(calls, path, owner, writers, registered, failed);
      if (fd >= 0) return FileLock(fd, path, std::move(registered));
      if (errno == EEXIST) continue;
      // No lock file is there to wait for: the folder takes no new file (read-only,
      // immutable, another user's), which no wait changes. Told of the lock file, as it
      // holds for any name there, but for a name the file system does not take.
      return quorix::Fail(PathError("open", errno == ENAMETOOLONG ? failed : path, errno));
    }
    // What is at the name, as opened, or as it is where it could not be opened.
    const int open_err = errno;
    struct stat found {};
    if (fd >= 0 ? ::fstat(fd, &found) == 0 : ::lstat(path.c_str(), &found) == 0) {
      const bool foreign = no_writers(found);
      if (foreign || !S_ISREG(found.st_mode)) {
        if (fd >= 0) calls.Close(fd);
        if (foreign) return pass_by(found);
        return quorix::Fail(NoLockFile(path, found));
      }
    }
    errno = open_err;
    if (fd < 0) {
      // One this user may open neither way may be held by a process of its owner.
      if (Refused(errno) && wait_more()) continue;
      return quorix::Fail(OpenFailure(path, errno));
    }
    if (!Marked(fd)) {
      calls.Close(fd);
      if (wait_more()) continue;
      return quorix::Fail(ForeignLockFile(path, patience));
    }
    if (const LockWait::Try got = wait.Until([&] { return TryFlock(fd, LOCK_EX); }, notice);
        got != LockWait::Try::kTaken) {
      const int err = errno;
      calls.Close(fd);
      if (got == LockWait::Try::kBusy) {
        return quorix::Fail(quorix::Error::Of(
            LockWaitExpired{},
            fmt::format("lock file {} is held by another process, which has not let go of it "
                        "after {} s",
                        path, wait.PatienceSeconds())));
      }
      return quorix::Fail(PathError("flock", path, err));
    }
    // Held from the lock until the file is registered: it is this one's to remove now.
    std::optional<EndingSignalHold> hold(std::in_place);
    quorix::Result<bool> current = StillAtPath(fd, path);
    if (current && *current) return FileLock(fd, path, std::make_optional<TransientFile>(path));
    hold.reset();
    // The holder before removed the file this one waited on: closing lets go of it.
    calls.Close(fd);
    if (!current) return quorix::Fail(current.error());
  }
}

FileLock::FileLock(FileLock&& other) noexcept
    : fd_(other.fd_), path_(std::move(other.path_)), registered_(std::move(other.registered_)) {
  other.fd_ = -1;
  other.registered_.reset();
}

quorix::Status FileLock::Release() {
  if (fd_ < 0) return quorix::Ok();
  FileCalls& calls = Calls();
  const int fd = fd_;
  fd_ = -1;
  {
    // Unregistered first: once removed, the path may name another holder's lock file. A
    // signal in between is held, so that it leaves neither the file nor a removal of
    // another's.
    const EndingSignalHold hold;
    registered_.reset();
    // Removed while still locked: whoever waits on it then sees it gone and starts again.
    // Once the program's end has removed it, the path is no longer this lock's.
    if (!FileWritesFinished()) calls.Unlink(path_.c_str());
  }
  const bool unlocked = calls.Flock(fd, LOCK_UN) == 0;
  const int unlock_err = errno;
  const bool closed = calls.Close(fd) == 0;
  if (!unlocked) return quorix::Fail(PathError("flock", path_, unlock_err));
  if (!closed) return quorix::Fail(PathError("close", path_, errno));
  return quorix::Ok();
}

}  // namespace quorix::fs
