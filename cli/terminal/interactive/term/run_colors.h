// RunColors: the run's colour, decided once from its environment, its standard output and
// its colour switch (--color), and held for everything that writes.
//
// The entry decides it once, when the run's flags are parsed (DecideRunSwitches,
// main/root_command.cc); the writers read the answer that fits them and decide nothing
// themselves:
//
//   out << (term::RunColors().lines ? term::Styled(text, {term::kYellow}) : text);
//
// The answers follow the one decision of color_choice.h (ColorOn). Until the entry
// decides, every answer is "no colour". A test sets the record it needs (SetRunColors) or
// decides one from an environment of its own (DecideColors).
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_RUN_COLORS_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_RUN_COLORS_H_

#include "base/environment.h"

namespace quorix::cli::term {

struct Colors {
  /// --color, as the command line gave it or its default: questions in bold, previews.
  bool color_switch = false;
  /// NO_COLOR is set to a non-empty text.
  bool no_color = false;
  /// Lines that follow the switch: console warnings and errors, the interactive lines, the
  /// feedback line (the switch, and no NO_COLOR).
  bool lines = false;
  /// Output that decides by its stream: the AI views, the log lines, the assistant's
  /// answers (no NO_COLOR, TERM not "dumb", standard output a terminal).
  bool output = false;
  /// The interactive views' own test (progress): NO_COLOR not set at all, TERM not
  /// "dumb", standard output a terminal.
  bool views = false;

  bool operator==(const Colors&) const = default;
};

/// The colours of a run in `env` whose colour switch is `color_switch` and whose standard
/// output is a terminal when `stdout_terminal`.
Colors DecideColors(const Environment& env, bool color_switch, bool stdout_terminal);

/// The run's colours, as last set; all off before.
Colors RunColors();
/// Sets the run's colours; the entry calls it with DecideColors' answer.
void SetRunColors(const Colors& colors);

}  // namespace quorix::cli::term

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_RUN_COLORS_H_
