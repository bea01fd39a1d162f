// quorix with a stop between the write and the rename of every file save when
// QUORIX_TEST_KILL_BEFORE_RENAME is set: the process then dies by SIGKILL, as a crash at
// that moment would end it. With QUORIX_TEST_SIGNAL_BEFORE_RENAME set to a signal's number
// it raises that signal there instead, as a user's Ctrl+C or a service manager's stop
// would come. The program itself must have no such hook.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "base/fs/file_io.h"
#include "main/entry.h"

namespace {
int raised = 0;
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
  }
  return quorix::entry::Run(argc, argv);
}
