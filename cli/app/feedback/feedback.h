// The feedback suggestion: users who run API commands regularly are asked, at most once
// every six days, to share feedback.
//
// `.feedback_suggestion.yaml` in ~/.quorix records when the counted commands of the last
// 24 hours ran, when the suggestion was last shown and whether the user switched it off:
//
//   last_printed_at: 2026-10-22T10:23:45.123+02:00
//   accepted_command_at:
//       - 2026-10-28T09:00:00.5+02:00
//
// The default pre-run of an API command calls PrepareContext, which counts the command
// and, for the third counted command within 24 hours, puts a run marker into the run's
// call context. The marker lets the suggestion appear once in that run: before an
// operation wait or after the successful run (MaybePrint), or before a self-update
// download (MaybePrintUntracked). Only interactive sessions count: standard input and
// output terminals, no CI (RunIO::interactive), no --no-progress. Times come from
// RunIO::now and the suggestion goes to RunIO::err; the program passes the process's own
// (CommandIO, ProcessIO), tests a fixed clock and a string stream. --no-progress and the
// styling are the run's record (cli/core/run_record.h) the context carries.
#ifndef QUORIX_CLI_APP_FEEDBACK_FEEDBACK_H_
#define QUORIX_CLI_APP_FEEDBACK_FEEDBACK_H_

#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "base/result.h"
#include "base/text.h"
#include "cli/core/context.h"
#include "cli/core/run_io.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::feedback {

inline constexpr std::string_view kStateFileName = ".feedback_suggestion.yaml";
/// Six days pass between two suggestions; a counted command stays in the window a day.
inline constexpr std::chrono::seconds kPrintInterval{518400};
inline constexpr std::chrono::hours kCountingWindow{24};

/// The feedback form's address (a build setting, QUORIX_FEEDBACK_FORM_URL).
std::string_view FeedbackFormURL();

/// The state file's record.
struct State {
  bool Disabled = false;
  std::optional<Timestamp> LastPrintedAt;
  std::vector<Timestamp> AcceptedCommandAt;

  bool operator==(const State&) const = default;
};

/// Reads the state; a missing or blank file is the empty state. A decoding error comes
/// back together with the empty state (`*state` is left empty).
Status ReadState(State* state);
/// Writes the whole state (the directory 0755, a new file 0644), atomically.
Status WriteState(const State& state);

/// Counts this command; see the file comment. Returns `ctx` with the marker when due.
Context PrepareContext(const Context& ctx, const log::Logger& logger, const RunIO& io);

/// Prints the suggestion to `io.err` when `ctx` holds a run marker that has not printed
/// yet and printing is allowed; then records the time.
void MaybePrint(const vosdk::conn::CallContext& ctx, const log::Logger& logger, const RunIO& io);
void MaybePrint(const Context& ctx, const log::Logger& logger, const RunIO& io);

/// Prints the suggestion when printing is allowed, marker or not, and records nothing.
void MaybePrintUntracked(const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                         const RunIO& io);

/// Records that the suggestion was shown at `now` (and empties the counted commands).
Status MarkPrinted(Timestamp now);
/// Switches the suggestion off for good.
Status Disable();

/// The flags of the `feedback` command.
struct FeedbackOptions {
  bool no_browser = false;
};

/// The `feedback` command: records the time, prints the form's address on `io.out` and,
/// unless `no_browser`, opens it in the browser.
Status RunFeedbackCommand(const FeedbackOptions& options, const vosdk::conn::CallContext& ctx,
                          const log::Logger& logger, const RunIO& io);

/// Whether ctx holds a run marker (tests).
bool HasRunMarker(const vosdk::conn::CallContext& ctx);

}  // namespace quorix::cli::feedback

#endif  // QUORIX_CLI_APP_FEEDBACK_FEEDBACK_H_
