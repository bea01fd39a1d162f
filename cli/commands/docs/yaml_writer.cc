#include "cli/commands/docs/yaml_writer.h"

#include "base/json_string.h"
#include "base/yaml/scalar.h"

namespace quorix::cli::docs {
namespace {

using nlohmann::ordered_json;

std::string Scalar(const ordered_json& v) {
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_null()) return "null";
  if (v.is_number()) return v.dump();
  std::string out;
  AppendYamlFlowScalar(out, v.get<std::string>(), false, kDocsFileYaml);
  return out;
}

bool Nested(const ordered_json& v) { return (v.is_object() || v.is_array()) && !v.empty(); }

void Write(const ordered_json& v, size_t indent, bool inline_first, std::string& out);

void WriteValueAfterKey(const ordered_json& v, size_t indent, std::string& out) {
  if (!Nested(v)) {
    out += " ";
    out += v.is_object() ? "{}" : v.is_array() ? "[]" : Scalar(v);
    out += "\n";
    return;
  }
  out += "\n";
  // A nested block aligns to the next multiple of four columns.
  Write(v, 4 * ((indent + 4) / 4), false, out);
}

void Write(const ordered_json& v, size_t indent, bool inline_first, std::string& out) {
  const std::string pad(indent, ' ');
  bool first = true;
  if (v.is_object()) {
    for (const auto& [key, value] : v.items()) {
      if (!(first && inline_first)) out += pad;
      first = false;
      out += Scalar(ordered_json(key)) + ":";
      WriteValueAfterKey(value, indent, out);
    }
    return;
  }
  for (const ordered_json& item : v) {
    if (!(first && inline_first)) out += pad;
    first = false;
    out += "- ";
    if (Nested(item) && item.is_object()) {
      Write(item, indent + 2, true, out);
    } else if (Nested(item)) {
      out += "\n";
      Write(item, 4 * ((indent + 4) / 4), false, out);
    } else {
      out += item.is_object() ? "{}" : item.is_array() ? "[]" : Scalar(item);
      out += "\n";
    }
  }
}

}  // namespace

std::string ToBlockYAML(const ordered_json& value) {
  if (!Nested(value)) {
    return (value.is_object() ? std::string("{}") : value.is_array() ? "[]" : Scalar(value)) + "\n";
  }
  std::string out;
  Write(value, 0, false, out);
  return out;
}

std::string ToHTMLSafeJSON(const ordered_json& value, int indent) {
  std::string out;
  AppendHtmlSafeJson(
      out, value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
  return out;
}

}  // namespace quorix::cli::docs
