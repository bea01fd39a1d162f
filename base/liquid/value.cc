#include "base/liquid/value.h"

#include <charconv>

namespace quorix::liquid {

namespace {

std::string DoubleText(double d) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof(buf), d);
  if (ec != std::errc()) return "";
  std::string out(buf, end);
  return out;
}

}  // namespace

std::string Value::ToText() const {
  if (IsNil()) return "";
  if (IsBool()) return AsBool() ? "true" : "false";
  if (IsInt()) return std::to_string(AsInt());
  if (IsDouble()) return DoubleText(std::get<double>(v_));
  if (IsString()) return AsString();
  if (IsArray()) {
    std::string out;
    for (const Value& v : AsArray()) out += v.ToText();
    return out;
  }
  std::string out = "{";
  bool first = true;
  for (const auto& [k, v] : AsMap()) {
    if (!first) out += ", ";
    first = false;
    out += k;
    out += ": ";
    out += v.ToText();
  }
  out += "}";
  return out;
}

Value Value::Member(std::string_view key) const {
  if (IsMap()) {
    const Map& m = AsMap();
    auto it = m.find(key);
    if (it != m.end()) return it->second;
    if (key == "size") return static_cast<int64_t>(m.size());
    return Value();
  }
  if (IsArray()) {
    const Array& a = AsArray();
    if (key == "size") return static_cast<int64_t>(a.size());
    if (key == "first") return a.empty() ? Value() : a.front();
    if (key == "last") return a.empty() ? Value() : a.back();
    return Value();
  }
  if (IsString() && key == "size") return static_cast<int64_t>(AsString().size());
  return Value();
}

Value Value::Index(int64_t index) const {
  if (!IsArray()) return Value();
  const Array& a = AsArray();
  const auto n = static_cast<int64_t>(a.size());
  if (index < 0) index += n;
  if (index < 0 || index >= n) return Value();
  return a[static_cast<size_t>(index)];
}

bool operator==(const Value& a, const Value& b) {
  if (a.IsNumber() && b.IsNumber()) {
    if (a.IsInt() && b.IsInt()) return a.AsInt() == b.AsInt();
    return a.AsDouble() == b.AsDouble();
  }
  if (a.v_.index() != b.v_.index()) return false;
  if (a.IsNil()) return true;
  if (a.IsBool()) return a.AsBool() == b.AsBool();
  if (a.IsString()) return a.AsString() == b.AsString();
  if (a.IsArray()) return a.AsArray() == b.AsArray();
  return a.AsMap() == b.AsMap();
}

}  // namespace quorix::liquid
