// Markdown for the terminal: help pages are Markdown, parsed with cmark-gfm and drawn
// with bold and italic attributes, word-wrapped, line breaks kept.
#ifndef QUORIX_CLI_USAGE_MARKDOWN_TERMINAL_H_
#define QUORIX_CLI_USAGE_MARKDOWN_TERMINAL_H_

#include <string>
#include <string_view>

#include "base/result.h"

namespace quorix::cli::usage {

/// How a page is drawn. The defaults are help's.
struct TerminalMarkdownStyle {
  /// Inline code bold as well as between backticks.
  bool bold_code = false;
  /// Bold and italic escape sequences at all; without them the page is plain text.
  bool escapes = true;
};

/// The page for a terminal, lines wrapped at `wrap` columns; an error when it does not parse.
Result<std::string> RenderMarkdownForTerminal(std::string_view markdown, int wrap,
                                              const TerminalMarkdownStyle& style = {});

/// Bullets for " * ", no-break spaces for leading spaces and a hard break ("  ") at the end
/// of every non-empty line, so the terminal rendering keeps help's layout. Fenced code
/// blocks (the examples) stay as written, fences included: their lines are pasted into a
/// shell, where a no-break space is no blank and a backslash before spaces no line
/// continuation.
std::string PrepareMarkdownText(std::string_view text);

}  // namespace quorix::cli::usage

#endif  // QUORIX_CLI_USAGE_MARKDOWN_TERMINAL_H_
