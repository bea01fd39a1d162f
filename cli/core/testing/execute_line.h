// The line a test's tree is given (Command::SetArgs) run in one call, where the program
// walks it first (ResolveRun) and then runs it (ExecuteLine), as the entry does.
//
//   root.SetArgs({"get", "d1"});
//   ExecuteResult r = ExecuteC(root);   // the command that ran, and its status
#ifndef QUORIX_CLI_CORE_TESTING_EXECUTE_LINE_H_
#define QUORIX_CLI_CORE_TESTING_EXECUTE_LINE_H_

#include <utility>

#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/context.h"
#include "cli/core/execute.h"

namespace quorix::cli {

/// ExecuteLine(cmd, ResolveRun(cmd)).
inline ExecuteResult ExecuteC(Command& cmd) { return ExecuteLine(cmd, ResolveRun(cmd)); }
inline Status Execute(Command& cmd) { return ExecuteC(cmd).status; }

/// The same with `ctx` in place of the root's context.
inline ExecuteResult ExecuteContextC(Command& cmd, const Context& ctx) {
  return ExecuteLine(cmd, ResolveRun(cmd), ctx);
}
inline Status ExecuteContext(Command& cmd, const Context& ctx) {
  return ExecuteContextC(cmd, ctx).status;
}

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_TESTING_EXECUTE_LINE_H_
