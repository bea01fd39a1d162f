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
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>

#include "base/fs/content_lock.h"
#include "base/fs/file_io.h"
#include "main/entry.h"

namespace {
int raised = 0;
int pause_ms = 0;
const char* pause_mark = nullptr;
const char* stop_mark = nullptr;
}  // namespace

int main(int argc, char** argv) {
  if (std::getenv("QUORIX_TEST_KILL_BEFORE_RENAME") != nullptr) {
    quorix::fs::SetBeforeRenameHookForTesting(
        [](const std::string&, const std::string&) { ::kill(::getpid(), SIGKILL); });
  } else if (const char* signal = std::getenv("QUORIX_TEST_SIGNAL_BEFORE_RENAME")) {
    raised = std::atoi(signal);
    // To the writing thread itself, so that it goes no further.
    quorix::fs::SetBeforeRenameHookForTesting(
        [](const std::string&, const std::string&) { ::raise(raised); });
  } else if (const char* pause = std::getenv("QUORIX_TEST_PAUSE_BEFORE_RENAME")) {
    pause_ms = std::atoi(pause);
    pause_mark = std::getenv("QUORIX_TEST_PAUSE_MARK");
    quorix::fs::SetBeforeRenameHookForTesting([](const std::string&, const std::string&) {
      if (pause_mark != nullptr) ::close(::open(pause_mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
      ::usleep(static_cast<useconds_t>(pause_ms) * 1000);
    });
  }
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
