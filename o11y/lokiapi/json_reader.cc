#include "o11y/lokiapi/json_reader.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

#include "base/json_string.h"

namespace o11y::lokiapi {
namespace {

using quorix::Fail;
using quorix::Ok;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A byte as a quoted character, single quotes around it.
std::string QuoteByte(unsigned char c) {
  switch (c) {
    case '\'':
      return "'\\''";
    case '\\':
      return "'\\\\'";
    case '\n':
      return "'\\n'";
    case '\r':
      return "'\\r'";
    case '\t':
      return "'\\t'";
    default:
      break;
  }
  if (c < 0x20 || c == 0x7F) return fmt::format("'\\x{:02x}'", c);
  if (c >= 0x80) return fmt::format("'\\u{:04x}'", c);
  return fmt::format("'{}'", static_cast<char>(c));
}

}  // namespace

std::string_view JsonTypeName(JsonType type) {
  switch (type) {
    case JsonType::kString:
      return "string";
    case JsonType::kNumber:
      return "number";
    case JsonType::kNull:
      return "null";
    case JsonType::kBool:
      return "bool";
    case JsonType::kArray:
      return "array";
    case JsonType::kObject:
      return "object";
    case JsonType::kInvalid:
      break;
  }
  return "invalid";
}

Error Reader::BadToken(size_t at) const {
  auto c = static_cast<unsigned char>(in_[at]);
  return Error(fmt::format("unexpected byte {} {} at {}", c, QuoteByte(c), at));
}

Error Reader::Eof() const { return Error("unexpected EOF"); }

JsonType Reader::Next() {
  SkipSpace();
  if (pos_ >= in_.size()) return JsonType::kInvalid;
  char c = in_[pos_];
  switch (c) {
    case '"':
      return JsonType::kString;
    case 'n':
      return JsonType::kNull;
    case 't':
    case 'f':
      return JsonType::kBool;
    case '[':
      return JsonType::kArray;
    case '{':
      return JsonType::kObject;
    default:
      if (c == '-' || IsDigit(c)) return JsonType::kNumber;
      return JsonType::kInvalid;
  }
}

bool Reader::OnlySpaceLeft() {
  SkipSpace();
  return pos_ >= in_.size();
}

Status Reader::Consume(char want) {
  SkipSpace();
  if (pos_ >= in_.size()) return Fail(Eof());
  if (in_[pos_] != want) return Fail(BadToken(pos_));
  ++pos_;
  return Ok();
}

Status Reader::IncDepth() {
  if (depth_ >= kMaxDepth) return Fail(Error("depth: maximum"));
  ++depth_;
  return Ok();
}

Status Reader::BeginObject() {
  if (Status s = IncDepth(); !s) return s;
  if (Status s = Consume('{'); !s) {
    --depth_;
    return Fail(Error::Wrap("\"{\" expected", s.error()));
  }
  return Ok();
}

Status Reader::BeginArray() {
  if (Status s = IncDepth(); !s) return s;
  if (Status s = Consume('['); !s) {
    --depth_;
    return Fail(Error::Wrap("\"[\" expected", s.error()));
  }
  return Ok();
}

Result<bool> Reader::More(char close) {
  SkipSpace();
  if (pos_ >= in_.size()) return Fail(Eof());
  char c = in_[pos_];
  if (c == ',') {
    ++pos_;
    return true;
  }
  if (c == close) {
    ++pos_;
    return false;
  }
  return Fail(BadToken(pos_));
}

Status Reader::ReadString(std::string_view& view, std::string& scratch) {
  // pos_ is at the opening quote.
  auto read = quorix::ReadJsonString(in_, pos_, scratch);
  if (!read) {
    if (read.error().kind == quorix::JsonStringFault::kEnd) return Fail(Eof());
    return Fail(BadToken(read.error().pos));
  }
  view = read->value;
  pos_ = read->end;
  return Ok();
}

Result<std::string> Reader::Str() {
  SkipSpace();
  if (pos_ >= in_.size()) return Fail(Eof());
  if (in_[pos_] != '"') return Fail(BadToken(pos_));
  std::string_view view;
  std::string scratch;
  if (Status s = ReadString(view, scratch); !s) return Fail(s.error());
  if (view.data() == scratch.data()) return scratch;
  return std::string(view);
}

Status Reader::Literal(std::string_view word) {
  for (size_t i = 0; i < word.size(); ++i) {
    if (pos_ >= in_.size()) return Fail(Eof());
    if (in_[pos_] != word[i]) return Fail(BadToken(pos_));
    ++pos_;
  }
  return Ok();
}

Result<bool> Reader::Bool() {
  SkipSpace();
  if (pos_ >= in_.size()) return Fail(Eof());
  if (in_[pos_] == 't') {
    if (Status s = Literal("true"); !s) return Fail(s.error());
    return true;
  }
  if (in_[pos_] == 'f') {
    if (Status s = Literal("false"); !s) return Fail(s.error());
    return false;
  }
  return Fail(BadToken(pos_));
}

Status Reader::Null() {
  SkipSpace();
  if (pos_ >= in_.size()) return Fail(Eof());
  if (in_[pos_] != 'n') return Fail(BadToken(pos_));
  return Literal("null");
}

Result<std::string_view> Reader::NumberText() {
  SkipSpace();
  size_t start = pos_;
  if (pos_ >= in_.size()) return Fail(Eof());
  if (in_[pos_] == '-') ++pos_;
  if (pos_ >= in_.size()) return Fail(Eof());
  if (!IsDigit(in_[pos_])) return Fail(BadToken(pos_));
  if (in_[pos_] == '0') {
    ++pos_;
  } else {
    while (pos_ < in_.size() && IsDigit(in_[pos_])) ++pos_;
  }
  if (pos_ < in_.size() && in_[pos_] == '.') {
    ++pos_;
    if (pos_ >= in_.size()) return Fail(Eof());
    if (!IsDigit(in_[pos_])) return Fail(BadToken(pos_));
    while (pos_ < in_.size() && IsDigit(in_[pos_])) ++pos_;
  }
  if (pos_ < in_.size() && (in_[pos_] == 'e' || in_[pos_] == 'E')) {
    ++pos_;
    if (pos_ < in_.size() && (in_[pos_] == '+' || in_[pos_] == '-')) ++pos_;
    if (pos_ >= in_.size()) return Fail(Eof());
    if (!IsDigit(in_[pos_])) return Fail(BadToken(pos_));
    while (pos_ < in_.size() && IsDigit(in_[pos_])) ++pos_;
  }
  return in_.substr(start, pos_ - start);
}

template <typename Int>
Result<Int> Reader::ReadInt() {
  SkipSpace();
  if (pos_ >= in_.size()) return Fail(Eof());
  size_t start = pos_;
  bool negative = false;
  if (in_[pos_] == '-') {
    if constexpr (std::is_unsigned_v<Int>) return Fail(BadToken(pos_));
    negative = true;
    ++pos_;
    if (pos_ >= in_.size()) return Fail(Eof());
  }
  if (!IsDigit(in_[pos_])) return Fail(BadToken(pos_));
  if (in_[pos_] == '0' && pos_ + 1 < in_.size() && IsDigit(in_[pos_ + 1])) {
    return Fail(Error("digit after leading zero"));
  }
  size_t digits = pos_;
  while (pos_ < in_.size() && IsDigit(in_[pos_])) ++pos_;
  if (pos_ < in_.size() && (in_[pos_] == '.' || in_[pos_] == 'e' || in_[pos_] == 'E')) {
    return Fail(Error("unexpected floating point character"));
  }
  Int value{};
  auto [ptr, ec] =
      std::from_chars(in_.data() + (negative ? start : digits), in_.data() + pos_, value);
  if (ec != std::errc() || ptr != in_.data() + pos_) return Fail(Error("value out of range"));
  return value;
}

Result<int64_t> Reader::Int64() { return ReadInt<int64_t>(); }
Result<uint64_t> Reader::UInt64() { return ReadInt<uint64_t>(); }

Result<double> Reader::Float64() {
  Result<std::string_view> text = NumberText();
  if (!text) return Fail(text.error());
  std::string copy(*text);
  char* end = nullptr;
  double value = std::strtod(copy.c_str(), &end);
  if (std::isinf(value)) return Fail(Error("value out of range"));
  return value;
}

Status Reader::Skip() {
  // Iterative, so that deep nesting costs no stack; the depth limit still counts every
  // container that is open.
  std::vector<char> open;
  int base_depth = depth_;
  auto fail = [&](Error e) {
    depth_ = base_depth;
    return Fail(std::move(e));
  };
  bool expect_value = true;
  while (true) {
    SkipSpace();
    if (pos_ >= in_.size()) return fail(Eof());
    if (expect_value) {
      char c = in_[pos_];
      if (c == '{' || c == '[') {
        if (Status s = IncDepth(); !s) return fail(s.error());
        ++pos_;
        open.push_back(c);
        SkipSpace();
        if (pos_ >= in_.size()) return fail(Eof());
        char close = c == '{' ? '}' : ']';
        if (in_[pos_] == close) {
          ++pos_;
          --depth_;
          open.pop_back();
          expect_value = false;
        } else if (c == '{') {
          if (in_[pos_] != '"') return fail(BadToken(pos_));
          std::string_view key;
          std::string scratch;
          if (Status s = ReadString(key, scratch); !s) return fail(s.error());
          if (Status s = Consume(':'); !s) return fail(s.error());
        }
        if (!expect_value && open.empty()) return quorix::Ok();
        continue;
      }
      Status s = Ok();
      switch (Next()) {
        case JsonType::kString: {
          std::string_view view;
          std::string scratch;
          s = ReadString(view, scratch);
          break;
        }
        case JsonType::kNumber: {
          Result<std::string_view> n = NumberText();
          if (!n) s = Fail(n.error());
          break;
        }
        case JsonType::kNull:
          s = Literal("null");
          break;
        case JsonType::kBool:
          s = in_[pos_] == 't' ? Literal("true") : Literal("false");
          break;
        default:
          s = Fail(BadToken(pos_));
      }
      if (!s) return fail(s.error());
      expect_value = false;
      if (open.empty()) return Ok();
      continue;
    }
    // After a value inside a container.
    char c = in_[pos_];
    char close = open.back() == '{' ? '}' : ']';
    if (c == ',') {
      ++pos_;
      if (open.back() == '{') {
        SkipSpace();
        if (pos_ >= in_.size()) return fail(Eof());
        if (in_[pos_] != '"') return fail(BadToken(pos_));
        std::string_view key;
        std::string scratch;
        if (Status s = ReadString(key, scratch); !s) return fail(s.error());
        if (Status s = Consume(':'); !s) return fail(s.error());
      }
      expect_value = true;
      continue;
    }
    if (c != close) return fail(BadToken(pos_));
    ++pos_;
    --depth_;
    open.pop_back();
    if (open.empty()) return Ok();
  }
}

}  // namespace o11y::lokiapi
