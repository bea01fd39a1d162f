// RunIO: what a command's run talks to besides the platform: its three streams, its
// environment, the clock, whether a person sits at the terminal, and the prompter.
//
// A hand-written command's Run(options, deps) takes it inside its deps; the command
// function fills it from the command with CommandIO (command_io.h), which gives the process's
// own: the command's streams (the standard ones unless the tree set others), the
// environment its context carries (the one the entry read, run_environment.h), the system
// clock, the terminal check and the terminal prompter. A test builds one of string streams,
// an Environment::Of its variables, a fixed clock and a fake prompter; one that sets no
// environment reads no variable.
#ifndef QUORIX_CLI_CORE_RUN_IO_H_
#define QUORIX_CLI_CORE_RUN_IO_H_

#include <functional>
#include <iosfwd>
#include <memory>

#include "base/environment.h"
#include "base/text.h"
#include "cli/core/prompter.h"

namespace quorix::cli {

struct RunIO {
  std::istream* in = nullptr;
  std::ostream* out = nullptr;
  std::ostream* err = nullptr;
  /// The current time.
  std::function<Timestamp()> now;
  /// Whether the session is a person's: standard input and output terminals, no CI.
  std::function<bool()> interactive;
  std::shared_ptr<Prompter> prompter;
  /// The variables the run was started with: the run reads its environment here. None
  /// unless given: nothing falls back to the process's.
  Environment env;
};

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_RUN_IO_H_
