// Markdown for the AI commands' closing blocks (useful commands, list hints), set off by an
// empty line: headings and inline code bold, inline code between backticks, "•" bullets,
// line breaks kept, words wrapped to the terminal (the shared renderer's page layout,
// cli/output/markdown). Escape sequences only on a terminal, and not with a non-empty
// NO_COLOR or TERM "dumb"; a file or a pipe gets plain text.
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_MARKDOWN_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_MARKDOWN_H_

#include <iosfwd>
#include <string>
#include <string_view>

#include "base/environment.h"

namespace quorix::cli::ai {

/// Where a rendering goes.
struct MarkdownTarget {
  /// Bold is written as escape sequences.
  bool styled = false;
  /// The terminal's width; 0 when the output is no terminal or its width is unknown.
  int columns = 0;
};

/// The target that `out` is: a terminal (with its width) or not; on a terminal styled when
/// `color` (the run's styling of output, cli/core/styling.h).
MarkdownTarget MarkdownTargetOf(const std::ostream& out, bool color);

/// The column words wrap at: the terminal's width up to 160, else 160.
int MarkdownWrapColumn(const MarkdownTarget& target);

/// `markdown` rendered for `target` after an empty line, or as it is when it cannot be
/// rendered.
std::string RenderMarkdownInTerminal(std::string_view markdown, const MarkdownTarget& target);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_MARKDOWN_H_
