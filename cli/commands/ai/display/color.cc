#include "cli/commands/ai/display/color.h"

namespace quorix::cli::ai {

bool ColorsOn(const term::Styling& styling) {
  return styling.On(term::Text::kOutput, term::Stream::kStdout);
}

}  // namespace quorix::cli::ai
