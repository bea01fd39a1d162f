// The options of Wait: where the progress display goes, colour, the mode, and the bounds
// of the wait.
//
//   Wait(ctx, op, {WithWriter(cmd.OutOrStdout()), WithColoring(color_flag),
//                  WithStyling(io::StylingOf(cmd))});
//
// Options apply in the order given (a later one overrides an earlier one; a null one is
// skipped); afterwards the run's --no-progress (its record, which the wait's call context
// carries) turns the interactive mode off whatever the options said.
#ifndef QUORIX_CLI_OPERATIONWAIT_OPTIONS_H_
#define QUORIX_CLI_OPERATIONWAIT_OPTIONS_H_

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "base/log.h"
#include "cli/core/run_record.h"
#include "cli/core/styling.h"
#include "cli/operationwait/bounds.h"
#include "cli/operationwait/render.h"
#include "cli/terminal/interactive/term/clock.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::operationwait {

/// The resolved options.
struct Options {
  /// Where the display goes; null means standard output.
  std::ostream* writer = nullptr;
  /// Draw the progress display (else wait silently).
  bool interactive = false;
  /// Style the display.
  bool color = false;
  /// The run's styling answers views on standard output (term::Text::kViews); the display
  /// is styled only when this and `color` hold (DisplayStyled).
  bool views_styled = false;
  /// The logger of the wait (and of the feedback suggestion); one that discards everything.
  log::Logger logger;
  /// The look of the display.
  RenderConstants constants = DefaultRenderConstants();
  /// The clock of the display's times.
  const term::Clock* clock = &term::SystemClock();
  /// Where keys come from (standard input).
  std::istream* keyboard = nullptr;
  /// How long the wait may take; the flags' defaults unless an option changes them (the
  /// callers give their run's with WithBounds).
  Bounds bounds;
};

/// Whether the display is styled: colour on, and the run's styling answers views.
bool DisplayStyled(const Options& options);

/// A change to the options.
using Option = std::function<void(Options&)>;

/// The display goes to `writer`.
Option WithWriter(std::ostream& writer);
/// Colour on or off.
Option WithColoring(bool on);
/// The run's styling (io::StylingOf of the waiting command), for its answer on views.
Option WithStyling(const term::Styling& styling);
/// The interactive display on or off (still off under --no-progress).
Option WithInteractivity(bool on);

/// Retries and the resume hint are told on `notices` (the command's error stream).
Option WithNotices(std::ostream& notices);
/// The command that resumes the wait, for the hint when the wait stops at a bound.
Option WithResumeCommand(std::string command);
/// All the bounds at once.
Option WithBounds(Bounds bounds);

/// Keys from `keyboard` and times from `clock` (for tests).
Option WithKeyboard(std::istream& keyboard);
Option WithClock(const term::Clock& clock);

/// The defaults (writer standard output; interactive when standard output is a terminal, as
/// the run's styling answers, and
/// --no-progress is not set; colour when standard output is a terminal, views unstyled
/// until a styling is handed; Bounds()), then
/// `options` in order, then the --no-progress rule of `run`.
Options ResolveOptions(const RunRecord& run, const std::vector<Option>& options);

/// What runs before a wait that will take time (the feedback suggestion): it may write to
/// the display's writer before anything else is drawn.
using BeforeWaitHook = std::function<void(const vosdk::conn::CallContext& ctx,
                                          const log::Logger& logger, std::ostream& writer)>;

/// Sets the hook for the rest of the process (null removes it).
void SetBeforeWaitHook(BeforeWaitHook hook);
/// The hook, or null.
BeforeWaitHook GetBeforeWaitHook();

}  // namespace quorix::cli::operationwait

#endif  // QUORIX_CLI_OPERATIONWAIT_OPTIONS_H_
