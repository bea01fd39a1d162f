#include "cli/terminal/interactive/term/style.h"

#include <string_view>

namespace quorix::cli::term {

std::string Styled(std::string_view text, std::span<const int> style) {
  if (style.empty()) return std::string(text);
  std::string out = "\x1b[";
  for (size_t i = 0; i < style.size(); ++i) {
    if (i > 0) out.push_back(';');
    out += std::to_string(style[i]);
  }
  out.push_back('m');
  out.append(text);
  out.append("\x1b[0m");
  return out;
}

std::string Styled(std::string_view text, std::initializer_list<int> style) {
  return Styled(text, std::span<const int>(style.begin(), style.size()));
}

std::string StyledIf(bool on, std::string_view text, std::initializer_list<int> style) {
  return on ? Styled(text, style) : std::string(text);
}

}  // namespace quorix::cli::term
