#include "cli/commands/ai/display/color.h"

#include <cstdlib>

#include "cli/terminal/console.h"

namespace quorix::cli::ai {

bool ColorsOn() {
  const char* no_color = std::getenv("NO_COLOR");
  return (no_color == nullptr || *no_color == '\0') && !io::NoColor();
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
