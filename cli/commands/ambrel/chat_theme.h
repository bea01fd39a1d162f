// Which look the assistant's answers take on the terminal at hand: plain text when the
// output is no terminal or colour is off; otherwise colours for a dark or a light
// background, as the terminal reports its background colour (dark when it does not say).
// Paragraphs wrap at the terminal's width, at 140 columns when that is unknown.
#ifndef QUORIX_CLI_COMMANDS_AMBREL_CHAT_THEME_H_
#define QUORIX_CLI_COMMANDS_AMBREL_CHAT_THEME_H_

#include <chrono>
#include <optional>

#include "cli/commands/ambrel/chat_markdown.h"
#include "cli/terminal/interactive/term/background.h"

namespace quorix::cli::ambrel {

/// How long a terminal is given to report its background colour.
inline constexpr std::chrono::milliseconds kBackgroundWait{200};

/// What the look depends on.
struct ChatTerminal {
  bool output_is_terminal = false;
  /// The global colour switch.
  bool color_on = true;
  /// The background the terminal reported; nothing when it was not asked or did not answer.
  std::optional<term::Rgb> background = {};
  /// The width of the terminal on standard output in columns; 0 or less when unknown.
  int cols = 0;
};

/// See the file comment.
MarkdownStyle ChooseChatStyle(const ChatTerminal& terminal);

}  // namespace quorix::cli::ambrel

#endif  // QUORIX_CLI_COMMANDS_AMBREL_CHAT_THEME_H_
