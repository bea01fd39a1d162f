// Wait: blocks a command until a long-running operation has finished.
//
// Two modes. Interactive (standard output a terminal, no --no-progress): the progress
// display of WaitModel is drawn below the command line and redrawn in place while the
// operation is polled about once a second; it stays on the terminal when the wait ends.
// The terminal is in raw mode meanwhile, so Ctrl+C arrives as a key: the wait then returns
// "cancelled by user" and the operation goes on; a retried poll is shown in the display.
// Simple: the operation's own waiting loop, printing nothing but the notices of retries.
// Both retry failed polls by the one rule of an operation wait
// (vosdk::operations::PollRetryState) and keep to the bounds of the options (bounds.h): the
// whole wait, and how long an unreachable service is retried.
//
//   if (Status s = operationwait::Wait(ctx, op, {operationwait::WithWriter(cmd.OutOrStdout()),
//                                                operationwait::WithColoring(color)});
//       !s) {
//     return Fail(Error::Of(errors::ExtraCallError{}, s.error()));
//   }
#ifndef QUORIX_CLI_OPERATIONWAIT_WAIT_H_
#define QUORIX_CLI_OPERATIONWAIT_WAIT_H_

#include <memory>
#include <vector>

#include "base/result.h"
#include "cli/operationwait/options.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/operations/operation.h"

namespace quorix::cli::operationwait {

/// Waits for `op`; see the file comment. OK when it finished successfully; otherwise the
/// operation's failure ("operation failed [id=…, code=…]: …"), a poll error, "cancelled by
/// user", an error of the event loop, or (simple mode) the error of the context or a poll
/// as the operation's waiting loop reports it; a wait stopped by its bounds as WaitWithin
/// says. A null operation fails at once with
/// "operation is nil" and writes nothing.
Status Wait(const vosdk::conn::CallContext& ctx, std::shared_ptr<vosdk::operations::Operation> op,
            const std::vector<Option>& options = {});

}  // namespace quorix::cli::operationwait

#endif  // QUORIX_CLI_OPERATIONWAIT_WAIT_H_
