#include "cli/core/suggestions.h"

#include <algorithm>
#include <numeric>

#include "base/text.h"
#include "base/utf8.h"

namespace quorix::cli {
namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

int EditDistance(std::string_view a, std::string_view b, bool ignore_case) {
  std::vector<int> row(b.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (size_t j = 1; j <= b.size(); ++j) {
      const char x = ignore_case ? Lower(a[i - 1]) : a[i - 1];
      const char y = ignore_case ? Lower(b[j - 1]) : b[j - 1];
      const int substitution = diagonal + (x == y ? 0 : 1);
      diagonal = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, substitution});
    }
  }
  return row[b.size()];
}

int CodePointEditDistance(std::string_view a, std::string_view b) {
  const std::u32string x = Utf8Chars(a);
  const std::u32string y = Utf8Chars(b);
  std::vector<int> row(y.size() + 1);
  std::iota(row.begin(), row.end(), 0);
  for (size_t i = 1; i <= x.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (size_t j = 1; j <= y.size(); ++j) {
      const int substitution = diagonal + (x[i - 1] == y[j - 1] ? 0 : 1);
      diagonal = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, substitution});
    }
  }
  return row[y.size()];
}

std::vector<std::string> ClosestNames(std::span<const std::string> candidates,
                                      std::string_view word) {
  std::vector<std::string> closest;
  int best = -1;
  for (const std::string& candidate : candidates) {
    const int d = CodePointEditDistance(candidate, word);
    if (best < 0 || d < best) {
      best = d;
      closest.clear();
    }
    if (d == best) closest.push_back(candidate);
  }
  if (best < 0 || best > static_cast<int>(word.size() / 2)) return {};
  std::sort(closest.begin(), closest.end());
  return closest;
}

std::vector<std::string> SuggestionsFor(const Command& cmd, std::string_view typed) {
  const int max_distance =
      cmd.SuggestionsMinimumDistance() > 0 ? cmd.SuggestionsMinimumDistance() : 2;
  std::string typed_lower(typed);
  std::transform(typed_lower.begin(), typed_lower.end(), typed_lower.begin(), Lower);
  std::vector<std::string> out;
  for (const auto& child : cmd.Commands()) {
    if (!child->IsAvailableCommand()) continue;
    const std::string_view name = child->Name();
    std::string name_lower(name);
    std::transform(name_lower.begin(), name_lower.end(), name_lower.begin(), Lower);
    if (EditDistance(typed, name, true) <= max_distance || name_lower.starts_with(typed_lower)) {
      out.emplace_back(name);
    }
    for (const std::string& word : child->SuggestFor()) {
      if (EqualFoldAscii(typed, word)) out.emplace_back(name);
    }
  }
  return out;
}

std::string SuggestionText(const Command& cmd, std::string_view typed) {
  if (cmd.DisableSuggestions()) return "";
  const std::vector<std::string> names = SuggestionsFor(cmd, typed);
  if (names.empty()) return "";
  std::string out = "\n\nDid you mean this?\n";
  for (const std::string& n : names) {
    out += '\t';
    out += n;
    out += '\n';
  }
  return out;
}

}  // namespace quorix::cli
