#include "base/json_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <unordered_set>

#include "base/excerpt.h"
#include "base/json_scan.h"
#include "base/json_string.h"
#include "base/quote.h"
#include "base/text.h"
#include "base/utf8.h"

namespace quorix {
namespace {

// The code unit of the \u escape whose backslash is at `text[at]`, read by ReadJsonString
// already; none when there is no \u escape there.
std::optional<unsigned> Utf16At(std::string_view text, size_t at) {
  if (text.size() - at < 6 || text[at] != '\\' || text[at + 1] != 'u') return std::nullopt;
  unsigned unit = 0;
  const auto [end, ec] = std::from_chars(text.data() + at + 2, text.data() + at + 6, unit, 16);
  if (ec != std::errc() || end != text.data() + at + 6) return std::nullopt;
  return unit;
}

bool IsHighSurrogate(unsigned unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool IsLowSurrogate(unsigned unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

// Whether a number, JSON's grammar already checked, is past the largest double: from_chars
// tells a number out of range, too large or too small, and the power of ten of its first
// significant digit which of the two. Too small reads as zero, as the decoders read it.
bool PastTheLargestDouble(std::string_view number) {
  // Fewer than 309 digits and no exponent: below 1e309 at once, without a conversion.
  if (number.size() <= 308 && number.find_first_of("eE") == std::string_view::npos) return false;
  double value = 0;
  const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (ec != std::errc::result_out_of_range) return false;
  if (number.starts_with('-')) number.remove_prefix(1);
  const std::string_view integer = number.substr(0, number.find_first_not_of("0123456789"));
  number.remove_prefix(integer.size());
  int64_t power = 0;  // of the first significant digit, before the exponent
  if (const size_t digit = integer.find_first_not_of('0'); digit != std::string_view::npos) {
    power = static_cast<int64_t>(integer.size() - digit) - 1;
  } else if (number.starts_with('.')) {
    const std::string_view fraction =
        number.substr(1, number.find_first_not_of("0123456789", 1) - 1);
    const size_t digit = fraction.find_first_not_of('0');
    if (digit == std::string_view::npos) return false;
    power = -static_cast<int64_t>(digit) - 1;
  } else {
    return false;
  }
  int64_t exponent = 0;
  if (const size_t e = number.find_first_of("eE"); e != std::string_view::npos) {
    std::string_view digits = number.substr(e + 1);
    const bool negative = digits.starts_with('-');
    if (digits.starts_with('-') || digits.starts_with('+')) digits.remove_prefix(1);
    // Held short of overflow: any exponent this large is past either end.
    for (char c : digits) exponent = std::min<int64_t>(exponent * 10 + (c - '0'), 1'000'000'000);
    if (negative) exponent = -exponent;
  }
  return power + exponent >= 0;
}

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

  bool Fault(size_t at, std::string problem, JsonFaultKind kind = JsonFaultKind::kGrammar) {
    fault_ = JsonFault{at, std::move(problem), kind};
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
        if (text_[at] == '-' || IsAsciiDigit(text_[at])) return Number(at);
        return Expected(at, "a value");
    }
  }

  bool Literal(size_t& at, std::string_view word) {
    if (text_.substr(at, word.size()) != word) return Expected(at, "a value");
    at += word.size();
    return true;
  }

  bool Digits(size_t& at) {
    if (at >= text_.size() || !IsAsciiDigit(text_[at])) return Expected(at, "a digit");
    while (at < text_.size() && IsAsciiDigit(text_[at])) ++at;
    return true;
  }

  bool Number(size_t& at) {
    const size_t start = at;
    if (text_[at] == '-') ++at;
    if (at < text_.size() && text_[at] == '0') {
      ++at;
      if (at < text_.size() && IsAsciiDigit(text_[at])) {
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
    // The decoders refuse it too, but name no place.
    const std::string_view number = text_.substr(start, at - start);
    if (PastTheLargestDouble(number)) {
      return Fault(start, fmt::format("number {} is out of the range of a double", Excerpt(number)),
                   JsonFaultKind::kOutOfRange);
    }
    return true;
  }

  // A \u escape of a surrogate that is not one half of a pair, in the string literal of
  // `text_[from, to)`: the decoders refuse it, but name no place.
  bool Surrogates(size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      if (text_[i] != '\\') continue;
      const std::optional<unsigned> unit = Utf16At(text_, i);
      if (!unit) {
        ++i;  // the escaped character
        continue;
      }
      if (IsHighSurrogate(*unit)) {
        const std::optional<unsigned> next = i + 6 < to ? Utf16At(text_, i + 6) : std::nullopt;
        if (!next || !IsLowSurrogate(*next)) {
          return Fault(i,
                       fmt::format("{} is half of a surrogate pair, without its low half",
                                   text_.substr(i, 6)),
                       JsonFaultKind::kContent);
        }
        i += 11;
      } else if (IsLowSurrogate(*unit)) {
        return Fault(i,
                     fmt::format("{} is half of a surrogate pair, without its high half",
                                 text_.substr(i, 6)),
                     JsonFaultKind::kContent);
      } else {
        i += 5;
      }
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
    // A literal read as a view of the text holds no escape.
    if (read->value.data() != text_.data() + at + 1 && !Surrogates(at, read->end)) return false;
    if (value != nullptr) *value = std::string(read->value);
    at = read->end;
    return true;
  }

  bool Deep(size_t at, int depth) {
    if (depth <= max_depth_) return true;
    return Fault(at, fmt::format("nested deeper than {} levels", max_depth_),
                 JsonFaultKind::kContent);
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
        return Fault(name_at, fmt::format("member {} given twice", Quote(name)),
                     JsonFaultKind::kContent);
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
