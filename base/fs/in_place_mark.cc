#include "base/fs/in_place_mark.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>
#include <vector>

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

// F_OFD_SETLK(W) of the mark on `fd`: the last byte a file could have, which no content
// reaches and no other program's range lock on the content covers. 0, or -1 and errno.
int SetMark(int fd, short type, bool wait) {
  struct flock range {};
  range.l_type = type;
  range.l_whence = SEEK_SET;
  range.l_start = std::numeric_limits<off_t>::max() - 1;
  range.l_len = 1;
  int rc;
  do {
    rc = ::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &range);
  } while (rc != 0 && errno == EINTR);
  return rc;
}

}  // namespace

InPlaceWriteMark::InPlaceWriteMark(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return;
  const Held* held = Find(st.st_dev, st.st_ino);
  const int on = held != nullptr && held->writable ? held->fd : fd;
  if (SetMark(on, F_WRLCK, /*wait=*/true) == 0 && on != fd) fd_ = on;
}

InPlaceWriteMark::~InPlaceWriteMark() {
  if (fd_ >= 0) (void)SetMark(fd_, F_UNLCK, /*wait=*/false);
}

ReadMark TryReadMark(int fd) {
  if (SetMark(fd, F_RDLCK, /*wait=*/false) == 0) return ReadMark::kTaken;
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
