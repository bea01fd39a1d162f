// The two page renderers of the command reference: pages for the Mintlify documentation
// platform (MDX with HTML blocks) and Markdown pages in the legacy site syntax.
//
//   MintlifyRenderer m;  m.Render(BuildDocData(cmd));   // "---\ntitle: quorix ...\n..."
//   LegacyRenderer l;    l.Render(BuildDocData(cmd));   // "## Name\n    **quorix ...**"
#ifndef QUORIX_CLI_COMMANDS_DOCS_RENDERERS_H_
#define QUORIX_CLI_COMMANDS_DOCS_RENDERERS_H_

#include <chrono>
#include <string>
#include <string_view>

#include "cli/usage/doc_data.h"

namespace quorix::cli::docs {

/// The page syntax of the input schema block.
enum class SchemaSyntax { kMintlify, kLegacy };

/// The "Input argument JSON Schema" block: the "Full" and the "CopyPaste Friendly"
/// variants of the usage entry `schema_json` (the parser's message when it does not
/// parse), for the command line `used_path`.
std::string GenerateJSONSyntaxes(std::string_view schema_json, std::string_view used_path,
                                 SchemaSyntax syntax);

/// "5-Mar-2026": day without a leading zero, English month abbreviation, year; local time.
std::string FormatReferenceDate(std::chrono::system_clock::time_point at);

/// MDX pages: front matter, the generation-date import, one HTML block per section, the
/// input schema block and the date. Never fails.
class MintlifyRenderer : public usage::DocRenderer {
 public:
  Result<std::string> Render(const usage::DocData& data) override;
};

/// Markdown pages of the legacy site: the Markdown help page with links to the pages of
/// subcommands, the input schema block and a bold generation date line.
class LegacyRenderer : public usage::DocRenderer {
 public:
  Result<std::string> Render(const usage::DocData& data) override;
};

}  // namespace quorix::cli::docs

#endif  // QUORIX_CLI_COMMANDS_DOCS_RENDERERS_H_
