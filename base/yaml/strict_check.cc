#include "base/yaml/strict_check.h"

#include <fmt/format.h>

#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/excerpt.h"
#include "base/yaml/problem.h"

namespace quorix::yaml {
namespace {

// The reader gives a tag resolved: "!!binary" as "tag:yaml.org,2002:binary".
constexpr std::string_view kCoreTagPrefix = "tag:yaml.org,2002:";

// The tag as a message names it: a core tag by its short form.
std::string TagName(std::string_view tag) {
  if (tag.starts_with(kCoreTagPrefix)) return "!!" + std::string(tag.substr(kCoreTagPrefix.size()));
  return std::string(tag);
}

// Whether the tag leaves the node what it is read as.
bool KeepsItsReading(const Node& node) {
  if (node.tag.empty() || node.tag == "!") return true;
  switch (node.kind) {
    case Node::Kind::kScalar:
      return node.tag == "tag:yaml.org,2002:str";
    case Node::Kind::kMapping:
      return node.tag == "tag:yaml.org,2002:map";
    case Node::Kind::kSequence:
      return node.tag == "tag:yaml.org,2002:seq";
    case Node::Kind::kAlias:
      return true;
  }
  return false;
}

bool IsMergeKey(const Node& key) {
  if (key.kind != Node::Kind::kScalar) return false;
  return key.tag == "tag:yaml.org,2002:merge" ||
         (key.plain && key.tag.empty() && key.value == "<<");
}

}  // namespace

Status CheckStrictly(const Document& doc, const StrictOptions& options) {
  // Each node once: an alias is its anchor's node, so a document of nested aliases would
  // otherwise be walked an exponential number of times.
  std::unordered_set<const Node*> seen;
  std::vector<const Node*> todo;
  if (doc.root() != nullptr) todo.push_back(doc.root());
  while (!todo.empty()) {
    const Node* node = todo.back();
    todo.pop_back();
    if (!seen.insert(node).second) continue;
    if (options.refuse_tags && !KeepsItsReading(*node)) {
      return Fail(ProblemAt(node->line, node->column,
                            fmt::format("unsupported tag {}", Excerpt(TagName(node->tag)))));
    }
    if (node->kind == Node::Kind::kMapping) {
      std::map<std::string_view, const Node*> keys;
      for (size_t i = 0; i + 1 < node->items.size(); i += 2) {
        const Node* key = node->items[i];
        if (options.refuse_merge_keys && IsMergeKey(*key)) {
          return Fail(ProblemAt(key->line, key->column, "unsupported merge key \"<<\""));
        }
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
    // In the order of the text, so that the first fault is the one told.
    for (auto item = node->items.rbegin(); item != node->items.rend(); ++item)
      todo.push_back(*item);
  }
  return Ok();
}

Result<Document> ReadStrictly(std::string_view text, const StrictOptions& options) {
  Result<Document> doc = Document::Parse(text);
  if (!doc) return doc;
  if (Status s = CheckStrictly(*doc, options); !s) return Fail(s.error());
  return doc;
}

}  // namespace quorix::yaml
