#include "cli/commands/registry/json_layout.h"

#include <cctype>

#include "base/json_scan.h"
#include "base/json_string.h"

namespace quorix::cli::registry {
namespace {

void NewLine(std::string& out, int depth) {
  out += '\n';
  out.append(static_cast<size_t>(depth) * 2, ' ');
}

}  // namespace

std::string IndentJSON(std::string_view json, int depth) {
  std::string out;
  size_t i = SkipJsonSpace(json, 0);
  while (i < json.size()) {
    const char c = json[i];
    if (IsJsonSpace(c)) {
      ++i;
      continue;
    }
    if (c == '"') {
      const size_t end = JsonStringEnd(json, i);
      AppendHtmlSafeJson(out, json.substr(i, end - i));
      i = end;
    } else if (c == '{' || c == '[') {
      out += c;
      const size_t next = SkipJsonSpace(json, i + 1);
      if (next < json.size() && (json[next] == '}' || json[next] == ']')) {
        out += json[next];
        i = next + 1;
      } else {
        NewLine(out, ++depth);
        i = next;
      }
    } else if (c == '}' || c == ']') {
      NewLine(out, --depth);
      out += c;
      ++i;
    } else if (c == ',') {
      out += ',';
      NewLine(out, depth);
      ++i;
    } else if (c == ':') {
      out += ": ";
      ++i;
    } else {
      const size_t end = JsonValueEnd(json, i);
      out += json.substr(i, end - i);
      i = end;
    }
  }
  return out;
}

std::vector<std::pair<std::string, std::string>> ObjectMembers(std::string_view json) {
  std::vector<std::pair<std::string, std::string>> members;
  size_t i = SkipJsonSpace(json, 0);
  if (i >= json.size() || json[i] != '{') return members;
  i = SkipJsonSpace(json, i + 1);
  while (i < json.size() && json[i] == '"') {
    const size_t key_end = JsonStringEnd(json, i);
    std::string key(json.substr(i + 1, key_end - i - 2));
    i = SkipJsonSpace(json, key_end);
    if (i < json.size() && json[i] == ':') i = SkipJsonSpace(json, i + 1);
    const size_t value_end = JsonValueEnd(json, i);
    members.emplace_back(std::move(key), std::string(json.substr(i, value_end - i)));
    i = SkipJsonSpace(json, value_end);
    if (i < json.size() && json[i] == ',') i = SkipJsonSpace(json, i + 1);
  }
  return members;
}

}  // namespace quorix::cli::registry
