#include "cli/usage/text_wrap.h"

namespace quorix::cli::usage {

size_t DisplayWidth(std::string_view text) {
  size_t n = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\x1b') {
      while (i < text.size() && text[i] != 'm') ++i;
      continue;
    }
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++n;
  }
  return n;
}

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
