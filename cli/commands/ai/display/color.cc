#include "cli/commands/ai/display/color.h"

namespace quorix::cli::ai {

bool ColorsOn(const term::Styling& styling) {
  return styling.On(term::Text::kOutput, term::Stream::kStdout);
}

std::string Colorize(std::string_view text, Color color, bool on) {
  if (!on) return std::string(text);
  std::string out = "\x1b[" + std::to_string(static_cast<int>(color)) + "m";
  out += text;
  out += "\x1b[0m";
  return out;
}

}  // namespace quorix::cli::ai
