// The in-place mark of a file (content_lock.h tells the whole protocol): an
// open-file-description lock (fcntl F_OFD_SETLK) on one byte far past any content, held
// only by a write in place, from before its copy until the file is whole again, and shared
// by a reader while it reads. Independent of the content lock (flock), so readers never
// wait for a writer that replaces the file by rename. Neither side waits for the other
// without bound (lock_wait.h).
//
// Here too the content locks this thread holds, so that its own reads of them do not wait
// for itself and its write in place takes the mark on the content lock's descriptor.
#ifndef QUORIX_BASE_FS_IN_PLACE_MARK_H_
#define QUORIX_BASE_FS_IN_PLACE_MARK_H_

#include <sys/types.h>

#include <string>
#include <utility>

#include "base/fs/lock_wait.h"
#include "base/result.h"

namespace quorix::fs {

/// The mark of a write in place while it lives: taken before the write's copy is made,
/// and kept until the file is whole again. Taken on the descriptor of the content lock this
/// thread holds on the file where that one is open for writing (a file system that emulates
/// flock by range locks then sees one owner, not two that exclude each other), otherwise on
/// `fd`, the write's own descriptor, and then let go when that is closed. Where the file
/// system has no such locks there is no mark, and readers do not wait either.
class InPlaceWriteMark {
 public:
  /// Takes the mark on the file open as `fd` (`target`), waiting through `wait` for the
  /// readers that hold it shared: each of the program's only while it reads, but a reader
  /// may be stopped midway and anyone who may read the file may take it. Said after a while,
  /// "Warning: waiting for another process reading <target> to finish" (escaped); past the
  /// wait's patience an error of kind LockWaitExpired (file_lock.h), "write <target>:
  /// another process is reading the file and has not finished after 10 s; the file is left
  /// as it was: run the command again once that process has ended".
  static quorix::Result<InPlaceWriteMark> Take(int fd, const std::string& target, LockWait& wait);

  InPlaceWriteMark(InPlaceWriteMark&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  InPlaceWriteMark(const InPlaceWriteMark&) = delete;
  InPlaceWriteMark& operator=(const InPlaceWriteMark&) = delete;
  InPlaceWriteMark& operator=(InPlaceWriteMark&&) = delete;
  ~InPlaceWriteMark();

 private:
  explicit InPlaceWriteMark(int fd) : fd_(fd) {}
  int fd_ = -1;  // the descriptor whose mark this lets go of, -1 for none
};

/// The outcome of TryReadMark.
enum class ReadMark {
  kTaken,  // no write in place under way; held until the descriptor is closed
  kWriteUnderWay,
  kUnsupported,  // no such locks here: no writer takes the mark either
};

/// Takes the shared mark on `fd`, a descriptor of the file open for reading, without
/// waiting.
ReadMark TryReadMark(int fd);

/// Records that this thread holds the content lock of file (`dev`, `ino`) on `fd`, open for
/// writing when `writable`; Forget ends that.
void RecordContentLock(int fd, bool writable, dev_t dev, ino_t ino);
void ForgetContentLock(int fd);

/// Whether this thread holds the content lock of file (`dev`, `ino`).
bool ContentLockHeldHere(dev_t dev, ino_t ino);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_IN_PLACE_MARK_H_
