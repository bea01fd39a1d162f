// Which of the process's standard streams are terminals, asked once for a run and handed
// down in the command context the way the environment is.
//
// The entry asks before anything is printed (main/main.cc), puts the answers under
// standard output's buffer (line by line on a terminal) and into the root's context; the
// run's styling, the --color default and the output format take them from there instead
// of asking the descriptors again:
//
//   const StandardTerminals terminals = AskStandardTerminals();
//   root->SetContext(WithStandardTerminals(root->TreeContext(), terminals));  // as it is made
//
// A context that carries none (a test's root) leaves each writer to ask its own stream.
#ifndef QUORIX_CLI_CORE_RUN_TERMINALS_H_
#define QUORIX_CLI_CORE_RUN_TERMINALS_H_

#include "cli/core/context.h"

namespace quorix::cli {

struct StandardTerminals {
  bool out = false;  // descriptor 1
  bool err = false;  // descriptor 2
};

/// Whether descriptor `fd` is a terminal (isatty).
bool DescriptorIsTerminal(int fd);

/// Asks `is_terminal` once of standard output and once of standard error.
StandardTerminals AskStandardTerminals(bool (*is_terminal)(int fd) = &DescriptorIsTerminal);

/// `ctx` carrying `terminals`, the run's answers.
Context WithStandardTerminals(const Context& ctx, StandardTerminals terminals);

/// The answers `ctx` carries, or null.
const StandardTerminals* StandardTerminalsOf(const Context& ctx);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_RUN_TERMINALS_H_
