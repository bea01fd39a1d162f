#include "cli/output/jsonpath/parser.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "base/utf8.h"

namespace quorix::cli::io::jsonpath {

using compiled::Filter;
using compiled::Item;
using compiled::Param;
using compiled::Step;
using compiled::Steps;

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t'; }
bool IsEndOfLine(char c) { return c == '\n' || c == '\r'; }

// Characters that end a member name.
bool IsTerminator(char c) {
  if (IsSpace(c) || IsEndOfLine(c)) return true;
  switch (c) {
    case '.':
    case ',':
    case '[':
    case ']':
    case '$':
    case '@':
    case '{':
    case '}':
      return true;
    default:
      return false;
  }
}

bool IsAlphaNumeric(char c) {
  return c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// "U+0021 '!'", the way errors show a character.
std::string DescribeChar(std::string_view input, size_t pos) {
  const Utf8Char cp = DecodeUtf8(input, pos);
  std::string shown = cp.valid ? std::string(input.substr(pos, cp.size)) : "\xef\xbf\xbd";
  return fmt::format("U+{:04X} '{}'", static_cast<unsigned>(cp.code), shown);
}

// Reads the escapes of a quoted literal (quotes included): \n \t \r \a \b \f \v \\ \" \'
// \xHH \uHHHH \UHHHHHHHH and octal \OOO.
Result<std::string> Unquote(std::string_view quoted) {
  const std::string_view body = quoted.substr(1, quoted.size() - 2);
  const auto invalid = [&] {
    return Fail(fmt::format("unquote string {} error invalid syntax", quoted));
  };
  std::string out;
  for (size_t i = 0; i < body.size(); ++i) {
    const char c = body[i];
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (++i >= body.size()) return invalid();
    const char e = body[i];
    // Reads `digits` hexadecimal digits after position i.
    const auto hex = [&](int digits) -> std::optional<uint32_t> {
      if (i + static_cast<size_t>(digits) >= body.size()) return std::nullopt;
      uint32_t v = 0;
      for (int k = 1; k <= digits; ++k) {
        const char h = body[i + k];
        v <<= 4;
        if (h >= '0' && h <= '9') {
          v |= static_cast<uint32_t>(h - '0');
        } else if (h >= 'a' && h <= 'f') {
          v |= static_cast<uint32_t>(h - 'a' + 10);
        } else if (h >= 'A' && h <= 'F') {
          v |= static_cast<uint32_t>(h - 'A' + 10);
        } else {
          return std::nullopt;
        }
      }
      i += static_cast<size_t>(digits);
      return v;
    };
    switch (e) {
      case 'n':
        out.push_back('\n');
        break;
      case 't':
        out.push_back('\t');
        break;
      case 'r':
        out.push_back('\r');
        break;
      case 'a':
        out.push_back('\a');
        break;
      case 'b':
        out.push_back('\b');
        break;
      case 'f':
        out.push_back('\f');
        break;
      case 'v':
        out.push_back('\v');
        break;
      case '\\':
        out.push_back('\\');
        break;
      case '"':
        out.push_back('"');
        break;
      case '\'':
        out.push_back('\'');
        break;
      case 'x': {
        auto v = hex(2);
        if (!v) return invalid();
        out.push_back(static_cast<char>(*v));
        break;
      }
      case 'u':
      case 'U': {
        auto v = hex(e == 'u' ? 4 : 8);
        if (!v || *v > 0x10FFFF || (*v >= 0xD800 && *v <= 0xDFFF)) return invalid();
        AppendUtf8(out, *v);
        break;
      }
      default: {
        if (e < '0' || e > '7' || i + 2 >= body.size()) return invalid();
        int v = 0;
        for (int k = 0; k < 3; ++k) {
          const char o = body[i + k];
          if (o < '0' || o > '7') return invalid();
          v = v * 8 + (o - '0');
        }
        if (v > 255) return invalid();
        i += 2;
        out.push_back(static_cast<char>(v));
      }
    }
  }
  return out;
}

// A word met in an action ("range", "end"), and how many steps came before it.
struct Identifier {
  size_t at;
  std::string word;
};

// How deeply union members and filter sides may nest inside one another.
constexpr int kMaxNesting = 32;

// Parses the inside of one action (after "{") up to and including its "}", or a whole
// sub-expression (union members, filter sides) when `nested` is set and the input has no
// braces. Keeps the position of the scan in `pos_`.
class ActionParser {
 public:
  ActionParser(std::string_view input, size_t pos, bool nested, int depth = 0)
      : input_(input), pos_(pos), nested_(nested), depth_(depth) {}

  size_t pos() const { return pos_; }

  // The steps of the action; the identifier words ("range", "end") are reported apart.
  Status Parse(Steps* steps, std::vector<Identifier>* identifiers) {
    while (true) {
      if (pos_ >= input_.size()) {
        if (nested_) return Ok();
        return Fail("unclosed action");
      }
      const std::string_view rest = input_.substr(pos_);
      const char c = rest.front();
      if (c == '}' && !nested_) {
        ++pos_;
        return Ok();
      }
      if (rest.starts_with("[?(")) {
        if (Status s = ParseFilter(steps); !s) return s;
        continue;
      }
      if (rest.starts_with("..")) {
        if (!steps->empty() && steps->back().kind == Step::Kind::kRecursive) {
          return Fail("invalid multiple recursive descent");
        }
        pos_ += 2;
        steps->push_back(Step(Step::Kind::kRecursive));
        if (pos_ < input_.size() && IsAlphaNumeric(input_[pos_])) {
          if (Status s = ParseField(steps); !s) return s;
        }
        continue;
      }
      if (IsEndOfLine(c)) return Fail("unclosed action");
      if (IsSpace(c) || c == '@' || c == '$') {
        ++pos_;
        continue;
      }
      if (c == '[') {
        if (Status s = ParseArray(steps); !s) return s;
        continue;
      }
      if (c == '"' || c == '\'') {
        if (Status s = ParseQuote(steps, c); !s) return s;
        continue;
      }
      if (c == '.') {
        ++pos_;
        if (Status s = ParseField(steps); !s) return s;
        continue;
      }
      if (c == '+' || c == '-' || IsDigit(c)) {
        if (Status s = ParseNumber(steps); !s) return s;
        continue;
      }
      if (IsAlphaNumeric(c)) {
        ParseIdentifier(steps, identifiers);
        continue;
      }
      return Fail(fmt::format("unrecognized character in action: {}", DescribeChar(input_, pos_)));
    }
  }

 private:
  // A member name up to the next unescaped terminator; backslashes are dropped.
  Status ParseField(Steps* steps) {
    const size_t start = pos_;
    while (pos_ < input_.size()) {
      const char c = input_[pos_];
      if (c == '\\') {
        pos_ += 2;
        continue;
      }
      if (IsTerminator(c)) break;
      ++pos_;
    }
    pos_ = std::min(pos_, input_.size());
    const std::string_view raw = input_.substr(start, pos_ - start);
    if (raw == "*") {
      steps->push_back(Step(Step::Kind::kWildcard));
      return Ok();
    }
    Step step{Step::Kind::kField};
    step.name.reserve(raw.size());
    for (char c : raw) {
      if (c != '\\') step.name.push_back(c);
    }
    steps->push_back(std::move(step));
    return Ok();
  }

  Status ParseArray(Steps* steps) {
    const size_t start = pos_;
    size_t end = start + 1;
    while (true) {
      if (end >= input_.size() || input_[end] == '\n') return Fail("unterminated array");
      if (input_[end] == ']') break;
      ++end;
    }
    pos_ = end + 1;
    std::string_view text = input_.substr(start + 1, end - start - 1);
    if (text == "*") {
      steps->push_back(Step(Step::Kind::kWildcard));
      return Ok();
    }
    // A union: each member is an expression of its own, in brackets.
    if (text.find(',') != std::string_view::npos) {
      Step step{Step::Kind::kUnion};
      size_t from = 0;
      while (true) {
        const size_t comma = text.find(',', from);
        std::string_view part =
            text.substr(from, comma == std::string_view::npos ? comma : comma - from);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        while (!part.empty() && part.back() == ' ') part.remove_suffix(1);
        const std::string member = fmt::format("[{}]", part);
        Steps member_steps;
        if (Status s = ParseNested(member, &member_steps); !s) return s;
        step.union_of.push_back(std::move(member_steps));
        if (comma == std::string_view::npos) break;
        from = comma + 1;
      }
      steps->push_back(std::move(step));
      return Ok();
    }
    // A quoted key: a member path of its own (dots separate members, "\." is a dot).
    if (text.size() >= 2 && text.front() == '\'' && text.back() == '\'' &&
        text.substr(1, text.size() - 2).find('\'') == std::string_view::npos) {
      const std::string path = fmt::format(".{}", text.substr(1, text.size() - 2));
      return ParseNested(path, steps);
    }
    // An index or a slice: ^(-?\d*)(:-?\d*)?(:-?\d*)?$
    std::string_view parts[3];
    bool present[3] = {true, false, false};
    {
      size_t i = 0;
      for (int k = 0; k < 3; ++k) {
        if (k > 0) {
          if (i >= text.size() || text[i] != ':') break;
          present[k] = true;
          ++i;
        }
        const size_t begin = i;
        if (i < text.size() && text[i] == '-') ++i;
        while (i < text.size() && IsDigit(text[i])) ++i;
        parts[k] = text.substr(begin, i - begin);
      }
      if (i != text.size()) return Fail(fmt::format("invalid array index {}", text));
    }
    Step step{Step::Kind::kArray};
    for (int k = 0; k < 3; ++k) {
      Param& p = step.params[k];
      if (present[k] && !parts[k].empty()) {
        int64_t v = 0;
        const char* b = parts[k].data();
        const char* e = b + parts[k].size();
        auto r = std::from_chars(b, e, v);
        if (r.ec != std::errc() || r.ptr != e || v > INT32_MAX || v < INT32_MIN) {
          return Fail(fmt::format("array index {} is not a number", parts[k]));
        }
        p.known = true;
        p.value = v;
      } else if (k == 1 && !present[1]) {
        p.known = true;
        p.value = step.params[0].value + 1;
        p.derived = true;
      }
    }
    steps->push_back(std::move(step));
    return Ok();
  }

  Status ParseFilter(Steps* steps) {
    pos_ += 3;  // "[?("
    const size_t start = pos_;
    bool begin = false;
    bool end = false;
    char pair = 0;
    while (true) {
      if (pos_ >= input_.size() || input_[pos_] == '\n') return Fail("unterminated filter");
      const char c = input_[pos_++];
      if (c == '"' || c == '\'') {
        if (!begin) {
          begin = true;
          pair = c;
          continue;
        }
        if (input_[pos_ - 2] != '\\' && c == pair) end = true;
      } else if (c == ')') {
        if (begin == end) break;
      }
    }
    if (pos_ >= input_.size() || input_[pos_] != ']') return Fail("unclosed array expect ]");
    ++pos_;
    const std::string_view text = input_.substr(start, pos_ - 2 - start);
    auto filter = std::make_shared<Filter>();
    // ^([^!<>=]+)([!<>=]+)(.+?)$
    const size_t op_begin = text.find_first_of("!<>=");
    if (op_begin == std::string_view::npos || op_begin == 0) {
      filter->op = "exists";
      if (op_begin == 0) return Fail(fmt::format("invalid filter {}", text));
      if (Status s = ParseNested(text, &filter->left); !s) return s;
    } else {
      size_t op_end = op_begin;
      while (op_end < text.size() &&
             std::string_view("!<>=").find(text[op_end]) != std::string_view::npos) {
        ++op_end;
      }
      if (op_end == text.size()) return Fail(fmt::format("invalid filter {}", text));
      filter->op = std::string(text.substr(op_begin, op_end - op_begin));
      static constexpr std::string_view kOps[] = {"==", "!=", "<", ">", "<=", ">="};
      if (std::find(std::begin(kOps), std::end(kOps), filter->op) == std::end(kOps)) {
        return Fail(fmt::format("unrecognized filter operator {}", filter->op));
      }
      if (Status s = ParseNested(text.substr(0, op_begin), &filter->left); !s) return s;
      if (Status s = ParseNested(text.substr(op_end), &filter->right); !s) return s;
    }
    Step step{Step::Kind::kFilter};
    step.filter = std::move(filter);
    steps->push_back(std::move(step));
    return Ok();
  }

  Status ParseQuote(Steps* steps, char quote) {
    const size_t start = pos_;
    ++pos_;
    while (true) {
      if (pos_ >= input_.size() || input_[pos_] == '\n') return Fail("unterminated quoted string");
      const char c = input_[pos_++];
      if (c == '\\') {
        if (pos_ < input_.size()) ++pos_;
        continue;
      }
      if (c == quote) break;
    }
    auto text = Unquote(input_.substr(start, pos_ - start));
    if (!text) return Fail(text.error());
    Step step{Step::Kind::kLiteral};
    step.literal = std::move(*text);
    steps->push_back(std::move(step));
    return Ok();
  }

  Status ParseNumber(Steps* steps) {
    const size_t start = pos_;
    ++pos_;  // a sign or the first digit
    while (pos_ < input_.size() && (input_[pos_] == '.' || IsDigit(input_[pos_]))) ++pos_;
    std::string_view text = input_.substr(start, pos_ - start);
    std::string_view digits = text.front() == '+' ? text.substr(1) : text;
    Step step{Step::Kind::kLiteral};
    double value = 0;
    auto r = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || r.ec != std::errc() || r.ptr != digits.data() + digits.size()) {
      return Fail(fmt::format("cannot parse number {}", text));
    }
    step.literal = value;
    steps->push_back(std::move(step));
    return Ok();
  }

  void ParseIdentifier(Steps* steps, std::vector<Identifier>* identifiers) {
    const size_t start = pos_;
    while (pos_ < input_.size() && !IsTerminator(input_[pos_])) ++pos_;
    std::string word(input_.substr(start, pos_ - start));
    if (word == "true" || word == "false") {
      Step step{Step::Kind::kLiteral};
      step.literal = word == "true";
      steps->push_back(std::move(step));
      return;
    }
    // Identifiers only mean something as the first word of an action; the caller checks.
    identifiers->push_back(Identifier{steps->size(), std::move(word)});
  }

  // An expression of its own (a union member, a filter side): no braces, no identifiers.
  Status ParseNested(std::string_view text, Steps* steps) const {
    if (depth_ >= kMaxNesting) return Fail("expression nested too deeply");
    ActionParser nested(text, 0, true, depth_ + 1);
    std::vector<Identifier> identifiers;
    if (Status s = nested.Parse(steps, &identifiers); !s) return s;
    if (!identifiers.empty())
      return Fail(fmt::format("unrecognized identifier {}", identifiers.front().word));
    return Ok();
  }

  std::string_view input_;
  size_t pos_;
  bool nested_;
  int depth_;
};

}  // namespace

