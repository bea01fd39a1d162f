#include "cli/operationwait/wait.h"

#include <ostream>

#include "cli/operationwait/model.h"
#include "cli/terminal/interactive/term/program.h"
#include "vosdk/operations/wait_options.h"

namespace quorix::cli::operationwait {
namespace {

Status WaitInteractive(const vosdk::conn::CallContext& ctx,
                       const std::shared_ptr<vosdk::operations::Operation>& op,
                       const Options& options, const vosdk::conn::CallOptions& poll_options) {
  std::ostream& out = *options.writer;
  WaitModel model(ctx, op, DisplayStyled(options), options.constants, *options.clock);
  // The display polls by itself, by the same retry rule as the operation's own wait.
  model.SetPollRetry(vosdk::operations::WaitRetryOf(poll_options));
  if (op->Done()) {
    // No terminal size is known yet: the single outcome line for 80 columns.
    model.Finish();
    out << model.View();
    out.flush();
    if (model.done_err()) return Fail(*model.done_err());
    return Ok();
  }
  if (Status loop = term::RunProgram(model, {.input = options.keyboard, .output = &out}); !loop) {
    return loop;
  }
  if (model.err()) return Fail(*model.err());
  if (model.done_err()) return Fail(*model.done_err());
  return Ok();
}

}  // namespace

Status Wait(const vosdk::conn::CallContext& ctx, std::shared_ptr<vosdk::operations::Operation> op,
            const std::vector<Option>& options) {
  if (op == nullptr) return Fail("operation is nil");
  const Options resolved = ResolveOptions(RunRecordOf(ctx), options);
  if (!op->Done()) {
    if (const BeforeWaitHook hook = GetBeforeWaitHook())
      hook(ctx, resolved.logger, *resolved.writer);
  }
  return WaitWithin(
      ctx, resolved.bounds, op->ID(),
      [&](const vosdk::conn::CallContext& bounded, const vosdk::conn::CallOptions& poll_options) {
        if (resolved.interactive) return WaitInteractive(bounded, op, resolved, poll_options);
        return op->Wait(bounded, poll_options);
      });
}

}  // namespace quorix::cli::operationwait
