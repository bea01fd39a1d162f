// Whether output is coloured: the one decision every output path takes (console lines,
// warnings and errors, help on a terminal and through the pager, the interactive views,
// the AI commands' views and Markdown).
//
// NO_COLOR turns colour off first. Output that follows the colour switch (--color) then
// takes the switch, whose default (ColorSwitchDefault) already holds TERM and the
// terminal; output that decides alone is coloured when TERM is not "dumb" and it goes to a
// terminal. Two facilities read NO_COLOR differently, and keep it: the interactive views
// take it as set when it is set at all, every other path only when it is non-empty.
//
//   const bool styled = term::ColorOn(io.env, {.terminal = term::IsTerminalStream(out)});
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_COLOR_CHOICE_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_COLOR_CHOICE_H_

#include "base/environment.h"

namespace quorix::cli::term {

/// When NO_COLOR turns colour off.
enum class NoColorTest {
  /// Set to a non-empty text: console lines, help, the AI views.
  kNonEmpty,
  /// Set at all, the empty text too: the interactive views (progress, pickers).
  kSet,
};

/// The colour switch as output sees it: followed (on or off), or not followed at all.
enum class Switch { kNotFollowed, kOn, kOff };
/// The switch `on` for output that follows it.
constexpr Switch Follow(bool on) { return on ? Switch::kOn : Switch::kOff; }

struct ColorQuestion {
  /// Whether the output goes to a terminal (read where no switch is followed).
  bool terminal = false;
  /// The colour switch, for output that follows it.
  Switch color_switch = Switch::kNotFollowed;
  NoColorTest no_color = NoColorTest::kNonEmpty;
};

/// Whether the output `question` describes is coloured in `env`; see the file comment.
bool ColorOn(const Environment& env, const ColorQuestion& question);

/// The colour switch's value when the command line does not give it: TERM is not "dumb"
/// and `terminal` (the error stream's) holds.
bool ColorSwitchDefault(const Environment& env, bool terminal);

}  // namespace quorix::cli::term

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_COLOR_CHOICE_H_
