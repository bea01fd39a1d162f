// Test helpers: the context a test's root is made with, as the program's root is made with
// one (main/root_command.h), so that what a run reads of it has its answer.
//
//   Command root("quorix");
//   root.SetContext(WithGlobals(testing_tree::RootContext(), &globals));
#ifndef QUORIX_CLI_CORE_TESTING_ROOT_CONTEXT_H_
#define QUORIX_CLI_CORE_TESTING_ROOT_CONTEXT_H_

#include <memory>

#include "cli/core/command.h"
#include "cli/core/context.h"
#include "cli/core/run_environment.h"
#include "cli/core/run_record.h"
#include "cli/core/testing/test_run_record.h"

namespace quorix::cli::testing_tree {

/// `ctx` with what every root is made with (main/root_command.h makes the program's): the
/// run's environment, here the empty one (a test that needs variables puts its own in front,
/// WithEnvironment), and the run's record, here at its defaults (progress shown, no debug
/// lines, a logger that discards, nothing styled, the process's standard streams). A context
/// without them has no answer for the run's readers and writers, which stop the program.
inline Context RootContext(const Context& ctx = {}) {
  return WithRunRecord(WithEnvironment(ctx, Environment()),
                       std::make_shared<const RunRecord>(TestRunRecord()));
}

/// Gives `root` that context, kept in front of what it was made with.
inline Command& MadeAsRoot(Command& root) {
  root.SetContext(RootContext(root.TreeContext()));
  return root;
}

/// Defines on `root` the help flag every root of the program has (main/root_command.cc
/// binds it among the global flags): "-h, --help", a persistent boolean, bound to `*bound`.
/// A tree without it has no help flag.
inline Command& WithHelpFlag(Command& root, bool* bound) {
  root.PersistentFlags().BoolVar(bound, {"help", 'h'}, false, "Show this message.");
  return root;
}

}  // namespace quorix::cli::testing_tree

#endif  // QUORIX_CLI_CORE_TESTING_ROOT_CONTEXT_H_
