#include "cli/usage/entry_reader.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "base/utf8.h"

namespace quorix::cli::usage {
namespace {

// Far deeper than any schema; deeper texts are left to the JSON reader.
constexpr int kMaxDepth = 128;

class Reader {
 public:
  explicit Reader(std::string_view text) : s_(text) {}

  std::optional<Entry> Top() {
    Entry e;
    if (!ReadEntry(e, 0)) return std::nullopt;
    SkipSpace();
    if (pos_ != s_.size()) return std::nullopt;
    return e;
  }

 private:
  bool ReadEntry(Entry& e, int depth) {
    if (depth > kMaxDepth) return false;
    SkipSpace();
    if (!Eat('{')) return false;
    unsigned seen = 0;
    SkipSpace();
    if (Eat('}')) return true;
    while (true) {
      std::string key;
      SkipSpace();
      if (!ReadString(key)) return false;
      SkipSpace();
      if (!Eat(':')) return false;
      SkipSpace();
      const int bit = KeyBit(key);
      if (bit < 0 || (seen & (1u << bit)) != 0) return false;
      seen |= 1u << bit;
      if (!ReadMember(bit, e, depth)) return false;
      SkipSpace();
      if (Eat('}')) return true;
      if (!Eat(',')) return false;
    }
  }

  static int KeyBit(std::string_view key) {
    static constexpr std::string_view kKeys[] = {"name",     "is_list", "type",     "tags",
                                                 "comments", "oneofs",  "children", "enum_values"};
    for (int i = 0; i < 8; ++i) {
      if (kKeys[i] == key) return i;
    }
    return -1;
  }

  bool ReadMember(int bit, Entry& e, int depth) {
    if (EatWord("null")) return true;  // the JSON reader skips a null member
    switch (bit) {
      case 0:
        return ReadString(e.Name);
      case 1:
        if (EatWord("true")) {
          e.IsList = true;
          return true;
        }
        if (EatWord("false")) {
          e.IsList = false;
          return true;
        }
        return false;
      case 2:
        return ReadString(e.Type);
      case 3:
        return ReadStrings(e.Tags);
      case 4:
        return ReadStrings(e.Comments);
      case 5:
        return ReadStrings(e.Oneofs);
      case 6:
        return ReadChildren(e, depth);
      default:
        return ReadEnumValues(e, depth);
    }
  }

  bool ReadStrings(std::vector<std::string>& out) {
    if (!Eat('[')) return false;
    out.clear();
    SkipSpace();
    if (Eat(']')) return true;
    while (true) {
      SkipSpace();
      std::string item;
      if (!ReadString(item)) return false;
      out.push_back(std::move(item));
      SkipSpace();
      if (Eat(']')) return true;
      if (!Eat(',')) return false;
    }
  }

  bool ReadChildren(Entry& e, int depth) {
    if (!Eat('{')) return false;
    SkipSpace();
    if (Eat('}')) return true;
    while (true) {
      SkipSpace();
      std::string key;
      if (!ReadString(key)) return false;
      SkipSpace();
      if (!Eat(':')) return false;
      Entry child;
      if (!ReadEntry(child, depth + 1)) return false;
      // A repeated key: the JSON reader keeps the last one; leave that to it.
      if (!e.Children.emplace(std::move(key), std::move(child)).second) return false;
      SkipSpace();
      if (Eat('}')) return true;
      if (!Eat(',')) return false;
    }
  }

  bool ReadEnumValues(Entry& e, int depth) {
    if (!Eat('[')) return false;
    SkipSpace();
    if (Eat(']')) return true;
    while (true) {
      Entry v;
      if (!ReadEntry(v, depth + 1)) return false;
      e.EnumValues.push_back(std::move(v));
      SkipSpace();
      if (Eat(']')) return true;
      if (!Eat(',')) return false;
    }
  }

  // A JSON string; false on anything the JSON reader would refuse.
  bool ReadString(std::string& out) {
    if (!Eat('"')) return false;
    out.clear();
    while (pos_ < s_.size()) {
      // The run up to the next quote, escape or byte that needs a look.
      size_t run = pos_;
      while (run < s_.size()) {
        const auto c = static_cast<unsigned char>(s_[run]);
        if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
        ++run;
      }
      out.append(s_.data() + pos_, run - pos_);
      pos_ = run;
      if (pos_ >= s_.size()) return false;
      const auto c = static_cast<unsigned char>(s_[pos_]);
      if (c == '"') {
        ++pos_;
        return true;
      }
      if (c < 0x20) return false;
      if (c >= 0x80) {
        const Utf8Char u = DecodeUtf8(s_, pos_);
        if (!u.valid) return false;
        out.append(s_.data() + pos_, u.size);
        pos_ += u.size;
        continue;
      }
      if (!ReadEscape(out)) return false;
    }
    return false;
  }

  bool ReadEscape(std::string& out) {
    ++pos_;  // the backslash
    if (pos_ >= s_.size()) return false;
    const char c = s_[pos_++];
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out.push_back(c);
        return true;
      case 'b':
        out.push_back('\b');
        return true;
      case 'f':
        out.push_back('\f');
        return true;
      case 'n':
        out.push_back('\n');
        return true;
      case 'r':
        out.push_back('\r');
        return true;
      case 't':
        out.push_back('\t');
        return true;
      case 'u':
        break;
      default:
        return false;
    }
    uint32_t code = 0;
    if (!ReadHex4(code)) return false;
    if (IsLowSurrogate(code)) return false;  // a lone low surrogate
    if (IsHighSurrogate(code)) {
      if (pos_ + 1 >= s_.size() || s_[pos_] != '\\' || s_[pos_ + 1] != 'u') return false;
      pos_ += 2;
      uint32_t low = 0;
      if (!ReadHex4(low) || !IsLowSurrogate(low)) return false;
      code = CombineSurrogates(code, low);
    }
    AppendUtf8(out, static_cast<char32_t>(code));
    return true;
  }

  bool ReadHex4(uint32_t& code) {
    if (pos_ + 4 > s_.size()) return false;
    for (int i = 0; i < 4; ++i) {
      const char h = s_[pos_++];
      code <<= 4;
      if (h >= '0' && h <= '9') {
        code |= static_cast<uint32_t>(h - '0');
      } else if (h >= 'a' && h <= 'f') {
        code |= static_cast<uint32_t>(h - 'a' + 10);
      } else if (h >= 'A' && h <= 'F') {
        code |= static_cast<uint32_t>(h - 'A' + 10);
      } else {
        return false;
      }
    }
    return true;
  }

  void SkipSpace() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t')) {
      ++pos_;
    }
  }

  bool Eat(char c) {
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  bool EatWord(std::string_view word) {
    if (s_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  std::string_view s_;
  size_t pos_ = 0;
};

}  // namespace

std::optional<Entry> ReadEntryDirect(std::string_view text) { return Reader(text).Top(); }

}  // namespace quorix::cli::usage
