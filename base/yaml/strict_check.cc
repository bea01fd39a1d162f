#include "base/yaml/strict_check.h"

#include <fmt/format.h>

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/excerpt.h"
#include "base/yaml/document.h"
#include "base/yaml/problem.h"

namespace quorix::yaml {

Status CheckStrictly(std::string_view text) {
  Result<Document> doc = Document::Parse(text);
  if (!doc) return Fail(doc.error());
  // Each node once: an alias is its anchor's node, so a document of nested aliases would
  // otherwise be walked an exponential number of times.
  std::unordered_set<const Node*> seen;
  std::vector<const Node*> todo;
  if (doc->root() != nullptr) todo.push_back(doc->root());
  while (!todo.empty()) {
    const Node* node = todo.back();
    todo.pop_back();
    if (!seen.insert(node).second) continue;
    if (node->kind == Node::Kind::kMapping) {
      std::map<std::string_view, const Node*> keys;
      for (size_t i = 0; i + 1 < node->items.size(); i += 2) {
        const Node* key = node->items[i];
        if (key->kind != Node::Kind::kScalar) continue;
        auto [first, fresh] = keys.emplace(key->value, key);
        if (!fresh) {
          return Fail(ProblemAt(
              key->line, key->column,
              fmt::format("key {} given twice (first at line {}, column {})",
                          QuotedExcerpt(key->value), first->second->line, first->second->column)));
        }
      }
    }
    for (const Node* item : node->items) todo.push_back(item);
  }
  return Ok();
}

}  // namespace quorix::yaml
