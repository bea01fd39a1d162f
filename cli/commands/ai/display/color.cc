#include "cli/commands/ai/display/color.h"

#include "cli/terminal/interactive/term/run_colors.h"

namespace quorix::cli::ai {

bool ColorsOn() { return term::RunColors().output; }

void SetColorSwitch(bool on) {
  term::Colors colors = term::RunColors();
  // A non-empty NO_COLOR keeps the views plain whatever the switch says.
  colors.output = on && !colors.no_color;
  term::SetRunColors(colors);
}

std::string Colorize(std::string_view text, Color color) {
  if (!ColorsOn()) return std::string(text);
  std::string out = "\x1b[" + std::to_string(static_cast<int>(color)) + "m";
  out += text;
  out += "\x1b[0m";
  return out;
}

}  // namespace quorix::cli::ai
