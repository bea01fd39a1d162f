#include "o11y/zorpa/pkg/lokiapi/json_writer.h"

#include <fmt/format.h>

#include <cmath>

namespace o11y::lokiapi {

void AppendJsonString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  size_t run = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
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
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

void Writer::ObjStart() {
  Comma();
  buf_ += '{';
  need_comma_ = false;
}

void Writer::ObjEnd() {
  buf_ += '}';
  need_comma_ = true;
}

void Writer::FieldStart(std::string_view key) {
  Comma();
  AppendJsonString(buf_, key);
  buf_ += ':';
  need_comma_ = false;
}

void Writer::ArrStart() {
  Comma();
  buf_ += '[';
  need_comma_ = false;
}

void Writer::ArrEnd() {
  buf_ += ']';
  need_comma_ = true;
}

void Writer::Str(std::string_view text) {
  Comma();
  AppendJsonString(buf_, text);
  need_comma_ = true;
}

void Writer::Bool(bool value) {
  Comma();
  buf_ += value ? "true" : "false";
  need_comma_ = true;
}

void Writer::Int(int64_t value) {
  Comma();
  fmt::format_to(std::back_inserter(buf_), "{}", value);
  need_comma_ = true;
}

void Writer::UInt(uint64_t value) {
  Comma();
  fmt::format_to(std::back_inserter(buf_), "{}", value);
  need_comma_ = true;
}

void Writer::Float(double value) {
  Comma();
  if (!std::isfinite(value)) {
    buf_ += "null";
  } else {
    // fmt writes the shortest text that reads back to the same double.
    fmt::format_to(std::back_inserter(buf_), "{}", value);
  }
  need_comma_ = true;
}

void Writer::Null() {
  Comma();
  buf_ += "null";
  need_comma_ = true;
}

}  // namespace o11y::lokiapi
