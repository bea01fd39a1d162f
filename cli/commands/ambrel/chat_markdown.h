// The assistant's answers are Markdown; this draws them for a terminal: headings, emphasis,
// code, lists, quotes and links (their address shown after the text), paragraphs wrapped
// at a width. With colour off the text carries no escape sequences at all.
#ifndef QUORIX_CLI_COMMANDS_AMBREL_CHAT_MARKDOWN_H_
#define QUORIX_CLI_COMMANDS_AMBREL_CHAT_MARKDOWN_H_

#include <string>
#include <string_view>

#include "base/result.h"

namespace quorix::cli::ambrel {

struct MarkdownStyle {
  /// Columns to wrap paragraphs at; 0 or less: no wrapping.
  int wrap = 140;
  /// Bold, italic and colours; plain text when false.
  bool color = false;
};

/// `markdown` drawn for the terminal, without trailing blank lines; an error when it
/// cannot be parsed.
Result<std::string> RenderChatMarkdown(std::string_view markdown, const MarkdownStyle& style);

}  // namespace quorix::cli::ambrel

#endif  // QUORIX_CLI_COMMANDS_AMBREL_CHAT_MARKDOWN_H_
