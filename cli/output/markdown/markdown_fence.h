// The fences of Markdown's fenced code blocks, for the passes over a page's lines that
// must leave code as it stands.
//
//   std::optional<CodeFence> open = OpeningFence("```bash");  // {'`', 3}
//   ClosesFence(*open, "```");                                 // true
#ifndef QUORIX_CLI_OUTPUT_MARKDOWN_MARKDOWN_FENCE_H_
#define QUORIX_CLI_OUTPUT_MARKDOWN_MARKDOWN_FENCE_H_

#include <cstddef>
#include <optional>
#include <string_view>

namespace quorix::cli::markdown {

struct CodeFence {
  char mark;      // '`' or '~'
  size_t length;  // three or more
  size_t indent;  // the spaces before it, up to three
};

/// The fence that `line` opens: up to three spaces, then three or more backticks (with no
/// backtick after them) or tildes.
std::optional<CodeFence> OpeningFence(std::string_view line);

/// Whether `line` closes the block that `open` began: the same mark, at least as long, and
/// nothing but spaces after it.
bool ClosesFence(const CodeFence& open, std::string_view line);

}  // namespace quorix::cli::markdown

#endif  // QUORIX_CLI_OUTPUT_MARKDOWN_MARKDOWN_FENCE_H_
