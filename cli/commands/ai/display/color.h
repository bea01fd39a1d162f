// Colours of the AI commands' readable views: ANSI colour codes behind the run's colour for
// its output (term/run_colors.h): on unless NO_COLOR is non-empty, TERM is "dumb" or
// standard output is no terminal; the list commands set it from --color. A non-empty
// NO_COLOR keeps colours off whatever the switch says.
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_COLOR_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_COLOR_H_

#include <string>
#include <string_view>

namespace quorix::cli::ai {

/// ANSI foreground colours the views use.
enum class Color { kRed = 31, kGreen = 32, kYellow = 33, kBrightBlack = 90 };

/// Whether coloured texts are written now: the switch is on and NO_COLOR unset or empty.
bool ColorsOn();

/// Turns the run's colour for its output on or off (off whatever `on` says under NO_COLOR).
void SetColorSwitch(bool on);

/// `text` as ESC "[" code "m", the text and ESC "[0m" while colours are on, else as it is.
std::string Colorize(std::string_view text, Color color);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_COLOR_H_
