#include "cli/internal/warnings/flag_path.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "base/text.h"
#include "cli/core/annotations.h"

namespace quorix::cli::warnings {
namespace {

// The length of the valid UTF-8 sequence at the front of `s`, or 0.
size_t Utf8Length(std::string_view s) {
  auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = b(0);
  size_t n;
  uint32_t cp;
  if (c < 0x80) return 1;
  if ((c & 0xe0) == 0xc0) {
    n = 2;
    cp = c & 0x1f;
  } else if ((c & 0xf0) == 0xe0) {
    n = 3;
    cp = c & 0x0f;
  } else if ((c & 0xf8) == 0xf0) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (s.size() < n) return 0;
  for (size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xc0) != 0x80) return 0;
    cp = (cp << 6) | (b(i) & 0x3f);
  }
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < kMin[n] || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return 0;
  return n;
}

// A decimal integer with an optional sign, as a JSON path index.
bool IsInteger(std::string_view part) {
  size_t i = part.size() > 0 && (part[0] == '-' || part[0] == '+') ? 1 : 0;
  if (i == part.size()) return false;
  return std::all_of(part.begin() + static_cast<long>(i), part.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string JSONQuote(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out = "\"";
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) {
      size_t n = Utf8Length(text.substr(i));
      if (n == 0) {
        out += "\\ufffd";
        ++i;
        continue;
      }
      std::string_view seq = text.substr(i, n);
      // Line and paragraph separators break JavaScript readers.
      if (seq == "\u2028" || seq == "\u2029") {
        out += seq == "\u2028" ? "\\u2028" : "\\u2029";
      } else {
        out += seq;
      }
      i += n;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '<':
      case '>':
      case '&':
      default:
        if (c < 0x20 || c == '<' || c == '>' || c == '&') {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xf];
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
  return out;
}

Result<FlagForPath> FlagNameAndJSONPathByFieldPath(Command& cmd, std::string_view field_path) {
  cmd.MergePersistentFlags();
  std::vector<flags::Flag*> all;
  for (const auto& f : cmd.Flags().Shared()) all.push_back(f.get());
  std::stable_sort(all.begin(), all.end(), [](const flags::Flag* a, const flags::Flag* b) {
    return a->Name() < b->Name();
  });
  const flags::Flag* best = nullptr;
  size_t best_len = 0;
  for (const flags::Flag* f : all) {
    const std::vector<std::string>* mask = f->Annotation(kFieldMask);
    if (mask == nullptr || mask->empty()) continue;
    const std::string& prefix = mask->front();
    if (!field_path.starts_with(prefix)) continue;
    if (best != nullptr && prefix.size() <= best_len) continue;
    best = f;
    best_len = prefix.size();
  }
  if (best == nullptr) {
    return Fail(Error("no flag found for the " + Quote(field_path) + " field path"));
  }
  return FlagForPath{"--" + std::string(best->Name()), std::string(field_path.substr(best_len))};
}

Result<std::string> JSONStringByPath(std::string_view json_path, std::string_view value) {
  while (!json_path.empty() && json_path.front() == '.') json_path.remove_prefix(1);
  while (!json_path.empty() && json_path.back() == '.') json_path.remove_suffix(1);
  std::string doc = JSONQuote(value);
  if (json_path.empty()) return doc;
  std::vector<std::string_view> parts;
  size_t pos = 0;
  while (true) {
    size_t dot = json_path.find('.', pos);
    parts.push_back(json_path.substr(pos, dot - pos));
    if (dot == std::string_view::npos) break;
    pos = dot + 1;
  }
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    std::string_view part = *it;
    if (IsInteger(part)) {
      errno = 0;
      std::string text(part);
      long long index = std::strtoll(text.c_str(), nullptr, 10);
      bool negative = part[0] == '-';
      if (negative && index != 0) {
        return Fail(Error("negative array index: " + std::to_string(index)));
      }
      if (errno == ERANGE || index > kMaxJSONPathIndex) {
        return Fail(
            Error("array index " + text + " is larger than " + std::to_string(kMaxJSONPathIndex)));
      }
      std::string array = "[";
      for (long long i = 0; i < index; ++i) array += "null,";
      array += doc;
      array += "]";
      doc = std::move(array);
    } else {
      doc = "{" + JSONQuote(part) + ":" + doc + "}";
    }
  }
  return doc;
}

}  // namespace quorix::cli::warnings
