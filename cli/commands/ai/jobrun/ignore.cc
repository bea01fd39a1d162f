#include "cli/commands/ai/jobrun/ignore.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "base/fs/path_error.h"
#include "base/fs/whole_read.h"
#include "base/lines.h"
#include "base/text.h"
#include "base/utf8.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

constexpr std::array<std::string_view, 10> kBuiltinIgnoredDirs = {
    ".venv", "venv", "env",  ".tox",        "__pycache__", ".ipynb_checkpoints",
    ".git",  ".hg",  ".svn", "node_modules"};
constexpr std::array<std::string_view, 6> kBuiltinIgnoredPatterns = {
    "*.pyc", "*.pyo", "*.egg-info", ".DS_Store", "*.log", "*.tmp"};

// One element of a glob: a character (a code point, or an invalid byte kept apart from
// every code point), any character but "/", a run of them, or a class.
struct GlobToken {
  enum class Kind { kChar, kAny, kStar, kClass };
  explicit GlobToken(Kind k, char32_t c = 0) : kind(k), ch(c) {}
  Kind kind;
  char32_t ch = 0;
  bool negated = false;
  std::vector<std::pair<char32_t, char32_t>> ranges;
};

constexpr char32_t kSlash = U'/';

// The tokens of `pattern`, or nothing when it is malformed.
std::optional<std::vector<GlobToken>> Compile(std::string_view pattern) {
  const std::u32string p = Utf8Chars(pattern);
  std::vector<GlobToken> tokens;
  size_t i = 0;
  // A character of a class: "\" makes the next one literal; an unescaped "-" or "]"
  // cannot start an element.
  const auto class_char = [&](char32_t* out) {
    if (i >= p.size()) return false;
    if (p[i] == U'\\') {
      if (++i >= p.size()) return false;
    } else if (p[i] == U'-' || p[i] == U']') {
      return false;
    }
    *out = p[i++];
    return true;
  };
  while (i < p.size()) {
    const char32_t c = p[i];
    if (c == U'*') {
      if (tokens.empty() || tokens.back().kind != GlobToken::Kind::kStar) {
        tokens.emplace_back(GlobToken::Kind::kStar);
      }
      ++i;
    } else if (c == U'?') {
      tokens.emplace_back(GlobToken::Kind::kAny);
      ++i;
    } else if (c == U'\\') {
      if (++i >= p.size()) return std::nullopt;
      tokens.emplace_back(GlobToken::Kind::kChar, p[i++]);
    } else if (c == U'[') {
      GlobToken token(GlobToken::Kind::kClass);
      ++i;
      if (i < p.size() && p[i] == U'^') {
        token.negated = true;
        ++i;
      }
      while (true) {
        if (i < p.size() && p[i] == U']' && !token.ranges.empty()) {
          ++i;
          break;
        }
        char32_t lo = 0;
        if (!class_char(&lo)) return std::nullopt;
        char32_t hi = lo;
        if (i < p.size() && p[i] == U'-') {
          ++i;
          if (!class_char(&hi)) return std::nullopt;
        }
        token.ranges.emplace_back(lo, hi);
      }
      tokens.push_back(std::move(token));
    } else {
      tokens.emplace_back(GlobToken::Kind::kChar, c);
      ++i;
    }
  }
  return tokens;
}

bool MatchesOne(const GlobToken& token, char32_t c) {
  switch (token.kind) {
    case GlobToken::Kind::kChar:
      return c == token.ch;
    case GlobToken::Kind::kAny:
      return c != kSlash;
    case GlobToken::Kind::kClass: {
      if (c == kSlash) return false;
      const bool in = std::any_of(token.ranges.begin(), token.ranges.end(),
                                  [c](const auto& r) { return r.first <= c && c <= r.second; });
      return in != token.negated;
    }
    case GlobToken::Kind::kStar:
      break;
  }
  return false;
}

bool MatchesBuiltinPattern(std::string_view name) {
  return std::any_of(kBuiltinIgnoredPatterns.begin(), kBuiltinIgnoredPatterns.end(),
                     [name](std::string_view p) { return GlobMatch(p, name); });
}

}  // namespace

bool GlobMatch(std::string_view pattern, std::string_view text) {
  const auto tokens = Compile(pattern);
  if (!tokens) return false;
  const std::u32string t = Utf8Chars(text);
  // can[j]: the tokens so far match the first j characters.
  std::vector<char> can(t.size() + 1, 0);
  can[0] = 1;
  for (const GlobToken& token : *tokens) {
    std::vector<char> next(t.size() + 1, 0);
    if (token.kind == GlobToken::Kind::kStar) {
      for (size_t j = 0; j <= t.size(); ++j) {
        if (can[j]) {
          next[j] = 1;
        } else if (j > 0 && next[j - 1] && t[j - 1] != kSlash) {
          next[j] = 1;
        }
      }
    } else {
      for (size_t j = 1; j <= t.size(); ++j) next[j] = can[j - 1] && MatchesOne(token, t[j - 1]);
    }
    can = std::move(next);
  }
  return can[t.size()] != 0;
}

bool IgnoreMatcher::Match(std::string_view rel, std::string_view name, bool is_dir) const {
  return std::any_of(patterns.begin(), patterns.end(), [&](const IgnorePattern& p) {
    if (p.dir_only && !is_dir) return false;
    return GlobMatch(p.glob, p.rooted ? rel : name);
  });
}

IgnoreMatcher ParseIgnoreFile(std::string_view text) {
  IgnoreMatcher matcher;
  int number = 0;
  for (std::string_view line : quorix::Lines(text)) {
    ++number;
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    line = TrimAsciiSpace(line);
    if (line.empty() || line.front() == '#') continue;
    if (line.front() == '!') {
      matcher.warnings.push_back(
          fmt::format("{} line {}: {} has no effect; negation is not supported, so nothing "
                      "excluded can be brought back",
                      kIgnoreFileName, number, Quote(line)));
      continue;
    }
    IgnorePattern pattern;
    if (line.back() == '/') {
      pattern.dir_only = true;
      line.remove_suffix(1);
    }
    if (!line.empty() && line.front() == '/') {
      line.remove_prefix(1);
      pattern.rooted = true;
    } else {
      pattern.rooted = line.find('/') != std::string_view::npos;
    }
    if (line.empty()) continue;
    pattern.glob = std::string(line);
    matcher.patterns.push_back(std::move(pattern));
  }
  return matcher;
}

Result<IgnoreMatcher> LoadIgnoreFile(const std::string& root) {
  auto text = quorix::fs::ReadWholeFile(root + "/" + kIgnoreFileName, quorix::fs::kIgnoreFile);
  if (!text) {
    if (quorix::fs::IsNotExist(text.error())) return IgnoreMatcher{};
    return Fail(errors::NewInvalidArgumentError(
        Error::Wrap(fmt::format("read {}", kIgnoreFileName), text.error())));
  }
  return ParseIgnoreFile(*text);
}

bool IsIgnoredDir(std::string_view rel, std::string_view name, const IgnoreMatcher& matcher) {
  if (std::find(kBuiltinIgnoredDirs.begin(), kBuiltinIgnoredDirs.end(), name) !=
      kBuiltinIgnoredDirs.end()) {
    return true;
  }
  return MatchesBuiltinPattern(name) || matcher.Match(rel, name, /*is_dir=*/true);
}

bool IsIgnoredFile(std::string_view rel, std::string_view name, const IgnoreMatcher& matcher) {
  if (name == kIgnoreFileName) return true;
  return MatchesBuiltinPattern(name) || matcher.Match(rel, name, /*is_dir=*/false);
}

}  // namespace quorix::cli::ai