Result<std::vector<Item>> ParseItems(std::string_view text) {
  std::vector<Item> root;
  // The open ranges, innermost last; items go to the body of the innermost.
  std::vector<std::vector<Item>*> open = {&root};
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t brace = text.find('{', pos);
    if (brace != pos) {
      const size_t end = brace == std::string_view::npos ? text.size() : brace;
      open.back()->push_back(Item(Item::Kind::kText, std::string(text.substr(pos, end - pos))));
      pos = end;
      continue;
    }
    ActionParser parser(text, pos + 1, false);
    Steps steps;
    std::vector<Identifier> identifiers;
    if (Status s = parser.Parse(&steps, &identifiers); !s) return Fail(s.error());
    pos = parser.pos();
    if (identifiers.empty()) {
      open.back()->push_back(Item(Item::Kind::kPrint, {}, std::move(steps)));
      continue;
    }
    const std::string& word = identifiers.front().word;
    const bool leading = identifiers.front().at == 0;
    if (word == "range" && leading && identifiers.size() == 1) {
      if (static_cast<int>(open.size()) > kMaxRangeDepth) return Fail("ranges nested too deeply");
      open.back()->push_back(Item(Item::Kind::kRange, {}, std::move(steps)));
      open.push_back(&open.back()->back().body);
      continue;
    }
    if (word == "end" && leading && identifiers.size() == 1 && steps.empty()) {
      if (open.size() == 1) return Fail("not in range, nothing to end");
      open.pop_back();
      continue;
    }
    const Identifier& bad =
        word == "range" || word == "end" ? identifiers.back() : identifiers.front();
    return Fail(fmt::format("unrecognized identifier {}", bad.word));
  }
  if (open.size() > 1) return Fail("unclosed range, missing {end}");
  return root;
}

}  // namespace quorix::cli::io::jsonpath
