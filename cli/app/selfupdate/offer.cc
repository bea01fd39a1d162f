#include "cli/app/selfupdate/offer.h"

#include <iostream>
#include <ostream>

#include "base/null_stream.h"
#include "cli/app/selfupdate/update.h"
#include "cli/core/executable_path.h"
#include "cli/core/run_environment.h"
#include "cli/core/run_record.h"
#include "cli/terminal/console.h"
#include "cli/terminal/interactive/confirm.h"

namespace quorix::cli::selfupdate {
OfferOutcome OfferUpdate(const Context& run_ended, bool demanded,
                         const vosdk::conn::CallContext& run_ctx, OfferOptions options) {
  if (!demanded) return OfferOutcome::kNotAsked;
  // The run's record: its streams, its styling and its logger.
  const RunRecord& run = RunRecordOf(run_ended);
  if (!options.input_terminal) options.input_terminal = io::IsInputTerminal;
  // Standard output's the run's answer, asked once by the entry; the question reads its
  // answer from standard input, which it asks itself.
  if (!options.output_terminal) {
    options.output_terminal = [terminal = run.styling.stdout_terminal] { return terminal; };
  }
  if (!options.update) {
    UpdateEnv env;
    env.check.vars = EnvironmentOf(run_ended);
    options.update = [env](const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                           std::ostream& out, std::ostream& err_out) {
      return Update(ctx, logger, out, err_out, ExecutablePath(), /*force=*/true, env);
    };
  }
  if (!options.input_terminal()) return OfferOutcome::kNotAsked;

  const term::Styling& styling = run.styling;
  NullStream discard;
  std::ostream* out = &discard;
  if (options.output_terminal()) out = &run.Out();

  (void)io::WriterPrintln(run.Out(), "");
  Result<bool> answer =
      interactive::ConfirmWithTimeout(run_ended, run.In(), run.Out(), styling,
                                      "Would you like to update now?", true, options.timeout);
  if (!answer) {
    (void)io::WriterPrintln(run.Out(), answer.error().Message());
    return OfferOutcome::kDeclined;
  }
  if (!*answer) return OfferOutcome::kDeclined;

  Result<std::string> updated = options.update(run_ctx, run.logger.Get(), *out, run.Err());
  if (!updated) {
    io::PrintWarn(run.Err(), styling, updated.error().Message());
    return OfferOutcome::kUpdateFailed;
  }
  (void)io::WriterPrintln(run.Out(), *updated);
  return OfferOutcome::kUpdated;
}

}  // namespace quorix::cli::selfupdate
