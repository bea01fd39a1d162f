// StartSpinner: a small progress spinner for work that prints nothing while it runs.
//
// Six frames, three characters wide (".  ", ".. ", "...", " ..", "  .", "   "), each
// shown for 300 ms and then the next, repeated, followed by an optional suffix. The spinner
// draws only when standard output is a terminal (the run's answer, its record's styling), on
// standard output unless an option names another writer, and hides the cursor while it runs unless
// an option says otherwise (restored on every way out, signals included). Under the run's
// --no-progress (its record, run_record.h) nothing is drawn at all. Its frames are the status line
// (status_line.h), so a warning printed meanwhile starts on a clean line.
//
//   auto stop = StartSpinner(RunRecordOf(cmd.GetContext()),
//                            {WithSpinnerWriter(cmd.OutOrStdout()),
//                            WithSpinnerHiddenCursor(false)});
//   ... fetch every page ...
//   stop();   // erases the frame; later calls do nothing
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_SPINNER_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_SPINNER_H_

#include <chrono>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "cli/core/run_record.h"
#include "cli/terminal/interactive/term/style.h"

namespace quorix::cli::interactive {

/// What a spinner looks like and where it draws.
struct SpinnerSettings {
  std::vector<std::string> frames;
  std::chrono::milliseconds interval{300};
  std::ostream* writer = nullptr;  ///< null: standard output
  bool hide_cursor = true;
  term::DisplayText suffix;
  /// Draw even when standard output is no terminal (tests).
  bool force = false;
  /// Called on the spinner's thread after each frame is drawn, with how many have been
  /// drawn so far, so a test can wait for frames instead of sleeping for them.
  std::function<void(size_t drawn)> on_frame;
};

/// A change to the settings, applied in the order given.
using SpinnerOption = std::function<void(SpinnerSettings&)>;

/// Draws on `writer` instead of standard output.
SpinnerOption WithSpinnerWriter(std::ostream& writer);
/// Hides the cursor while spinning (the default) or leaves it.
SpinnerOption WithSpinnerHiddenCursor(bool hide);
/// Text shown after the frame.
SpinnerOption WithSpinnerSuffix(term::DisplayText suffix);

/// Starts a spinner for the run `run`; see the file comment. The returned function stops it
/// (erasing its frame and restoring the cursor) the first time it is called, from any
/// thread.
std::function<void()> StartSpinner(const RunRecord& run,
                                   const std::vector<SpinnerOption>& options = {});

/// The six frames, in order.
const std::vector<std::string>& SpinnerFrames();

}  // namespace quorix::cli::interactive

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_SPINNER_H_
