#include "cli/commands/ai/display/markdown.h"

#include <algorithm>
#include <optional>

#include "cli/output/markdown/markdown.h"
#include "cli/terminal/interactive/term/tty.h"

namespace quorix::cli::ai {
namespace {

constexpr int kWrapColumn = 160;

}  // namespace

MarkdownTarget MarkdownTargetOf(const std::ostream& out, bool color) {
  const int fd = term::StreamFd(out);
  if (!term::IsTerminalFd(fd)) return {};
  MarkdownTarget target;
  target.styled = color;
  if (const std::optional<term::WindowSize> size = term::GetWindowSize(fd)) {
    target.columns = size->cols;
  }
  return target;
}

int MarkdownWrapColumn(const MarkdownTarget& target) {
  return target.columns > 0 ? std::min(target.columns, kWrapColumn) : kWrapColumn;
}

std::string RenderMarkdownInTerminal(std::string_view markdown, const MarkdownTarget& target) {
  Result<std::string> rendered = markdown::Render(
      markdown, {.wrap = MarkdownWrapColumn(target), .escapes = target.styled, .bold_code = true});
  if (!rendered) return std::string(markdown);
  // An empty line first sets the block off from what the command printed before it.
  return "\n" + *std::move(rendered);
}

}  // namespace quorix::cli::ai
