#include "base/fs/content_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>
#include <vector>

#include "base/fs/file_calls.h"
#include "base/fs/file_io.h"
#include "base/unique_fd.h"

namespace quorix::fs {
namespace {

struct FileId {
  dev_t dev;
  ino_t ino;
  bool operator==(const FileId&) const = default;
};

// The files whose exclusive lock this thread holds: its own read of one must not wait for
// itself (flock excludes across descriptors, even of one process).
thread_local std::vector<FileId> held_here;

bool HeldHere(const FileId& id) {
  return std::find(held_here.begin(), held_here.end(), id) != held_here.end();
}

int OpenForLock(const std::string& path) {
  int fd;
  do {
    fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Whether `path` names the file open as `fd` now.
bool StillThere(int fd, const std::string& path) {
  struct stat held {
  }, named{};
  return ::fstat(fd, &held) == 0 && ::stat(path.c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

}  // namespace

quorix::Result<ContentLock> ContentLock::Exclusive(const std::string& target) {
  for (;;) {
    const int fd = OpenForLock(target);
    if (fd < 0) return ContentLock(-1, 0, 0);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      ::close(fd);
      return ContentLock(-1, 0, 0);
    }
    if (FlockRetried(fd, LOCK_EX) != 0) {
      const int err = errno;
      ::close(fd);
      return quorix::Fail(PathError("flock", target, err));
    }
    if (StillThere(fd, target)) return ContentLock(fd, st.st_dev, st.st_ino);
    // Replaced while this one waited: the new file is the one to lock.
    ::close(fd);
  }
}

ContentLock::ContentLock(int fd, dev_t dev, ino_t ino) : fd_(fd), dev_(dev), ino_(ino) {
  if (fd_ >= 0) held_here.push_back(FileId{dev_, ino_});
}

ContentLock::ContentLock(ContentLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), dev_(other.dev_), ino_(other.ino_) {}

ContentLock::~ContentLock() {
  if (fd_ < 0) return;
  const auto it = std::find(held_here.begin(), held_here.end(), FileId{dev_, ino_});
  if (it != held_here.end()) held_here.erase(it);
  // Closing the only descriptor of the open file lets go of the lock.
  ::close(fd_);
}

quorix::Result<std::string> ReadSettledFile(const std::string& path, const FileKind& kind,
                                            std::chrono::milliseconds patience) {
  // Only a file that fits is opened: a FIFO or a device is refused by the read as ever.
  if (quorix::Status fits = CheckFileFits(path, kind); !fits) return quorix::Fail(fits.error());
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (int attempt = 0;; ++attempt) {
    UniqueFd fd(OpenForLock(path));
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) ||
        HeldHere(FileId{st.st_dev, st.st_ino})) {
      return ReadWholeFile(path, kind);
    }
    // Polled with a bound rather than waited for: a writer stopped midway must not keep a
    // reader forever.
    bool locked = false;
    for (auto pause = std::chrono::milliseconds(2);;
         pause = std::min(pause * 2, std::chrono::milliseconds(50))) {
      if (::flock(fd.get(), LOCK_SH | LOCK_NB) == 0) {
        locked = true;
        break;
      }
      if (errno != EWOULDBLOCK && errno != EINTR) break;
      if (std::chrono::steady_clock::now() >= deadline) break;
      std::this_thread::sleep_for(pause);
    }
    // A file a writer replaced while this one waited: the new one is read, complete.
    if (!locked || attempt >= 8 || StillThere(fd.get(), path)) return ReadWholeFile(path, kind);
  }
}

}  // namespace quorix::fs
