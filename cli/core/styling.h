// Styling: whether a stream of a run is styled, for a kind of text; the one answer every
// writer takes (console lines, prompts, the interactive views, help, the AI views, the log
// lines, the assistant's answers).
//
// A run's Styling holds what the answer is made of: the colour switch (--color, as the
// command line gave it or its default), NO_COLOR and TERM of the run's environment, and
// which of the run's standard streams is a terminal. Each kind of text has its rule:
//
//   kLines     the switch, unless NO_COLOR is non-empty (warnings, errors, prompt lines,
//              the update diff)
//   kEmphasis  the switch alone (bold questions, previews; pickers on a terminal)
//   kOutput    NO_COLOR not non-empty, TERM not "dumb", the stream a terminal (help, the
//              AI views, the log lines, the assistant's answers)
//   kViews     NO_COLOR not set at all (even empty), TERM not "dumb", the stream a
//              terminal (the progress view)
//
// The switch's default is the error stream's answer (SwitchDefault): the lines it colours
// go there; the kinds that look at their stream look at the one they write to.
//
// A run reads NO_COLOR and TERM once, where its record is made (cli/core/run_record.h);
// every writer of the run is handed that answer, a command's through its context:
//
//   const term::Styling& styling = io::StylingOf(cmd);  // RunRecordOf(ctx).styling
//   const bool on = styling.On(term::Text::kOutput, term::Stream::kStdout);
//   out << term::Paint(on, text, {term::kBold});  // cli/terminal/interactive/term/style.h
#ifndef QUORIX_CLI_CORE_STYLING_H_
#define QUORIX_CLI_CORE_STYLING_H_

#include "base/environment.h"

namespace quorix::cli::term {

/// The kinds of text, each with its rule (see the file comment).
enum class Text { kLines, kEmphasis, kOutput, kViews };

/// The stream a text goes to: the run's standard output or error, or one known to be a
/// terminal (the pager's).
enum class Stream { kStdout, kStderr, kTerminal };

struct Styling {
  /// --color, as the command line gave it or its default.
  bool color_switch = false;
  /// NO_COLOR is set to a non-empty text.
  bool no_color = false;
  /// NO_COLOR is set at all, the empty text too.
  bool no_color_set = false;
  /// TERM is "dumb".
  bool dumb_terminal = false;
  bool stdout_terminal = false;
  bool stderr_terminal = false;

  /// The styling of a run in `env` whose colour switch is `color_switch` and whose
  /// standard streams are terminals as given. It reads NO_COLOR and TERM of `env`: a run
  /// asks it once, as its record is made.
  static Styling Of(const Environment& env, bool color_switch, bool stdout_terminal,
                    bool stderr_terminal);

  /// The colour switch's value when the command line does not give it: TERM is not
  /// "dumb" and the error stream is a terminal.
  bool SwitchDefault() const { return stderr_terminal && !dumb_terminal; }

  /// Whether `text` written to `stream` is styled; see the file comment.
  bool On(Text text, Stream stream) const;

  bool operator==(const Styling&) const = default;
};

}  // namespace quorix::cli::term

#endif  // QUORIX_CLI_CORE_STYLING_H_
