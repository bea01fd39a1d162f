#include "base/json_check.h"

#include <fmt/format.h>

#include <unordered_set>

#include "base/json_scan.h"
#include "base/json_string.h"
#include "base/quote.h"
#include "base/utf8.h"

namespace quorix {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

class Checker {
 public:
  Checker(std::string_view text, int max_depth) : text_(text), max_depth_(max_depth) {}

  std::optional<JsonFault> Run() {
    size_t at = SkipJsonSpace(text_, 0);
    if (!Value(at, 0)) return std::move(fault_);
    at = SkipJsonSpace(text_, at);
    if (at < text_.size()) Expected(at, "the end of the document");
    return std::move(fault_);
  }

 private:
  // What stands at `at`, for a message: the character in quotes, or the end.
  std::string Found(size_t at) const {
    if (at >= text_.size()) return "the end of the text";
    return Quote(text_.substr(at, DecodeUtf8(text_, at).size));
  }

  bool Fault(size_t at, std::string problem) {
    fault_ = JsonFault{at, std::move(problem)};
    return false;
  }

  bool Expected(size_t at, std::string_view what) {
    return Fault(at, fmt::format("expected {}, found {}", what, Found(at)));
  }

  // The value at `at`; `at` ends after it.
  bool Value(size_t& at, int depth) {
    if (at >= text_.size()) return Expected(at, "a value");
    switch (text_[at]) {
      case '{':
        return Object(at, depth + 1);
      case '[':
        return Array(at, depth + 1);
      case '"':
        return String(at, nullptr);
      case 't':
        return Literal(at, "true");
      case 'f':
        return Literal(at, "false");
      case 'n':
        return Literal(at, "null");
      default:
        if (text_[at] == '-' || IsDigit(text_[at])) return Number(at);
        return Expected(at, "a value");
    }
  }

  bool Literal(size_t& at, std::string_view word) {
    if (text_.substr(at, word.size()) != word) return Expected(at, "a value");
    at += word.size();
    return true;
  }

  bool Digits(size_t& at) {
    if (at >= text_.size() || !IsDigit(text_[at])) return Expected(at, "a digit");
    while (at < text_.size() && IsDigit(text_[at])) ++at;
    return true;
  }

  bool Number(size_t& at) {
    if (text_[at] == '-') ++at;
    if (at < text_.size() && text_[at] == '0') {
      ++at;
      if (at < text_.size() && IsDigit(text_[at])) {
        return Fault(at, "a number does not begin with 0 followed by a digit");
      }
    } else if (!Digits(at)) {
      return false;
    }
    if (at < text_.size() && text_[at] == '.' && !Digits(++at)) return false;
    if (at < text_.size() && (text_[at] == 'e' || text_[at] == 'E')) {
      ++at;
      if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) ++at;
      if (!Digits(at)) return false;
    }
    return true;
  }

  // The string at `at`, decoded into `value` when it is not null.
  bool String(size_t& at, std::string* value) {
    std::string scratch;
    auto read = ReadJsonString(text_, at, scratch);
    if (!read) {
      const size_t pos = read.error().pos;
      switch (read.error().kind) {
        case JsonStringFault::kEnd:
          return Fault(pos, "the text ends inside a string");
        case JsonStringFault::kControl:
          return Fault(pos, fmt::format("control character {} in a string (write it escaped)",
                                        EscapeUnprintable(text_.substr(pos, 1))));
        case JsonStringFault::kEscape:
          // `pos` is the character after the backslash.
          return Fault(pos - 1, fmt::format("unknown escape {}",
                                            EscapeUnprintable(text_.substr(
                                                pos - 1, DecodeUtf8(text_, pos).size + 1))));
        case JsonStringFault::kHex:
          return Fault(pos, "\\u is not followed by four hexadecimal digits");
      }
    }
    if (value != nullptr) *value = std::string(read->value);
    at = read->end;
    return true;
  }

  bool Deep(size_t at, int depth) {
    if (depth <= max_depth_) return true;
    return Fault(at, fmt::format("nested deeper than {} levels", max_depth_));
  }

  bool Object(size_t& at, int depth) {
    if (!Deep(at, depth)) return false;
    ++at;
    std::unordered_set<std::string> names;
    at = SkipJsonSpace(text_, at);
    if (at < text_.size() && text_[at] == '}') {
      ++at;
      return true;
    }
    while (true) {
      if (at >= text_.size() || text_[at] != '"') {
        return Expected(at, "a member name in double quotes");
      }
      const size_t name_at = at;
      std::string name;
      if (!String(at, &name)) return false;
      if (!names.insert(name).second) {
        return Fault(name_at, fmt::format("member {} given twice", Quote(name)));
      }
      at = SkipJsonSpace(text_, at);
      if (at >= text_.size() || text_[at] != ':') return Expected(at, "\":\" after a member name");
      at = SkipJsonSpace(text_, at + 1);
      if (!Value(at, depth)) return false;
      at = SkipJsonSpace(text_, at);
      if (at < text_.size() && text_[at] == '}') {
        ++at;
        return true;
      }
      if (at >= text_.size() || text_[at] != ',') return Expected(at, "\",\" or \"}\"");
      at = SkipJsonSpace(text_, at + 1);
    }
  }

  bool Array(size_t& at, int depth) {
    if (!Deep(at, depth)) return false;
    at = SkipJsonSpace(text_, at + 1);
    if (at < text_.size() && text_[at] == ']') {
      ++at;
      return true;
    }
    while (true) {
      if (!Value(at, depth)) return false;
      at = SkipJsonSpace(text_, at);
      if (at < text_.size() && text_[at] == ']') {
        ++at;
        return true;
      }
      if (at >= text_.size() || text_[at] != ',') return Expected(at, "\",\" or \"]\"");
      at = SkipJsonSpace(text_, at + 1);
    }
  }

  std::string_view text_;
  int max_depth_;
  std::optional<JsonFault> fault_;
};

}  // namespace

std::optional<JsonFault> CheckJson(std::string_view text, int max_depth) {
  return Checker(text, max_depth).Run();
}

}  // namespace quorix
