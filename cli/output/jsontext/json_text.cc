#include "cli/output/jsontext/json_text.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "base/json_string.h"

namespace quorix::cli::io::jsontext {

void AppendString(std::string& out, std::string_view text) {
  AppendJsonString(out, text, kOutputQuoting);
}

void AppendFloat(std::string& out, double value, int bits) {
  char buf[64];
  const double magnitude = std::fabs(value);
  bool exponent = false;
  if (magnitude != 0) {
    if (bits == 32) {
      const float f = static_cast<float>(magnitude);
      exponent = f < 1e-6f || f >= 1e21f;
    } else {
      exponent = magnitude < 1e-6 || magnitude >= 1e21;
    }
  }
  const std::chars_format format =
      exponent ? std::chars_format::scientific : std::chars_format::fixed;
  std::to_chars_result r =
      bits == 32 ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(value), format)
                 : std::to_chars(buf, buf + sizeof buf, value, format);
  size_t n = static_cast<size_t>(r.ptr - buf);
  // "1e-07" reads better as "1e-7"; positive exponents keep their two digits.
  if (exponent && n >= 4 && buf[n - 4] == 'e' && buf[n - 3] == '-' && buf[n - 2] == '0') {
    buf[n - 2] = buf[n - 1];
    --n;
  }
  out.append(buf, n);
}

namespace {

void AppendValueAt(std::string& out, const nlohmann::json& value, int indent, int depth) {
  using Type = nlohmann::json::value_t;
  switch (value.type()) {
    case Type::null:
    case Type::discarded:
      out += "null";
      return;
    case Type::boolean:
      out += value.get<bool>() ? "true" : "false";
      return;
    case Type::number_integer: {
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, value.get<int64_t>());
      out.append(buf, r.ptr);
      return;
    }
    case Type::number_unsigned: {
      char buf[24];
      auto r = std::to_chars(buf, buf + sizeof buf, value.get<uint64_t>());
      out.append(buf, r.ptr);
      return;
    }
    case Type::number_float: {
      const double d = value.get<double>();
      if (std::isfinite(d)) {
        AppendFloat(out, d);
      } else {
        out += "null";
      }
      return;
    }
    case Type::string:
      AppendString(out, value.get_ref<const std::string&>());
      return;
    case Type::binary:
      out += "null";
      return;
    case Type::array: {
      if (value.empty()) {
        out += "[]";
        return;
      }
      out.push_back('[');
      bool first = true;
      for (const auto& element : value) {
        if (!first) out.push_back(',');
        first = false;
        if (indent > 0) AppendNewline(out, indent * (depth + 1));
        AppendValueAt(out, element, indent, depth + 1);
      }
      if (indent > 0) AppendNewline(out, indent * depth);
      out.push_back(']');
      return;
    }
    case Type::object: {
      if (value.empty()) {
        out += "{}";
        return;
      }
      out.push_back('{');
      bool first = true;
      for (const auto& [key, member] : value.items()) {
        if (!first) out.push_back(',');
        first = false;
        if (indent > 0) AppendNewline(out, indent * (depth + 1));
        AppendString(out, key);
        out += indent > 0 ? ": " : ":";
        AppendValueAt(out, member, indent, depth + 1);
      }
      if (indent > 0) AppendNewline(out, indent * depth);
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

void AppendValue(std::string& out, const nlohmann::json& value, int indent) {
  AppendValueAt(out, value, indent, 0);
}

std::string Dump(const nlohmann::json& value, int indent) {
  std::string out;
  AppendValue(out, value, indent);
  return out;
}

}  // namespace quorix::cli::io::jsontext
