// The layout the Docker client configuration is written in: every value indented by two
// spaces a level, its tokens (strings, numbers, literals) kept as they were read, and the
// characters "<", ">", "&", U+2028 and U+2029 inside strings written as \u escapes, so
// that a value travels through a rewrite unchanged in content.
//
//   auto members = ObjectMembers(R"({"auths": {"a": {}}, "x": [1, 2]})");
//   IndentJSON(R"({"a":{}})", 1) == "{\n    \"a\": {}\n  }"
#ifndef QUORIX_CLI_COMMANDS_REGISTRY_JSON_LAYOUT_H_
#define QUORIX_CLI_COMMANDS_REGISTRY_JSON_LAYOUT_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quorix::cli::registry {

/// `json`, a valid JSON value, laid out with two spaces a level; lines after the first
/// start `depth` levels deep, as the value stands at that depth of a document. An empty
/// object or array stays "{}" or "[]". No line end after the last token.
std::string IndentJSON(std::string_view json, int depth);

/// The members of `json`, a valid JSON object, in their order: each key's text as it
/// stands between its quotes (escapes not decoded) and its value's text.
std::vector<std::pair<std::string, std::string>> ObjectMembers(std::string_view json);

}  // namespace quorix::cli::registry

#endif  // QUORIX_CLI_COMMANDS_REGISTRY_JSON_LAYOUT_H_
