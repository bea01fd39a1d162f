#include "cli/usage/text_wrap.h"

#include "cli/terminal/interactive/term/utf8.h"

namespace quorix::cli::usage {
namespace {

size_t DisplayWidth(std::string_view text) { return term::VisibleLength(text); }

}  // namespace

std::vector<std::string> WrapAtSpaces(std::string_view line, int width) {
  if (width <= 0 || DisplayWidth(line) <= static_cast<size_t>(width)) return {std::string(line)};
  std::vector<std::string> out;
  std::string current;
  size_t start = 0;
  while (true) {
    size_t end = line.find(' ', start);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view word = line.substr(start, end - start);
    if (!current.empty() &&
        DisplayWidth(current) + 1 + DisplayWidth(word) > static_cast<size_t>(width)) {
      out.push_back(std::move(current));
      current.clear();
    } else if (!current.empty()) {
      current += ' ';
    }
    current += word;
    if (end == line.size()) break;
    start = end + 1;
  }
  out.push_back(std::move(current));
  return out;
}

}  // namespace quorix::cli::usage
