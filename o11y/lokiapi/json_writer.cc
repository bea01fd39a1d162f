#include "o11y/lokiapi/json_writer.h"

#include <fmt/format.h>

#include <cmath>

#include "base/json_string.h"

namespace o11y::lokiapi {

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
  quorix::AppendJsonString(buf_, key);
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
  quorix::AppendJsonString(buf_, text);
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
