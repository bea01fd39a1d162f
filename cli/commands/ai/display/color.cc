#include "cli/commands/ai/display/color.h"

namespace quorix::cli::ai {

bool ColorsOn(const term::Styling& styling) {
  return styling.On(term::Text::kOutput, term::Stream::kStdout);
}

std::string Colorize(std::string_view text, Color color, bool on) {
  return term::StyledIf(on, text, {static_cast<int>(color)});
}

}  // namespace quorix::cli::ai
