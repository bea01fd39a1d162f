#include "cli/engine/naming.h"

#include <cctype>

#include "base/text.h"

namespace quorix::cli::engine {

namespace {

bool IsUpper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
bool IsLower(char c) { return std::islower(static_cast<unsigned char>(c)) != 0; }
bool IsDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
char Lower(char c) { return AsciiLower(c); }

}  // namespace

std::string KebabCase(std::string_view camel) {
  std::string out;
  out.reserve(camel.size() + 4);
  for (size_t i = 0; i < camel.size(); ++i) {
    const char c = camel[i];
    if (IsUpper(c) && i > 0) {
      const char prev = camel[i - 1];
      const bool next_lower = i + 1 < camel.size() && IsLower(camel[i + 1]);
      if (IsLower(prev) || IsDigit(prev) || (IsUpper(prev) && next_lower)) out.push_back('-');
    }
    out.push_back(Lower(c));
  }
  return out;
}

std::string SnakeToKebab(std::string_view snake) {
  std::string out(snake);
  for (char& c : out) {
    if (c == '_') c = '-';
  }
  return out;
}

std::string FieldWords(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 4);
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '_') {
      if (!out.empty() && out.back() != '-') out.push_back('-');
      continue;
    }
    if (IsUpper(c) && i > 0 && (IsLower(name[i - 1]) || IsDigit(name[i - 1])) && !out.empty() &&
        out.back() != '-')
      out.push_back('-');
    out.push_back(Lower(c));
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

std::string SnakeToUpperCamel(std::string_view snake) {
  std::string out;
  out.reserve(snake.size());
  for (size_t i = 0; i < snake.size(); ++i) {
    char c = snake[i];
    // Only an underscore that a word follows is dropped; before a digit it stays, so that
    // "config_16" and "config16" keep apart.
    if (c == '_' && i + 1 < snake.size() && IsLower(snake[i + 1])) continue;
    if (IsDigit(c) || c == '_') {
      out.push_back(c);
      continue;
    }
    // A word (after an underscore, a digit or at the start) begins with a capital and runs
    // on over the lower-case letters after it.
    out.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    while (i + 1 < snake.size() && IsLower(snake[i + 1])) out.push_back(snake[++i]);
  }
  return out;
}

std::string_view ShortName(std::string_view full_name) {
  size_t dot = full_name.rfind('.');
  return dot == std::string_view::npos ? full_name : full_name.substr(dot + 1);
}

std::string ResourceGroupName(std::string_view service_full_name) {
  std::string_view name = ShortName(service_full_name);
  constexpr std::string_view kSuffix = "Service";
  if (name.size() > kSuffix.size() && name.ends_with(kSuffix)) name.remove_suffix(kSuffix.size());
  return KebabCase(name);
}

std::string UpperFirst(std::string_view text) {
  std::string out(text);
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

std::string_view StripEnumPrefix(std::string_view enum_name, std::string_view value_name) {
  std::string prefix = KebabCase(enum_name);
  for (char& c : prefix)
    c = c == '-' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  prefix.push_back('_');
  if (value_name.size() > prefix.size() && value_name.starts_with(prefix))
    value_name.remove_prefix(prefix.size());
  return value_name;
}

std::string HyphenBeforeDigits(std::string_view name) {
  std::string out;
  out.reserve(name.size() + 2);
  for (size_t i = 0; i < name.size(); ++i) {
    if (i > 0 && IsDigit(name[i]) && std::isalpha(static_cast<unsigned char>(name[i - 1])))
      out.push_back('-');
    out.push_back(name[i]);
  }
  return out;
}

}  // namespace quorix::cli::engine
