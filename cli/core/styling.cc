#include "cli/core/styling.h"

#include <optional>
#include <string>

namespace quorix::cli::term {

Styling Styling::Of(const Environment& env, bool color_switch, bool stdout_terminal,
                    bool stderr_terminal) {
  const std::optional<std::string> no_color = env.Get("NO_COLOR");
  return {.color_switch = color_switch,
          .no_color = no_color && !no_color->empty(),
          .no_color_set = no_color.has_value(),
          .dumb_terminal = env.Value("TERM") == "dumb",
          .stdout_terminal = stdout_terminal,
          .stderr_terminal = stderr_terminal};
}

bool Styling::On(Text text, Stream stream) const {
  const bool terminal = stream == Stream::kTerminal ||
                        (stream == Stream::kStdout ? stdout_terminal : stderr_terminal);
  switch (text) {
    case Text::kLines:
      return color_switch && !no_color;
    case Text::kEmphasis:
      return color_switch;
    case Text::kOutput:
      return !no_color && !dumb_terminal && terminal;
    case Text::kViews:
      return !no_color_set && !dumb_terminal && terminal;
  }
  return false;
}

}  // namespace quorix::cli::term
