#include "cli/usage/help_markdown.h"

#include <optional>

#include "cli/output/markdown/markdown.h"
#include "cli/output/markdown/markdown_fence.h"

namespace quorix::cli::usage {
namespace {

using markdown::ClosesFence;
using markdown::CodeFence;
using markdown::OpeningFence;

// A line of text outside code: " * " as a bullet, its leading spaces as no-break spaces
// (Markdown would drop them, or read four as code) and a hard break at its end.
void AppendPreparedLine(std::string& out, std::string_view line) {
  size_t lead = 0;
  while (lead < line.size() && line[lead] == ' ') ++lead;
  for (size_t j = 0; j < lead; ++j) out += "\u00a0";
  size_t i = lead;
  // A bullet right after the leading spaces has its space among them.
  if (lead > 0 && line.substr(lead - 1, 3) == " * ") {
    out += "\u2022 ";
    i = lead + 2;
  }
  while (i < line.size()) {
    const size_t bullet = line.find(" * ", i);
    if (bullet == std::string_view::npos) {
      out.append(line.substr(i));
      break;
    }
    out.append(line.substr(i, bullet - i));
    out += " \u2022 ";
    i = bullet + 3;
  }
  out += "  ";
}

}  // namespace

Result<std::string> RenderHelpMarkdown(std::string_view page, int wrap) {
  // A link keeps its address: a schema comment's link may be its only pointer to the
  // details it names.
  return markdown::Render(page, {.wrap = wrap, .links = true});
}

std::string PrepareMarkdownText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  std::optional<CodeFence> fence;  // open while the lines of a fenced code block are copied
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(start, end - start);
    if (fence) {
      out += line;
      if (ClosesFence(*fence, line)) fence.reset();
    } else if ((fence = OpeningFence(line))) {
      out += line;
    } else if (!line.empty()) {
      AppendPreparedLine(out, line);
    }
    if (end == text.size()) break;
    out += '\n';
    start = end + 1;
  }
  return out;
}

}  // namespace quorix::cli::usage
