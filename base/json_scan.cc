#include "base/json_scan.h"

namespace quorix {

size_t SkipJsonSpace(std::string_view json, size_t at) {
  while (at < json.size() && IsJsonSpace(json[at])) ++at;
  return at;
}

size_t JsonStringEnd(std::string_view json, size_t at) {
  size_t i = at + 1;
  while (i < json.size() && json[i] != '"') i += json[i] == '\\' ? 2 : 1;
  return i < json.size() ? i + 1 : json.size();
}

size_t JsonValueEnd(std::string_view json, size_t at) {
  if (at >= json.size()) return at;
  if (json[at] == '"') return JsonStringEnd(json, at);
  size_t i = at;
  if (json[at] == '{' || json[at] == '[') {
    int depth = 0;
    while (i < json.size()) {
      const char c = json[i];
      if (c == '"') {
        i = JsonStringEnd(json, i);
        continue;
      }
      if (c == '{' || c == '[') ++depth;
      if ((c == '}' || c == ']') && --depth == 0) return i + 1;
      ++i;
    }
    return i;
  }
  while (i < json.size() && !IsJsonSpace(json[i]) && json[i] != ',' && json[i] != '}' &&
         json[i] != ']') {
    ++i;
  }
  return i;
}

}  // namespace quorix
