// The Markdown help page of a command's documentation record: ten sections in a fixed
// order (name, deprecation, aliases, synopsis, examples, subcommands, positional
// arguments, options, global options, input schema), each left out when it has nothing.
//
//   MarkdownRenderer r{.FormatCommand = [](const CommandInfo& c) { return "    " + c.Name; }};
//   std::string page = r.Render(text_functions, /*with_input_schema=*/true, data);
#ifndef QUORIX_CLI_USAGE_MARKDOWN_RENDERER_H_
#define QUORIX_CLI_USAGE_MARKDOWN_RENDERER_H_

#include <functional>
#include <string>

#include "cli/usage/doc_data.h"
#include "cli/usage/entry.h"

namespace quorix::cli::usage {

struct MarkdownRenderer {
  /// The first line of a subcommand's entry under "Commands".
  std::function<std::string(const CommandInfo& info)> FormatCommand;

  /// The page, post-processed by PrepareMarkdownText. Option usages wrap at the help
  /// width; the input-schema section is written only when `with_input_schema`.
  std::string Render(const TextFunctions& text, bool with_input_schema, const DocData& data) const;
};

/// The text functions of terminal help: "**bold**", "*italic*", flag names bold, and
/// headings "## TITLE".
const TextFunctions& HelpTextFunctions();

/// The Markdown page of terminal help, before terminal rendering: the source to give
/// SetMarkdownSource.
std::string HelpMarkdownPage(Command& cmd);

/// Terminal help as a page renderer: the Markdown page, rendered for the terminal
/// (the Markdown itself when it does not render).
class HelpRenderer : public DocRenderer {
 public:
  Result<std::string> Render(const DocData& data) override;
};

}  // namespace quorix::cli::usage

#endif  // QUORIX_CLI_USAGE_MARKDOWN_RENDERER_H_
