#include "vosdk/proto/fieldmask/mask/json_string.h"

#include <fmt/format.h>

#include <cstdint>

#include "base/json_string.h"
#include "base/text.h"
#include "base/utf8.h"

namespace vosdk::fieldmask::mask {
namespace {

constexpr quorix::JsonQuoting kMaskKeyQuoting{.html_safe = true,
                                              .invalid_utf8 = quorix::JsonQuoting::kReplace};

// A byte of the input as the error texts show it: 'q', '\n', '\x01'.
std::string QuoteChar(char c) {
  if (c == '\'') return "'\\''";
  if (c == '"') return "'\"'";
  const std::string q = quorix::Quote(std::string_view(&c, 1));
  return "'" + q.substr(1, q.size() - 2) + "'";
}

// The fault of a literal as the JSON decoder words it.
std::string FaultText(std::string_view literal, const quorix::JsonStringFault& f) {
  switch (f.kind) {
    case quorix::JsonStringFault::kControl:
      return fmt::format("invalid character {} in string literal", QuoteChar(literal[f.pos]));
    case quorix::JsonStringFault::kEscape:
      return fmt::format("invalid character {} in string escape code", QuoteChar(literal[f.pos]));
    case quorix::JsonStringFault::kHex:
      return fmt::format("invalid character {} in \\u hexadecimal character escape",
                         QuoteChar(literal[f.pos]));
    case quorix::JsonStringFault::kEnd:
      break;
  }
  return "unexpected end of JSON input";
}

bool IsJsonSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

void AppendJsonString(std::string& out, std::string_view text) {
  quorix::AppendJsonString(out, text, kMaskKeyQuoting);
}

std::string JsonString(std::string_view text) { return quorix::JsonString(text, kMaskKeyQuoting); }

quorix::Result<std::string> UnquoteJsonString(std::string_view literal) {
  size_t i = 0;
  while (i < literal.size() && IsJsonSpace(literal[i])) ++i;
  if (i == literal.size()) return quorix::Fail("unexpected end of JSON input");
  if (literal[i] != '"') {
    return quorix::Fail(
        fmt::format("invalid character {} looking for beginning of value", QuoteChar(literal[i])));
  }
  std::string scratch;
  auto read = quorix::ReadJsonString(literal, i, scratch, quorix::JsonQuoting::kReplace);
  if (!read) return quorix::Fail(FaultText(literal, read.error()));
  std::string out(read->value);
  i = read->end;
  while (i < literal.size() && IsJsonSpace(literal[i])) ++i;
  if (i != literal.size()) {
    return quorix::Fail(
        fmt::format("invalid character {} after top-level value", QuoteChar(literal[i])));
  }
  return out;
}

}  // namespace vosdk::fieldmask::mask
