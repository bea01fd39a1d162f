#include "cli/commands/ai/common/quote_for_server_split.h"

namespace quorix::cli::ai {

std::string QuoteForServerSplit(std::string_view argument) {
  std::string escaped;
  escaped.reserve(argument.size() + 2);
  bool quote = argument.empty();
  for (char c : argument) {
    switch (c) {
      case '\\':
      case '"':
        escaped += '\\';
        break;
      case ' ':
      case '\t':
      case '\n':
      case '\r':
      case '\'':
        quote = true;
        break;
      default:
        break;
    }
    escaped += c;
  }
  if (!quote) return escaped;
  return '"' + escaped + '"';
}

}  // namespace quorix::cli::ai
