// The environment of a run, handed down in the command context the way the global flags
// are.
//
// The entry reads the process's environment once and puts it into the root's context
// (main/root_command.h); every command below the root finds it there, so what a run builds
// (its RunIO through CommandIO, its Deps, its help) reads the variables it was handed:
//
//   const Environment& env = EnvironmentOf(cmd.GetContext());
//   if (env.NonEmpty("QUORIX_OLD_HELP")) ...
//
// A run handed the empty environment reads no variable. Asked of a context that carries
// none, a fault of the program (every root is made with one), EnvironmentOf stops it with a
// message. A test's root gets the empty one through its fixture (testing_tree::RootContext)
// and a context of its own variables with WithEnvironment(ctx, Environment::Of({...})).
#ifndef QUORIX_CLI_CORE_RUN_ENVIRONMENT_H_
#define QUORIX_CLI_CORE_RUN_ENVIRONMENT_H_

#include "base/environment.h"
#include "cli/core/context.h"

namespace quorix::cli {

/// `ctx` carrying `env`, the variables the run was started with.
Context WithEnvironment(const Context& ctx, Environment env);

/// The environment `ctx` carries; it stops the program when `ctx` carries none.
const Environment& EnvironmentOf(const Context& ctx);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_RUN_ENVIRONMENT_H_
