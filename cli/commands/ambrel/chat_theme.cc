#include "cli/commands/ambrel/chat_theme.h"

namespace quorix::cli::ambrel {

MarkdownStyle ChooseChatStyle(const ChatTerminal& terminal) {
  MarkdownStyle style;
  style.wrap = terminal.cols >= 1 ? terminal.cols : 140;
  style.color = terminal.output_is_terminal && terminal.color_on;
  style.palette =
      terminal.background && !term::IsDark(*terminal.background) ? Palette::kLight : Palette::kDark;
  return style;
}

}  // namespace quorix::cli::ambrel
