#include "vosdk/proto/fieldmask/mask/input_mask.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "base/yaml/document.h"

namespace vosdk::fieldmask::mask {
namespace {

using quorix::Error;
using quorix::Result;

// Collects the leaf paths of a document into a mask. Adding a path as a chain of nodes
// is the same as merging the path's mask: a leaf takes the deeper nodes of another path.
class LeafCollector {
 public:
  explicit LeafCollector(const InputMaskOptions& options) : options_(options) {}

  // Steps down to `key`; false once the walk has failed.
  bool Enter(std::string_view key) {
    if (error_) return false;
    path_.emplace_back(key);
    return true;
  }
  void Leave() { path_.pop_back(); }

  // Checks the depth of the value about to be walked and the walk's budget.
  bool CanDescend() {
    if (error_) return false;
    if (path_.size() >= static_cast<size_t>(kMaxDepth)) {
      // The text a merge of this path's chain mask gives at the depth limit.
      std::string text = "merge mask and field path: ";
      for (size_t i = 0; i < path_.size(); ++i) text += path_[i] + (i == 0 ? ":C " : ": ");
      Error cause = ErrRecursionTooDeep();
      text += cause.Message();
      error_ = Error::WithCause(std::move(text), std::move(cause));
      return false;
    }
    if (++visited_ > kMaxVisits) {
      // Aliases let a small document name the same values over and over.
      decode_error_ = true;
      error_ = Error("document contains excessive aliasing");
      return false;
    }
    return true;
  }

  // The current path is a leaf.
  void AddLeaf() {
    Mask* node = &mask_;
    for (const std::string& k : path_) node = &node->MutablePart(k);
  }

  // An empty object or list at the current path: a leaf when the caller's rule says so.
  // Whether it gave a path.
  bool AddEmpty(EmptyContainer kind) {
    if (path_.empty() || !options_.empty_leaf || !options_.empty_leaf(path_, kind)) return false;
    AddLeaf();
    return true;
  }

  bool failed() const { return error_.has_value(); }
  Result<Mask> Finish(std::string_view format) && {
    if (!error_) return std::move(mask_);
    if (!decode_error_) return std::unexpected(std::move(*error_));
    return std::unexpected(Error::Wrap(std::string(format) + " unmarshal", std::move(*error_)));
  }

 private:
  static constexpr size_t kMaxVisits = 1'000'000;
  const InputMaskOptions& options_;
  Mask mask_;
  std::vector<std::string> path_;
  size_t visited_ = 0;
  std::optional<Error> error_;
  bool decode_error_ = false;  // error_ is the decoder's, not the depth limit's
};

// Returns whether `v` gave at least one path.
bool WalkJson(const nlohmann::json& v, LeafCollector& c) {
  if (!c.CanDescend()) return false;
  if (v.is_object()) {
    if (v.empty()) return c.AddEmpty(EmptyContainer::kObject);
    bool any = false;
    for (const auto& [name, member] : v.items()) {
      if (!c.Enter(name)) return false;
      any = WalkJson(member, c) || any;
      c.Leave();
    }
    return any;
  }
  if (v.is_array()) {
    if (v.empty()) return c.AddEmpty(EmptyContainer::kList);
    bool any = false;
    for (size_t i = 0; i < v.size(); ++i) {
      if (!c.Enter(std::to_string(i))) return false;
      if (!WalkJson(v[i], c) && !c.failed()) c.AddLeaf();
      c.Leave();
      any = true;
    }
    return any;
  }
  c.AddLeaf();
  return true;
}

// Whether a plain YAML scalar resolves to a null, a boolean or a number (YAML 1.2 core
// schema): such a key is not a text.
bool IsNonTextPlainScalar(std::string_view s) {
  static constexpr std::string_view kWords[] = {
      "",      "~",     "null",  "Null",  "NULL", "true", "True",  "TRUE",
      "false", "False", "FALSE", ".inf",  ".Inf", ".INF", "+.inf", "+.Inf",
      "+.INF", "-.inf", "-.Inf", "-.INF", ".nan", ".NaN", ".NAN"};
  for (std::string_view w : kWords) {
    if (s == w) return true;
  }
  const auto all = [](std::string_view t, auto pred) {
    if (t.empty()) return false;
    for (char c : t) {
      if (!pred(c)) return false;
    }
    return true;
  };
  const auto digit = [](char c) { return c >= '0' && c <= '9'; };
  if (s.starts_with("0o")) return all(s.substr(2), [](char c) { return c >= '0' && c <= '7'; });
  if (s.starts_with("0x")) {
    return all(s.substr(2), [](char c) {
      return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    });
  }
  // [-+]? ( \.[0-9]+ | [0-9]+ ( \.[0-9]* )? ) ( [eE][-+]?[0-9]+ )?
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  size_t int_digits = 0;
  while (i < s.size() && digit(s[i])) ++i, ++int_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    size_t frac_digits = 0;
    while (i < s.size() && digit(s[i])) ++i, ++frac_digits;
    if (int_digits == 0 && frac_digits == 0) return false;
  } else if (int_digits == 0) {
    return false;
  }
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    size_t exp_digits = 0;
    while (i < s.size() && digit(s[i])) ++i, ++exp_digits;
    if (exp_digits == 0) return false;
  }
  return i == s.size();
}

