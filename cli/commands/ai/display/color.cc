#include "cli/commands/ai/display/color.h"

#include "base/environment.h"
#include "cli/terminal/console.h"
#include "cli/terminal/interactive/term/color_choice.h"

namespace quorix::cli::ai {

bool ColorsOn() {
  return term::ColorOn(ProcessEnvironment(), {.color_switch = term::Follow(!io::NoColor())});
}

void SetColorSwitch(bool on) { io::SetNoColor(!on); }

std::string Colorize(std::string_view text, Color color) {
  if (!ColorsOn()) return std::string(text);
  std::string out = "\x1b[" + std::to_string(static_cast<int>(color)) + "m";
  out += text;
  out += "\x1b[0m";
  return out;
}

}  // namespace quorix::cli::ai
