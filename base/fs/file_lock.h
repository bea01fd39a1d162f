// An exclusive advisory lock (flock) on a lock file beside a file that several processes
// rewrite. The lock file lives only while a lock is held: the holder removes it before
// unlocking, so none stays in a folder that belongs to another program.
//
// Other programs lock the same files their own way: kubectl makes `<kubeconfig>.lock` with
// O_EXCL (mode 000) while it writes, and removes it after. Such a file is never taken or
// removed: a lock file of this program appears at its name only already locked and holding
// the program's mark (it is made, marked and locked under a temporary name, then linked into
// place), so a file at the name without the mark is another program's, and is waited for a
// while, then refused. One a killed run of this program left holds the mark and no lock: it
// is taken and removed as usual, by a run of any user who may write the file it locks, to
// whom alone a lock file is open (AcquireFor); one another writer may not open is waited
// for, then refused (its holder may live), and one a user who may not write the file put
// there is passed by. The temporary name such a run may have left with it (killed between
// the link and the name's removal) is removed by the next writer of the file, whoever left
// it, once it holds the lock (LeftTemporaryFiles, temporary_names.h, in the one read of the
// folder a rewrite makes); a lock of no file's writers (Acquire) removes those of its own
// user as it starts (RemoveLeftTemporaryFiles).
//
// Removing it lets a waiter that opened the file before the removal be granted the lock
// on a file no longer at the path, while a later process creates and locks a new one.
// So a lock counts only once the file it holds is still the one at the path; otherwise
// the waiter lets go and starts again. At any time one holder at most has the file at the
// path locked, and only that holder removes it.
#ifndef QUORIX_BASE_FS_FILE_LOCK_H_
#define QUORIX_BASE_FS_FILE_LOCK_H_

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "base/error.h"
#include "base/fs/lock_wait.h"
#include "base/fs/transient_files.h"
#include "base/fs/write_access.h"
#include "base/result.h"

namespace quorix::fs {

/// The kind of the error for a lock file that is not this one's to take: one this user may
/// not open at all (another user's, mode 0600; a process of that user may hold it), or one
/// another program made. It is neither removed nor passed by.
struct LockFileRefused : quorix::ErrorKind {};

/// The kind of the error for a lock that another process held for longer than the caller
/// would wait (lock_wait.h): the locks of a file, its in-place mark.
struct LockWaitExpired : quorix::ErrorKind {};

/// How long a lock file that is not this program's, or that this user may not open, is
/// waited for to go before the lock is refused.
inline constexpr std::chrono::milliseconds kForeignLockPatience{5000};

/// The lock file of the file at `target`: `<target>.lock`, or a shorter name derived from
/// the file's where that would not fit in a folder (NameBeside, temporary_names.h).
std::string LockFileName(const std::string& target);

/// Holds the lock while it lives. Two FileLocks on one path exclude each other, in one
/// process as in two.
class FileLock {
 public:
  /// Waits for the lock on `path` (made 0600 when missing, with the folder's owner and
  /// group when another user owns the folder; never through a symbolic link, "open <path>:
  /// a symbolic link, which a lock file never is"); a lock file this user may not write is
  /// locked through a descriptor open for reading. No open of the name waits: what is no
  /// regular file there (a FIFO, a folder, a socket) is refused at once, of kind
  /// LockFileRefused: "open <path>: a FIFO, which a lock file never is; it belongs to
  /// <user> and is left as it is (remove it, and the file can be written again)". One it may not
  /// open at all, or one without the program's mark, is waited for up to `patience` to go, then is
  /// an error of kind LockFileRefused naming its owner, or saying it is another program's ("lock
  /// file <path> was made by another program, …"), the file left as it is. The lock that another
  /// process of this program holds is waited for through `wait` (lock_wait.h), which calls
  /// `notice` once it has waited a while; past its patience, an error of kind
  /// LockWaitExpired: "lock file <path> is held by another process, which has not let go of
  /// it after 10 s". "open …", "flock …" or "stat …" errors.
  static quorix::Result<FileLock> Acquire(const std::string& path, LockWait& wait,
                                          const std::function<void()>& notice);
  /// The same with a wait of its own, whose notice is "Warning: waiting for another quorix
  /// run to let go of <path>", and the patience for another program's lock file given.
  static quorix::Result<FileLock> Acquire(const std::string& path);
  static quorix::Result<FileLock> Acquire(const std::string& path,
                                          std::chrono::milliseconds patience);
  /// Acquire for the lock file of the file whose writers are `locked` (write_access.h): a
  /// lock file made is open to every user who may write that file and to no one else, so
  /// that one a killed run of any of them left is taken over by the next; the temporary
  /// names any of them left are the caller's to remove once it holds the lock
  /// (LeftTemporaryFiles, in RewriteFile's one read of the folder). What a user who may not
  /// write the file put at the path (a lock file, marked or not, held or not, a symbolic
  /// link, a FIFO, a folder, a socket) is no writer's lock and stops no writer: it is left as it
  /// is, said on standard error
  /// ("Warning: <path> is not a lock of <file>: it belongs to <user>, who may not write the
  /// file; it is left as it is, and the file itself is locked instead"), and the lock
  /// returned holds nothing, the file's writers excluding each other by the lock of the
  /// file itself (content_lock.h, which RewriteFile takes).
  static quorix::Result<FileLock> AcquireFor(const std::string& path, FileWriters& locked,
                                             LockWait& wait, const std::function<void()>& notice);

  FileLock(FileLock&& other) noexcept;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  FileLock& operator=(FileLock&&) = delete;
  ~FileLock() { (void)Release(); }

  /// The lock file's path.
  const std::string& path() const { return path_; }

  /// Removes the lock file, unlocks, then closes; a second call does nothing. A lock file
  /// that cannot be removed stays (exclusion does not depend on its removal).
  quorix::Status Release();

 private:
  static quorix::Result<FileLock> Acquire(const std::string& path,
                                          std::chrono::milliseconds patience, LockWait& wait,
                                          const std::function<void()>& notice,
                                          FileWriters* writers);
  FileLock(int fd, std::string path, std::optional<TransientFile> registered)
      : fd_(fd), path_(std::move(path)), registered_(std::move(registered)) {}
  int fd_;
  std::string path_;
  std::optional<TransientFile> registered_;
};

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_FILE_LOCK_H_
