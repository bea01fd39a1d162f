// The update offer after a run whose calls got a server's demand for a newer client
// version: on a terminal, ask "Would you like to update now?" (default yes, 20 s) and
// run the self-update on yes.
//
// The offer never decides how the run ends: the entry goes on to report the command's
// error (if any) and to exit with its code, whether the update was declined, failed or
// succeeded, so an update never hides a failed command.
#ifndef QUORIX_CLI_APP_SELFUPDATE_OFFER_H_
#define QUORIX_CLI_APP_SELFUPDATE_OFFER_H_

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>

#include "base/log.h"
#include "base/result.h"
#include "cli/core/context.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::selfupdate {

enum class OfferOutcome {
  kNotAsked,      ///< no demand, or standard input is no terminal
  kDeclined,      ///< answered no, or the question failed (its message printed)
  kUpdated,       ///< the update's message printed
  kUpdateFailed,  ///< the update's error printed as a warning
};

/// Runs one update: the run context, a logger, the output and error writers.
using UpdateFunc = std::function<Result<std::string>(const vosdk::conn::CallContext& ctx,
                                                     const log::Logger& logger, std::ostream& out,
                                                     std::ostream& err_out)>;

struct OfferOptions {
  /// Whether standard input and standard output are terminals.
  std::function<bool()> input_terminal;
  std::function<bool()> output_terminal;
  std::chrono::nanoseconds timeout = std::chrono::seconds(20);
  /// The update; by default Update of the running executable with `force` on.
  UpdateFunc update;
};

/// Makes the offer for the run that ended in `run_ended` (its context as it ended: its
/// record's streams, styling and logger, its environment), whose calls went out in `run_ctx`,
/// when `demanded` (the warning printer printed an error-level warning). See the file comment.
OfferOutcome OfferUpdate(const Context& run_ended, bool demanded,
                         const vosdk::conn::CallContext& run_ctx, OfferOptions options = {});

}  // namespace quorix::cli::selfupdate

#endif  // QUORIX_CLI_APP_SELFUPDATE_OFFER_H_
