#include "cli/app/selfupdate/offer.h"

#include <iostream>
#include <ostream>

#include "base/null_stream.h"
#include "cli/app/selfupdate/update.h"
#include "cli/core/executable_path.h"
#include "cli/core/run_environment.h"
#include "cli/core/run_record.h"
#include "cli/terminal/console.h"
#include "cli/terminal/interactive/command_styling.h"
#include "cli/terminal/interactive/confirm.h"

namespace quorix::cli::selfupdate {
OfferOutcome OfferUpdate(Command* cmd, bool demanded, const vosdk::conn::CallContext& run_ctx,
                         OfferOptions options) {
  if (!demanded) return OfferOutcome::kNotAsked;
  if (!options.input_terminal) options.input_terminal = io::IsInputTerminal;
  // Standard output's the run's answer, asked once by the entry; the question reads its
  // answer from standard input, which it asks itself.
  if (!options.output_terminal) {
    options.output_terminal = [terminal = RunRecordOf(run_ctx).styling.stdout_terminal] {
      return terminal;
    };
  }
  if (!options.update) {
    UpdateEnv env;
    if (cmd != nullptr) env.check.vars = EnvironmentOf(cmd->TreeContext());
    options.update = [env](const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                           std::ostream& out, std::ostream& err_out) {
      return Update(ctx, logger, out, err_out, ExecutablePath(), /*force=*/true, env);
    };
  }
  if (!options.input_terminal()) return OfferOutcome::kNotAsked;

  // Without a command, the question still needs one for its streams and context.
  Command fallback("quorix");
  Command& asker = cmd != nullptr ? *cmd : fallback;
  // The fallback's context carries no run: the run's record the call carries answers for it.
  const RunRecord& run = RunRecordOf(run_ctx);
  const term::Styling styling = cmd != nullptr ? io::StylingOf(*cmd) : run.styling;
  NullStream discard;
  std::ostream* out = &discard;
  if (options.output_terminal()) out = &asker.OutOrStdout();

  io::Println(asker, "");
  Result<bool> answer = interactive::ConfirmWithTimeout(
      asker, styling, "Would you like to update now?", true, options.timeout);
  if (!answer) {
    io::Println(asker, answer.error().Message());
    return OfferOutcome::kDeclined;
  }
  if (!*answer) return OfferOutcome::kDeclined;

  Result<std::string> updated =
      options.update(run_ctx, run.logger.Get(), *out, asker.ErrOrStderr());
  if (!updated) {
    io::PrintWarn(asker.ErrOrStderr(), styling, updated.error().Message());
    return OfferOutcome::kUpdateFailed;
  }
  io::Println(asker, *updated);
  return OfferOutcome::kUpdated;
}

}  // namespace quorix::cli::selfupdate
