// The assistant's answers are Markdown; this draws them for a terminal through the shared
// renderer (cli/output/markdown, answer layout): headings, emphasis, code, lists, quotes,
// links (their address shown after the text) and tables (GFM, laid out in columns),
// paragraphs wrapped at a width, controls in the text dropped. With colour off the text
// carries no escape sequences at all; with colour on, the palette suits the terminal's
// background.
#ifndef QUORIX_CLI_COMMANDS_AMBREL_CHAT_MARKDOWN_H_
#define QUORIX_CLI_COMMANDS_AMBREL_CHAT_MARKDOWN_H_

#include <string>
#include <string_view>

#include "base/result.h"

namespace quorix::cli::ambrel {

/// The colours of styled text, for the background it is drawn on.
enum class Palette { kDark, kLight };

struct MarkdownStyle {
  /// Columns to wrap paragraphs at; 0 or less: no wrapping.
  int wrap = 140;
  /// Bold, italic and colours; plain text when false.
  bool color = false;
  /// The colours used when `color` is on.
  Palette palette = Palette::kDark;
};

/// `markdown` drawn for the terminal, without trailing blank lines; an error when it
/// cannot be parsed.
Result<std::string> RenderChatMarkdown(std::string_view markdown, const MarkdownStyle& style);

}  // namespace quorix::cli::ambrel

#endif  // QUORIX_CLI_COMMANDS_AMBREL_CHAT_MARKDOWN_H_
