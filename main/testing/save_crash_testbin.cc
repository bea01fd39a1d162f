// quorix with a stop between the write and the rename of every file save when
// QUORIX_TEST_KILL_BEFORE_RENAME is set: the process then dies by SIGKILL, as a crash at
// that moment would end it. With QUORIX_TEST_SIGNAL_BEFORE_RENAME set to a signal's number
// it raises that signal there instead, as a user's Ctrl+C or a service manager's stop
// would come. With QUORIX_TEST_PAUSE_BEFORE_RENAME set to a number of milliseconds it
// pauses there that long, first making the file QUORIX_TEST_PAUSE_MARK names (when set),
// so that a test can act on the process or the file meanwhile. With QUORIX_TEST_STOP_IN_READ
// set to a path, its first read of one of its own files, once it holds the file for reading,
// makes the file at that path and stops the process (SIGSTOP), as a reader stopped midway
// is; SIGCONT lets it go on. The program itself must have no such hook.
//
// The saves are the program's own, deep in its commands: the stop is found among the
// calls of the file seam (base/fs/file_calls.h), which this binary installs.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "base/fs/content_lock.h"
#include "base/fs/file_calls.h"
#include "base/fs/temporary_names.h"
#include "main/entry.h"

namespace {
int raised = 0;
int pause_ms = 0;
const char* pause_mark = nullptr;
const char* stop_mark = nullptr;

// Whether `from` names a temporary file of `to`, beside it (temporary_names.h, shorter
// names included).
bool IsTemporaryOf(std::string_view from, const std::string& to) {
  const size_t slash = to.find_last_of('/');
  const std::string dir = slash == std::string::npos ? "" : to.substr(0, slash + 1);
  if (!from.starts_with(dir)) return false;
  return quorix::fs::WriterFileForm(to, quorix::fs::kTemporaryInfix)
      .WriterOf(from.substr(dir.size()))
      .has_value();
}

// The system's calls, with `stop` called at the moment of a save (base/fs/save.h) where
// its new content is complete and not yet in place: before the rename of a file's
// temporary file (`<file>.tmp-…`) over the file, and, in a write in place, before the
// file is cut to its new length, the new content written over the old (a file as torn as
// a write can leave it). The cut that puts the old content back after a failed step is
// no such moment: it follows a failed write on the descriptor, or the stop there, since
// the descriptor was opened.
class SteppedCalls : public quorix::fs::FileCalls {
 public:
  explicit SteppedCalls(void (*stop)()) : stop_(stop) {}

  int Open(const char* path, int flags, mode_t mode) override {
    const int fd = FileCalls::Open(path, flags, mode);
    if (fd >= 0) Forget(fd);
    return fd;
  }
  ssize_t Write(int fd, const void* data, size_t size) override {
    const ssize_t n = FileCalls::Write(fd, data, size);
    if (n < 0 && errno != EINTR) {
      const int saved = errno;
      Passed(fd);
      errno = saved;
    }
    return n;
  }
  int Ftruncate(int fd, off_t length) override {
    if (Passed(fd)) stop_();
    return FileCalls::Ftruncate(fd, length);
  }
  int Close(int fd) override {
    Forget(fd);
    return FileCalls::Close(fd);
  }
  int Rename(const char* from, const char* to) override {
    if (IsTemporaryOf(from, to)) stop_();
    return FileCalls::Rename(from, to);
  }

 private:
  // Marks `fd` as past its stop: whether it was not yet.
  bool Passed(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    return passed_.insert(fd).second;
  }
  void Forget(int fd) {
    std::lock_guard<std::mutex> lock(mutex_);
    passed_.erase(fd);
  }

  void (*stop_)();
  std::mutex mutex_;
  std::set<int> passed_;
};

void Kill() { ::kill(::getpid(), SIGKILL); }
// To the writing thread itself, so that it goes no further.
void Raise() { ::raise(raised); }
void Pause() {
  if (pause_mark != nullptr) ::close(::open(pause_mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
  ::usleep(static_cast<useconds_t>(pause_ms) * 1000);
}

}  // namespace

int main(int argc, char** argv) {
  void (*stop)() = nullptr;
  if (std::getenv("QUORIX_TEST_KILL_BEFORE_RENAME") != nullptr) {
    stop = &Kill;
  } else if (const char* signal = std::getenv("QUORIX_TEST_SIGNAL_BEFORE_RENAME")) {
    raised = std::atoi(signal);
    stop = &Raise;
  } else if (const char* pause = std::getenv("QUORIX_TEST_PAUSE_BEFORE_RENAME")) {
    pause_ms = std::atoi(pause);
    pause_mark = std::getenv("QUORIX_TEST_PAUSE_MARK");
    stop = &Pause;
  }
  // Never destroyed: the program's threads may save until the process ends.
  if (stop != nullptr) quorix::fs::SetFileCallsForTesting(new SteppedCalls(stop));
  if ((stop_mark = std::getenv("QUORIX_TEST_STOP_IN_READ")) != nullptr) {
    quorix::fs::SetSettledReadHookForTesting([](const std::string&) {
      static bool stopped = false;
      if (std::exchange(stopped, true)) return;
      ::close(::open(stop_mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
      ::raise(SIGSTOP);
    });
  }
  return quorix::entry::Run(argc, argv);
}
