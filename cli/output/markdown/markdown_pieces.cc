#include "cli/output/markdown/markdown_pieces.h"

#include "cli/output/markdown/markdown_fence.h"

namespace quorix::cli::markdown {
namespace {

bool IsBlank(std::string_view line) {
  return line.find_first_not_of(" \t") == std::string_view::npos;
}

// A list marker ("-", "+", "*", or up to nine digits and "." or ")") followed by a blank
// or the end of the line: after a blank line such a line may continue the list before it.
bool OpensListItem(std::string_view line) {
  size_t i = 0;
  if (line[0] == '-' || line[0] == '+' || line[0] == '*') {
    i = 1;
  } else {
    while (i < line.size() && i < 9 && line[i] >= '0' && line[i] <= '9') ++i;
    if (i == 0 || i == line.size() || (line[i] != '.' && line[i] != ')')) return false;
    ++i;
  }
  return i == line.size() || line[i] == ' ' || line[i] == '\t';
}

// The line's first non-space character, within the three spaces a block may be indented.
char Lead(std::string_view line) {
  size_t i = 0;
  while (i < 3 && i < line.size() && line[i] == ' ') ++i;
  return i < line.size() ? line[i] : '\0';
}

}  // namespace

MarkdownPieces::MarkdownPieces(std::string_view page)
    : page_(page),
      whole_(page.find("]:") != std::string_view::npos ||
             page.find('\r') != std::string_view::npos) {}

std::optional<std::string_view> MarkdownPieces::Next() {
  if (done_) return std::nullopt;
  const size_t start = at_;
  std::optional<CodeFence> fence;  // open over a fenced block; no piece starts in one
  bool after_blank = false;
  size_t pos = start;
  while (!whole_ && pos < page_.size()) {
    size_t end = page_.find('\n', pos);
    if (end == std::string_view::npos) end = page_.size();
    const std::string_view line = page_.substr(pos, end - pos);
    if (fence) {
      if (ClosesFence(*fence, line)) fence.reset();
      after_blank = false;
    } else if (IsBlank(line)) {
      after_blank = true;
    } else {
      const bool top_level = line[0] != ' ' && line[0] != '\t';
      if (after_blank && top_level && !OpensListItem(line)) {
        at_ = pos;
        return page_.substr(start, pos - start);
      }
      after_blank = false;
      if (Lead(line) == '<') {
        whole_ = true;
      } else if ((fence = OpeningFence(line)) && fence->indent > 0) {
        whole_ = true;
      }
    }
    if (end == page_.size()) break;
    pos = end + 1;
  }
  done_ = true;
  return page_.substr(start);
}

}  // namespace quorix::cli::markdown
