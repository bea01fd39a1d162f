#include "cli/usage/help_markdown.h"

#include <algorithm>
#include <optional>

#include "base/lines.h"
#include "cli/output/markdown/markdown.h"
#include "cli/output/markdown/markdown_fence.h"

namespace quorix::cli::usage {
namespace {

using markdown::ClosesFence;
using markdown::CodeFence;
using markdown::OpeningFence;

// The end of the code span that opens at `line[at]`, a run of backticks: just past the next
// run of as many on the line; npos when none closes it (the run is then plain backticks).
size_t CodeSpanEnd(std::string_view line, size_t at) {
  size_t run_end = line.find_first_not_of('`', at);
  if (run_end == std::string_view::npos) return std::string_view::npos;
  const size_t length = run_end - at;
  for (size_t i = run_end; i < line.size();) {
    i = line.find('`', i);
    if (i == std::string_view::npos) break;
    size_t close_end = line.find_first_not_of('`', i);
    if (close_end == std::string_view::npos) close_end = line.size();
    if (close_end - i == length) return close_end;
    i = close_end;
  }
  return std::string_view::npos;
}

// `text`, a stretch of a line outside code spans, with " * " as " • ".
void AppendBullets(std::string& out, std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    const size_t bullet = text.find(" * ", i);
    if (bullet == std::string_view::npos) {
      out.append(text.substr(i));
      return;
    }
    out.append(text.substr(i, bullet - i));
    out += " \u2022 ";
    i = bullet + 3;
  }
}

// A line of text outside fenced code: " * " as a bullet but inside code spans, which stay
// as written (a multiplication is no list), its leading spaces as no-break spaces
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
  // A bullet's " * " has blanks at both ends, so it never holds a backtick of a span.
  while (i < line.size()) {
    const size_t tick = line.find('`', i);
    if (tick == std::string_view::npos) {
      AppendBullets(out, line.substr(i));
      break;
    }
    AppendBullets(out, line.substr(i, tick - i));
    size_t slashes = 0;
    while (slashes < tick && line[tick - 1 - slashes] == '\\') ++slashes;
    if (slashes % 2 == 1) {  // an escaped backtick is plain text
      out += '`';
      i = tick + 1;
      continue;
    }
    size_t end = CodeSpanEnd(line, tick);
    if (end == std::string_view::npos)
      end = std::min(line.find_first_not_of('`', tick), line.size());
    out.append(line.substr(tick, end - tick));
    i = end;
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
  const LineRange lines = SplitLines(text);
  for (auto it = lines.begin(); it != lines.end(); ++it) {
    const std::string_view line = *it;
    if (fence) {
      out += line;
      if (ClosesFence(*fence, line)) fence.reset();
    } else if ((fence = OpeningFence(line))) {
      out += line;
    } else if (!line.empty()) {
      AppendPreparedLine(out, line);
    }
    if (it.ended()) out += '\n';
  }
  return out;
}

}  // namespace quorix::cli::usage
