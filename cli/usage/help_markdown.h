// Help pages' Markdown: the page's text prepared so that the terminal rendering keeps
// help's layout, and the page drawn for the terminal (cli/output/markdown, page layout).
#ifndef QUORIX_CLI_USAGE_HELP_MARKDOWN_H_
#define QUORIX_CLI_USAGE_HELP_MARKDOWN_H_

#include <string>
#include <string_view>

#include "base/result.h"

namespace quorix::cli::usage {

/// The page for a terminal, lines wrapped at `wrap` columns, bold and italic as escape
/// sequences, a link as its text and its address ("text (address)"); an error when it does
/// not parse.
Result<std::string> RenderHelpMarkdown(std::string_view page, int wrap);

/// Bullets for " * ", no-break spaces for leading spaces and a hard break ("  ") at the end
/// of every non-empty line, so the terminal rendering keeps help's layout. Fenced code
/// blocks (the examples) stay as written, fences included: their lines are pasted into a
/// shell, where a no-break space is no blank and a backslash before spaces no line
/// continuation. Code spans (a run of backticks to the next run of as many on its line)
/// stay as written too: "`2 * n`" is a product, not a list.
std::string PrepareMarkdownText(std::string_view text);

}  // namespace quorix::cli::usage

#endif  // QUORIX_CLI_USAGE_HELP_MARKDOWN_H_
