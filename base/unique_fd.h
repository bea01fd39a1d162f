// The one owner of a file descriptor: it closes the descriptor on every way out, so that
// no early return leaks one.
//
//   UniqueFd in(::open(path, O_RDONLY | O_CLOEXEC));
//   if (in.get() < 0) return Fail(...);
//   ...
//   if (out.Close() != 0) ...   // where the close's own error counts (a written file)
#ifndef QUORIX_BASE_UNIQUE_FD_H_
#define QUORIX_BASE_UNIQUE_FD_H_

#include <unistd.h>

#include <utility>

namespace quorix {

/// Holds one descriptor, or none (-1), and closes it when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { Close(); }

  /// The descriptor held, or -1.
  int get() const { return fd_; }

  /// Closes the descriptor held, if any, and holds `fd` instead.
  void Reset(int fd = -1) {
    Close();
    fd_ = fd;
  }

  /// Closes it now: what close returned, with its errno (a write-back that failed shows
  /// there), or 0 when none is held. None is held afterwards, whatever close returned.
  int Close() {
    if (fd_ < 0) return 0;
    return ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_ = -1;
};

}  // namespace quorix

#endif  // QUORIX_BASE_UNIQUE_FD_H_
