// Colours of the AI commands' readable views: ANSI colour codes where the run's styling
// colours output on standard output (term::Text::kOutput: on unless NO_COLOR is non-empty,
// TERM is "dumb" or standard output is no terminal); the command asks its run's styling
// (Deps::styling) and hands the answer over. The list commands colour their states by
// --color instead, and hand that answer over the same way.
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_COLOR_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_COLOR_H_

#include <string>
#include <string_view>

#include "cli/terminal/interactive/term/style.h"
#include "cli/terminal/interactive/term/styling.h"

namespace quorix::cli::ai {

/// ANSI foreground colours the views use: the terminal's own codes.
enum class Color {
  kRed = term::kRed,
  kGreen = term::kGreen,
  kYellow = term::kYellow,
  kBrightBlack = term::kBrightBlack,
};

/// Whether the views' texts are coloured in a run of `styling`: its answer for output on
/// standard output.
bool ColorsOn(const term::Styling& styling);

/// `text` in `color` when `on`, else as it is (term::StyledIf).
std::string Colorize(std::string_view text, Color color, bool on);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_COLOR_H_
