#include "cli/usage/entry_reader.h"

#include <string>
#include <utility>
#include <vector>

#include "base/json_string.h"

namespace quorix::cli::usage {
namespace {

// Far deeper than any schema; deeper texts are left to the JSON reader.
constexpr int kMaxDepth = 128;

// U+FFFD in UTF-8.
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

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

  // A JSON string; false on anything the JSON reader would refuse. The reader below makes
  // U+FFFD of a lone surrogate and of a byte that is not UTF-8, so a decoded text that holds
  // one is left to the JSON reader as well (which also reads a U+FFFD written as such).
  bool ReadString(std::string& out) {
    if (pos_ >= s_.size() || s_[pos_] != '"') return false;
    auto read = ReadJsonString(s_, pos_, out, JsonQuoting::kReplace);
    if (!read) return false;
    if (read->value.data() != out.data()) {
      out.assign(read->value);  // the text as it stands, valid UTF-8 throughout
    } else if (out.find(kReplacement) != std::string::npos) {
      return false;
    }
    pos_ = read->end;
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
