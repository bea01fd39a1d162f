#include "tests/e2e/hostile_text.h"

#include <regex>

namespace quorix::e2e {

std::string HostileControlsIn(std::string_view out) {
  struct Control {
    std::string_view bytes;
    std::string_view name;
  };
  static constexpr Control kControls[] = {
      {"\x1b]0;", "title"},   {"\x1b[2J", "clear"},   {"\x1b[5m", "blink"},
      {"\u202e", "override"}, {"\xc2\x9b", "C1 CSI"}, {"pwned\a", "bell"},
  };
  std::string found;
  for (const Control& c : kControls) {
    if (out.find(c.bytes) != std::string_view::npos) found += std::string(c.name) + ";";
  }
  return found;
}

std::string CutEscapesIn(std::string_view out) {
  static const std::regex kCut(R"(\\x(?![0-9a-f]{2})|\\u(?![0-9a-f]{4})|\\(?=…))");
  std::string found;
  const std::string text(out);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), kCut); it != std::sregex_iterator();
       ++it) {
    found += text.substr(static_cast<size_t>(it->position()), 8) + "|";
  }
  return found;
}

}  // namespace quorix::e2e
