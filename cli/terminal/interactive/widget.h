// Widget: a prompt that reads the terminal key by key (a text line, a selection list), and
// RunWidget, which runs one over a command's input and output.
//
// A widget is a model: HandleKey changes it, View renders it. RunWidget puts the input into
// raw mode when it is a terminal (restored on every way out), draws the view in place after
// every key when the output is a terminal, and once the widget is done leaves its final
// line (or erases it). On an output that is not a terminal nothing is redrawn: only the
// final line, and any notice the widget gives after a key, are written. Input that is not
// a terminal is read as the same key stream (a line feed is Enter); its end ends the widget
// with the end-of-input error, so nothing waits for input that cannot come.
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_WIDGET_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_WIDGET_H_

#include <iosfwd>
#include <optional>
#include <string>

#include "base/result.h"
#include "cli/core/styling.h"
#include "cli/terminal/interactive/term/keys.h"
#include "cli/terminal/interactive/term/renderer.h"

namespace quorix::cli::interactive {

/// Where a widget stands after a key.
enum class WidgetState { kRunning, kDone, kInterrupted, kEnded };

/// See the file comment.
class Widget {
 public:
  virtual ~Widget() = default;
  /// Applies one key.
  virtual WidgetState HandleKey(const term::Key& key) = 0;
  /// What the widget shows while it runs; the cursor where typing goes, if shown.
  virtual term::Frame View(bool color) const = 0;
  /// The line left on the screen when done; nothing erases the widget.
  virtual std::optional<std::string> Final(bool color) const = 0;
  /// A line for an output that is not a terminal, given once after the last key (for
  /// example why Enter was refused).
  virtual std::optional<std::string> TakeNotice() { return std::nullopt; }
  /// Whether the terminal cursor shows while the widget runs.
  virtual bool ShowsCursor() const = 0;
  /// The terminal width, when known (0 otherwise), before the first View.
  virtual void SetWidth(int width) { (void)width; }
};

/// Runs `widget` over `in` and `out` for a run of `styling`; see the file comment. Errors:
/// the interrupt error ("^C"), the end-of-input error ("^D"), a failure to read the input or
/// set up the terminal.
Status RunWidget(Widget& widget, std::istream& in, std::ostream& out, const term::Styling& styling);

/// Whether widgets style their text in a run of `styling`: its answer for emphasis (the
/// colour switch), and `out` is a terminal.
bool WidgetColor(const term::Styling& styling, const std::ostream& out);

}  // namespace quorix::cli::interactive

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_WIDGET_H_