// A quoted or block scalar, or one tagged as a string ("!" is the quoted scalars' tag), is
// a text; a plain one unless it resolves to something else.
bool IsTextKey(const quorix::yaml::Node& key) {
  if (key.kind != quorix::yaml::Node::Kind::kScalar) return false;
  if (key.tag == "!" || key.tag == "tag:yaml.org,2002:str") return true;
  if (!key.tag.empty()) return false;
  return !key.plain || !IsNonTextPlainScalar(key.value);
}

// `v` null stands for the null of an empty document.
bool WalkYaml(const quorix::yaml::Node* v, LeafCollector& c) {
  using Kind = quorix::yaml::Node::Kind;
  if (!c.CanDescend()) return false;
  if (v != nullptr && v->kind == Kind::kMapping) {
    if (v->items.empty()) return c.AddEmpty(EmptyContainer::kObject);
    for (size_t i = 0; i < v->items.size(); i += 2) {
      if (!IsTextKey(*v->items[i])) {
        c.AddLeaf();
        return true;
      }
    }
    bool any = false;
    for (size_t i = 0; i + 1 < v->items.size(); i += 2) {
      if (!c.Enter(v->items[i]->value)) return false;
      any = WalkYaml(v->items[i + 1], c) || any;
      c.Leave();
    }
    return any;
  }
  if (v != nullptr && v->kind == Kind::kSequence) {
    if (v->items.empty()) return c.AddEmpty(EmptyContainer::kList);
    bool any = false;
    for (size_t i = 0; i < v->items.size(); ++i) {
      if (!c.Enter(std::to_string(i))) return false;
      if (!WalkYaml(v->items[i], c) && !c.failed()) c.AddLeaf();
      c.Leave();
      any = true;
    }
    return any;
  }
  c.AddLeaf();
  return true;
}

// Documents nested deeper than the walk goes still reach it, which then fails with the
// depth limit's error; a text far deeper is refused while it is read.
constexpr int kMaxYamlReadDepth = 2000;

}  // namespace

Result<Mask> ParseJSON(std::string_view document, const InputMaskOptions& options) {
  nlohmann::json value;
  try {
    value = nlohmann::json::parse(document);
  } catch (const nlohmann::json::exception& e) {
    return quorix::Fail("json unmarshal: " + quorix::EscapeUnprintable(e.what()));
  }
  LeafCollector c(options);
  WalkJson(value, c);
  return std::move(c).Finish("json");
}

Result<Mask> ParseYAML(std::string_view document, const InputMaskOptions& options) {
  auto doc =
      quorix::yaml::Document::Parse(document, {.first_only = true, .max_depth = kMaxYamlReadDepth});
  if (!doc) return quorix::Fail(Error::Wrap("yaml unmarshal", doc.error()));
  LeafCollector c(options);
  WalkYaml(doc->root(), c);
  return std::move(c).Finish("yaml");
}

Result<Mask> ParseFormat(std::string_view document, std::string_view format,
                         const InputMaskOptions& options) {
  if (format == "json") return ParseJSON(document, options);
  if (format == "yaml") return ParseYAML(document, options);
  return quorix::Fail("unsupported format: " + std::string(format));
}

}  // namespace vosdk::fieldmask::mask
