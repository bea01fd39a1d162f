// The process's own RunIO, as the program gives it to hand-written commands:
//
//   cmd->SetRun([f](CommandRun& c, Args) {
//     return RunThing(f->options, {.client = ..., .io = CommandIO(c)});
//   });
//
// Tests do not use these: they build a RunIO of string streams, a fixed clock and a fake
// prompter and call Run directly; see "Hand-written commands" in docs/architecture.md.
#ifndef QUORIX_CLI_APP_DEPS_COMMAND_IO_H_
#define QUORIX_CLI_APP_DEPS_COMMAND_IO_H_

#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/run_io.h"
#include "cli/core/run_record.h"

namespace quorix::cli {

/// The run's streams, `env`, the system clock, the check of a person at the terminal
/// (standard input and output terminals, no CI in `env`) and the terminal prompter on the
/// run's input and output in its styling: for the writers a call reaches with no command
/// (the hooks of a wait, the self-update).
RunIO ProcessIO(const RunRecord& run, const Environment& env);

/// ProcessIO with the command's streams (the standard ones unless the tree set others) and
/// the environment its context carries (run_environment.h); the prompter asks on the
/// command's input and output.
RunIO CommandIO(const CommandRun& run);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_APP_DEPS_COMMAND_IO_H_
