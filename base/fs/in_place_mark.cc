#include "base/fs/in_place_mark.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

#include "base/fs/file_lock.h"
#include "base/quote.h"

namespace quorix::fs {
namespace {

struct Held {
  dev_t dev;
  ino_t ino;
  int fd;
  bool writable;
};
thread_local std::vector<Held> held_here;

const Held* Find(dev_t dev, ino_t ino) {
  const auto it = std::find_if(held_here.begin(), held_here.end(),
                               [&](const Held& h) { return h.dev == dev && h.ino == ino; });
  return it == held_here.end() ? nullptr : &*it;
}

// F_OFD_SETLK of the mark on `fd`, never waiting: the last byte a file could have, which no
// content reaches and no other program's range lock on the content covers. 0, or -1 and
// errno.
int SetMark(int fd, short type) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = std::numeric_limits<off_t>::max() - 1;
  range.l_len = 1;
  int rc;
  do {
    rc = ::fcntl(fd, F_OFD_SETLK, &range);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

}  // namespace

quorix::Result<InPlaceWriteMark> InPlaceWriteMark::Take(int fd, const std::string& target,
                                                        LockWait& wait) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return InPlaceWriteMark(-1);
  const Held* held = Find(st.st_dev, st.st_ino);
  const int on = held != nullptr && held->writable ? held->fd : fd;
  const LockWait::Try got = wait.Until(
      [&] {
        if (SetMark(on, F_WRLCK) == 0) return LockWait::Try::kTaken;
        return errno == EAGAIN || errno == EACCES ? LockWait::Try::kBusy : LockWait::Try::kFailed;
      },
      [&] {
        SayWhileWaiting(fmt::format("Warning: waiting for another process reading {} to finish\n",
                                    EscapeControlsInLine(target)));
      });
  if (got == LockWait::Try::kBusy) {
    return quorix::Fail(quorix::Error::Of(
        LockWaitExpired{},
        fmt::format("write {}: another process is reading the file and has not finished after "
                    "{} s; the file is left as it was: run the command again once that process "
                    "has ended",
                    target, wait.PatienceSeconds())));
  }
  // No such locks here: no reader takes the mark either.
  if (got == LockWait::Try::kFailed) return InPlaceWriteMark(-1);
  return InPlaceWriteMark(on != fd ? on : -1);
}

InPlaceWriteMark::~InPlaceWriteMark() {
  if (fd_ >= 0) (void)SetMark(fd_, F_UNLCK);
}

ReadMark TryReadMark(int fd) {
  if (SetMark(fd, F_RDLCK) == 0) return ReadMark::kTaken;
  return errno == EAGAIN || errno == EACCES ? ReadMark::kWriteUnderWay : ReadMark::kUnsupported;
}

void RecordContentLock(int fd, bool writable, dev_t dev, ino_t ino) {
  held_here.push_back(Held{dev, ino, fd, writable});
}

void ForgetContentLock(int fd) {
  const auto it =
      std::find_if(held_here.begin(), held_here.end(), [&](const Held& h) { return h.fd == fd; });
  if (it != held_here.end()) held_here.erase(it);
}

bool ContentLockHeldHere(dev_t dev, ino_t ino) { return Find(dev, ino) != nullptr; }

}  // namespace quorix::fs
