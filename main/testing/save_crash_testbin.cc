// quorix with a stop between the write and the rename of every file save when
// QUORIX_TEST_KILL_BEFORE_RENAME is set: the process then dies by SIGKILL, as a crash at
// that moment would end it. The program itself must have no such hook.
#include <signal.h>
#include <unistd.h>

#include <cstdlib>

#include "base/fs/file_io.h"
#include "main/entry.h"

int main(int argc, char** argv) {
  if (std::getenv("QUORIX_TEST_KILL_BEFORE_RENAME") != nullptr) {
    quorix::fs::SetBeforeRenameHookForTesting(
        [](const std::string&, const std::string&) { ::kill(::getpid(), SIGKILL); });
  }
  return quorix::entry::Run(argc, argv);
}
