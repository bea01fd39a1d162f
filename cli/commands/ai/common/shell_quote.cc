#include "cli/commands/ai/common/shell_quote.h"

#include <algorithm>

namespace quorix::cli::ai {

namespace {

bool IsSafe(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '/' || c == ':' || c == '=' || c == '@' || c == '_';
}

// Inside double quotes a shell still expands $ and `, escapes with \, may expand ! in
// history, and a line break would split the shown command.
bool CanDoubleQuote(std::string_view word) {
  return word.find('\'') != std::string_view::npos &&
         word.find_first_of("\"\\$`!\n\r") == std::string_view::npos;
}

}  // namespace

std::string ShellQuote(std::string_view word) {
  if (word.empty()) return "''";
  if (std::all_of(word.begin(), word.end(), IsSafe)) return std::string(word);
  if (CanDoubleQuote(word)) return '"' + std::string(word) + '"';
  std::string quoted = "'";
  for (char c : word) {
    if (c == '\'') {
      quoted += "'\"'\"'";
    } else {
      quoted += c;
    }
  }
  quoted += '\'';
  return quoted;
}

}  // namespace quorix::cli::ai
