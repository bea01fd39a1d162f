#include "base/fs/save.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <utility>

#include "base/fs/dirs.h"
#include "base/fs/extended_attributes.h"
#include "base/fs/file_calls.h"
#include "base/fs/file_kinds.h"
#include "base/fs/file_owner.h"
#include "base/fs/in_place_mark.h"
#include "base/fs/left_copy.h"
#include "base/fs/path_error.h"
#include "base/fs/temporary_names.h"
#include "base/fs/transient_files.h"
#include "base/fs/whole_read.h"
#include "base/fs/write_access.h"
#include "base/fs/write_target.h"
#include "base/unique_fd.h"

namespace quorix::fs {
namespace {

int OpenRetrying(FileCalls& calls, const char* path, int flags, mode_t mode) {
  int fd;
  do {
    fd = calls.Open(path, flags | O_CLOEXEC, mode);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The same past the seam, which sees only the steps of saves (file_calls.h).
int OpenRetrying(const char* path, int flags, mode_t mode) {
  FileCalls direct;
  return OpenRetrying(direct, path, flags, mode);
}

// A UniqueFd for a descriptor opened through the seam: closed through it on every way out.
class SeamFd {
 public:
  SeamFd(FileCalls& calls, int fd) : calls_(calls), fd_(fd) {}
  SeamFd(const SeamFd&) = delete;
  SeamFd& operator=(const SeamFd&) = delete;
  ~SeamFd() { Close(); }
  int get() const { return fd_; }
  // Closes it now: 0, or the errno value of the close (a write-back that failed).
  int Close() {
    if (fd_ < 0) return 0;
    return calls_.Close(std::exchange(fd_, -1)) == 0 ? 0 : errno;
  }

 private:
  FileCalls& calls_;
  int fd_;
};

// The most a copy of a file written in place may hold: the bound of the largest kind.
constexpr uint64_t kLargestCopy = kGeneratedDocument.max_bytes;

void SyncDir(FileCalls& calls, const std::string& target) {
  const int dir = calls.Open(DirName(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
  if (dir >= 0) {
    calls.Fsync(dir);
    calls.Close(dir);
  }
}

// Copies the content of `from` (read from its start, the offset untouched) to `to`, at
// most kLargestCopy bytes; 0 or the errno value (EFBIG past the bound).
int CopyContent(FileCalls& calls, int from, int to) {
  char buffer[65536];
  for (uint64_t at = 0;;) {
    const ssize_t n = ::pread(from, buffer, sizeof buffer, static_cast<off_t>(at));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) return 0;
    at += static_cast<uint64_t>(n);
    if (at > kLargestCopy) return EFBIG;
    if (const int err = WriteWhole(calls, to, std::string_view(buffer, static_cast<size_t>(n)));
        err != 0) {
      return err;
    }
  }
}

// Makes a temporary file beside `target` with `mode`, open for writing, its name in `temp`
// and registered in `registered` (before it exists: the name is this process's alone); -1
// and errno on failure.
int MakeTemporaryFile(FileCalls& calls, const std::string& target, mode_t mode, std::string& temp,
                      std::optional<TransientFile>& registered) {
  int raw = -1;
  // A clash of random names is all but impossible; a few tries settle it.
  for (int attempt = 0; attempt < 16 && raw < 0; ++attempt) {
    temp = TemporaryName(target);
    registered.emplace(temp);
    raw = OpenRetrying(calls, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
    if (raw < 0 && errno != EEXIST) break;
  }
  return raw;
}

// A file made new beside `target` under a temporary name, open for writing, that is to be
// renamed into place once complete: until then its name is registered, and on every way
// out it is closed and removed.
class PendingFile {
 public:
  // Made with `mode`; where that fails, fd() is -1 and open_error() the errno value.
  PendingFile(FileCalls& calls, const std::string& target, mode_t mode)
      : calls_(calls),
        fd_(calls, MakeTemporaryFile(calls, target, mode, name_, registered_)),
        open_error_(fd_.get() < 0 ? errno : 0),
        owned_(fd_.get() >= 0) {}
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  // The file goes before its name is forgotten, so that a signal in between removes it.
  ~PendingFile() {
    fd_.Close();
    if (owned_) calls_.Unlink(name_.c_str());
  }

  int fd() const { return fd_.get(); }
  int open_error() const { return open_error_; }
  const std::string& name() const { return name_; }
  // "<op> <name>: <reason>".
  quorix::Error Failed(std::string_view op, int err) const { return PathError(op, name_, err); }

  // Writes all of `data`: 0 or the errno value.
  int Write(std::string_view data) { return WriteWhole(calls_, fd_.get(), data); }
  // 0 or the errno value of the close.
  int Close() { return fd_.Close(); }
  // Renames the closed file to `dest` and, once that is done, syncs its folder so that
  // the new name is on disk too: 0, or the errno value of the rename.
  int RenameTo(const std::string& dest) {
    if (calls_.Rename(name_.c_str(), dest.c_str()) != 0) return errno;
    owned_ = false;
    registered_.reset();
    SyncDir(calls_, dest);
    return 0;
  }

 private:
  FileCalls& calls_;
  // Declared before fd_, which is made with them.
  std::string name_;
  std::optional<TransientFile> registered_;
  SeamFd fd_;
  int open_error_;
  // Whether the file at name_ is this one's to remove: made by it, not yet renamed.
  bool owned_;
};

// What a replacement by rename is given of the file it replaces: that file open for
// reading, as it was found.
struct Replaced {
  int fd;
  struct stat st;
};

// Whether a replacement may not be made or renamed where the file stands (a folder closed
// to this user, a sticky folder, a file mounted in place): the file is written in place.
bool MayNotStand(int err) { return err == EPERM || err == EACCES || err == EBUSY || err == EXDEV; }

// Whether the new file cannot be given an attribute of the old one (one this user may not
// set, a file system without them): the file is written in place.
bool CannotCarry(int err) {
  return err == EPERM || err == EACCES || err == ENOTSUP || err == EOPNOTSUPP || err == ENOSPC ||
         err == E2BIG || err == ERANGE;
}

// Replaces `target` by a temporary file renamed over it. `old` is the file there now (none:
// the file is made new). True once done; false when the new file cannot carry all that
// the old one has (its owner and group, its extended attributes) or cannot be renamed over
// it, and nothing is changed.
quorix::Result<bool> ReplaceByRename(const std::string& target, std::string_view data, mode_t mode,
                                     const Replaced* old, const SaveOptions& options) {
  FileCalls& calls = Calls();
  // 0600 at most from the start: the content may be secret.
  PendingFile temp(calls, target, mode & 0600);
  if (temp.fd() < 0) {
    if (old != nullptr && MayNotStand(temp.open_error())) return false;
    return quorix::Fail(temp.Failed("open", temp.open_error()));
  }
  if (const int err = temp.Write(data); err != 0) return quorix::Fail(temp.Failed("write", err));
  // The owner before the attributes and the mode: a change of owner clears the set-ID
  // bits and file capabilities.
  if (old != nullptr) {
    struct stat made {};
    if (::fstat(temp.fd(), &made) != 0) return quorix::Fail(temp.Failed("stat", errno));
    if ((made.st_uid != old->st.st_uid || made.st_gid != old->st.st_gid) &&
        calls.Fchown(temp.fd(), old->st.st_uid, old->st.st_gid) != 0) {
      if (errno == EPERM) return false;
      return quorix::Fail(temp.Failed("chown", errno));
    }
    if (const int err = CopyExtendedAttributes(old->fd, temp.fd()); err != 0) {
      if (CannotCarry(err)) return false;
      return quorix::Fail(temp.Failed("copy attributes to", err));
    }
  } else if (std::optional<FileOwner> owner = OwnerOfNewFileIn(DirName(target))) {
    if (const int err = GiveOwner(temp.fd(), *owner); err != 0) {
      return quorix::Fail(temp.Failed("chown", err));
    }
  }
  // The mode given to open is reduced by the umask; the complete file gets exactly `mode`
  // (which also sets the mask of an ACL copied above to the mode's group bits).
  if (calls.Fchmod(temp.fd(), mode) != 0) return quorix::Fail(temp.Failed("chmod", errno));
  if (calls.Fsync(temp.fd()) != 0) return quorix::Fail(temp.Failed("sync", errno));
  if (const int err = temp.Close(); err != 0) return quorix::Fail(temp.Failed("close", err));
  if (options.before_rename) options.before_rename(temp.name(), target);
  // The rename itself reaches the disk with the directory.
  if (const int err = temp.RenameTo(target); err != 0) {
    if (old != nullptr && MayNotStand(err)) return false;
    return quorix::Fail(PathError("rename", target, err));
  }
  return true;
}

// A complete copy of the file open as `fd` (found as `st`), beside `target`, on disk with
// its name before this returns: made under a temporary name (removed with the process
// until it is complete) and renamed to `<target>.bak-<pid>-<random>`. It has the file's
// owner and group where they can be given, and its mode and ACL, so that it is open to
// no one the file is closed to.
quorix::Result<std::string> MakeCopy(const std::string& target, int fd, const struct stat& st) {
  FileCalls& calls = Calls();
  PendingFile temp(calls, target, 0600);
  if (temp.fd() < 0) return quorix::Fail(temp.Failed("open", temp.open_error()));
  if (const int err = CopyContent(calls, fd, temp.fd()); err != 0) {
    return quorix::Fail(temp.Failed("write", err));
  }
  if (const int err = GiveOwner(temp.fd(), FileOwner{st.st_uid, st.st_gid}); err != 0) {
    return quorix::Fail(temp.Failed("chown", err));
  }
  struct stat made {};
  if (::fstat(temp.fd(), &made) != 0) return quorix::Fail(temp.Failed("stat", errno));
  // The file's readers and no others. With the file's owner and group, its mode and ACL;
  // where its ACL cannot be copied, its owner alone. Made by another user who may not give
  // it away (a member of the file's group, a writer through its ACL), the copy's owner is
  // that user, and it is open for reading to exactly the users who may read the file
  // (FileAccess::GrantFor), so that the owner and every other writer can put it back.
  // Where the user writes the file as a member of a group (the file's, or one its ACL
  // names), the copy is of that group, with the set-group-ID bit, which the system keeps
  // on a file only for a member of its group: a later writer reads it as that user's
  // membership, which an account record may not tell (CheckInterruptedWrites).
  if (made.st_uid == st.st_uid && made.st_gid == st.st_gid) {
    if (calls.Fchmod(temp.fd(), st.st_mode & 0666) != 0) {
      return quorix::Fail(temp.Failed("chmod", errno));
    }
    if (CopyExtendedAttributes(fd, temp.fd()) != 0 &&
        calls.Fchmod(temp.fd(), st.st_mode & 0600) != 0) {
      return quorix::Fail(temp.Failed("chmod", errno));
    }
  } else {
    const FileAccess access = FileAccess::Of(fd);
    const std::optional<gid_t> through =
        made.st_uid == st.st_uid ? std::nullopt
                                 : access.WritingGroup(made.st_uid, GroupsOfThisProcess());
    gid_t group = made.st_gid;
    if (through && *through != made.st_gid) {
      if (calls.Fchown(temp.fd(), static_cast<uid_t>(-1), *through) != 0) {
        return quorix::Fail(temp.Failed("chown", errno));
      }
      group = *through;
    }
    const bool member_mark = made.st_uid != st.st_uid && (through || group == st.st_gid);
    const FileAccess::Grant readers = access.GrantFor(made.st_uid, group, FileAccess::Right::kRead);
    if (calls.Fchmod(temp.fd(), readers.mode | (member_mark ? S_ISGID : 0)) != 0) {
      return quorix::Fail(temp.Failed("chmod", errno));
    }
    // Where the file system takes no ACL, neither has the file one: the mode says it all
    // but for the file's owner, who reads it as its group or the others may.
    if (!readers.acl.empty()) {
      (void)calls.Fsetxattr(temp.fd(), "system.posix_acl_access", readers.acl.data(),
                            readers.acl.size(), 0);
    }
  }
  if (calls.Fsync(temp.fd()) != 0) return quorix::Fail(temp.Failed("sync", errno));
  if (const int err = temp.Close(); err != 0) return quorix::Fail(temp.Failed("close", err));
  // Complete under its name or not there at all: a copy is never half a file.
  const std::string copy = CopyName(target);
  if (const int err = temp.RenameTo(copy); err != 0) {
    return quorix::Fail(temp.Failed("rename", err));
  }
  return copy;
}

// Writes `data` over the content of the file open as `fd`, from its start, leaving what
// lies past it (CutAndSync cuts that); 0 or the errno value with the step that failed in
// `op`.
int OverwriteContent(FileCalls& calls, int fd, std::string_view data, std::string_view& op) {
  if (::lseek(fd, 0, SEEK_SET) != 0) {
    op = "seek";
    return errno;
  }
  if (const int err = WriteWhole(calls, fd, data); err != 0) {
    op = "write";
    return err;
  }
  return 0;
}

int CutAndSync(FileCalls& calls, int fd, uint64_t size, std::string_view& op) {
  if (calls.Ftruncate(fd, static_cast<off_t>(size)) != 0) {
    op = "truncate";
    return errno;
  }
  if (calls.Fsync(fd) != 0) {
    op = "sync";
    return errno;
  }
  return 0;
}

// Writes `data` into the file at `target` itself, so that it stays the one file with its
// owner, group, links and attributes: first a complete copy of its content beside it, then
// the new content over the old, cut to its length and on disk, then the copy is removed.
// A write that fails midway puts the old content back from the copy; only where that fails
// too does the copy stay, named in the error.
quorix::Status WriteInPlace(const std::string& target, std::string_view data, mode_t mode,
                            LockWait& wait, const SaveOptions& options) {
  FileCalls& calls = Calls();
  SeamFd fd(calls, OpenRetrying(calls, target.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK, 0));
  if (fd.get() < 0) return quorix::Fail(PathError("open", target, errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return quorix::Fail(PathError("stat", target, errno));
  if (!S_ISREG(st.st_mode)) {
    return quorix::Fail(quorix::Error::Of(
        UnfitFileError{},
        fmt::format("write {}: not a regular file but {}", target, FileTypeName(st.st_mode))));
  }
  // Readers wait for the file while this lives (in_place_mark.h). Their own reads are
  // waited for first, before anything is made and with no signal held: one that does not
  // end (a reader stopped midway) leaves the file as it was, and a Ctrl-C meanwhile ends
  // the run at once.
  quorix::Result<InPlaceWriteMark> mark = InPlaceWriteMark::Take(fd.get(), target, wait);
  if (!mark) return quorix::Fail(mark.error());
  // From the moment the copy may appear at its name until it is gone, a termination signal
  // would leave the copy behind, or the file torn: it is acted on once this returns. Left
  // beside a file that is then changed by hand, even a copy of what the file held would stop
  // every later write and advise to put back what the change replaced.
  const EndingSignalHold hold;
  quorix::Result<std::string> copy = MakeCopy(target, fd.get(), st);
  if (!copy) return quorix::Fail(copy.error());
  std::string_view op;
  int err = OverwriteContent(calls, fd.get(), data, op);
  if (err == 0) {
    if (options.before_rename) options.before_rename(*copy, target);
    err = CutAndSync(calls, fd.get(), data.size(), op);
  }
  // A private file is made private again where this user may; the owner of a file that
  // another user may write chose its mode.
  if (err == 0 && (st.st_mode & 07777) != mode && calls.Fchmod(fd.get(), mode) != 0 &&
      errno != EPERM) {
    op = "chmod";
    err = errno;
  }
  if (err != 0) {
    quorix::Error failed = PathError(op, target, err);
    // The old content back, from the copy.
    // Never waiting at the copy's name: only the regular file this run made there is read.
    UniqueFd saved(OpenRetrying(copy->c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY, 0));
    struct stat kept {};
    std::string_view restore_op;
    bool restored = saved.get() >= 0 && ::fstat(saved.get(), &kept) == 0 && S_ISREG(kept.st_mode) &&
                    ::lseek(fd.get(), 0, SEEK_SET) == 0 &&
                    CopyContent(calls, saved.get(), fd.get()) == 0 &&
                    CutAndSync(calls, fd.get(), static_cast<uint64_t>(st.st_size), restore_op) == 0;
    fd.Close();
    if (restored) {
      calls.Unlink(copy->c_str());
      return quorix::Fail(std::move(failed));
    }
    return quorix::Fail(quorix::Error::Of(
        InterruptedWriteError{*copy},
        quorix::Error::WithCause(
            fmt::format("{}; the file may be incomplete: its content before this write is kept "
                        "in {}",
                        failed.Message(), *copy),
            failed)));
  }
  // On disk already: the copy is no longer needed, even where the close fails.
  const int closed = fd.Close();
  calls.Unlink(copy->c_str());
  if (closed != 0) return quorix::Fail(PathError("close", target, closed));
  SyncDir(calls, target);
  return quorix::Ok();
}
}  // namespace

quorix::Status WriteFileAtomic(const std::string& path, std::string_view data, mode_t mode,
                               const SaveOptions& options) {
  LockWait wait;
  return WriteFileAtomic(path, data, mode, wait, options);
}

quorix::Status WriteFileAtomic(const std::string& path, std::string_view data, mode_t mode,
                               LockWait& wait, const SaveOptions& options) {
  const FileWriteScope scope;
  // Asked by the caller already (a rewrite, under the file's locks), or here.
  std::optional<FileWriters> own;
  FileWriters* writers = options.checked_writers;
  if (writers == nullptr) {
    writers = &own.emplace(WriteTarget(path));
    if (quorix::Status left =
            CheckInterruptedWrites(*writers, {LeftTemporaryFiles(writers->path(), writers)});
        !left) {
      return left;
    }
  }
  const std::string target = writers->path();
  struct stat st {};
  if (::stat(target.c_str(), &st) != 0) {
    if (errno != ENOENT) return quorix::Fail(PathError("stat", target, errno));
    quorix::Result<bool> made = ReplaceByRename(target, data, mode, nullptr, options);
    if (!made) return quorix::Fail(made.error());
    return quorix::Ok();
  }
  if (options.keep_mode) mode = st.st_mode & 07777;
  // The file the caller holds open, where it is still the one there.
  const HeldFile& held = options.held;
  const bool holds =
      held.fd >= 0 && held.found.st_dev == st.st_dev && held.found.st_ino == st.st_ino;
  // Only a user who may write the file changes it, whoever may write its folder: one who
  // could open it for writing may.
  if (!(holds && held.writable) && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
    return quorix::Fail(PathError("open", target, errno));
  }
  if (S_ISREG(st.st_mode) && st.st_nlink == 1) {
    UniqueFd old(holds ? -1 : OpenRetrying(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY, 0));
    struct stat found = st;
    if (holds || (old.get() >= 0 && ::fstat(old.get(), &found) == 0 && found.st_ino == st.st_ino &&
                  found.st_dev == st.st_dev)) {
      const Replaced replaced{holds ? held.fd : old.get(), found};
      quorix::Result<bool> renamed = ReplaceByRename(target, data, mode, &replaced, options);
      if (!renamed) return quorix::Fail(renamed.error());
      if (*renamed) return quorix::Ok();
    }
  }
  return WriteInPlace(target, data, mode, wait, options);
}

}  // namespace quorix::fs
