#include "base/yaml/strict_check.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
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
  return key.tag.empty() ? key.plain && std::string_view(key.value) == "<<"
                         : std::string_view(key.tag) == "tag:yaml.org,2002:merge";
}

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits of `s` in base `base` (2 to 16, no sign or prefix), all of them valid, as a
// decimal number; none when some are not.
std::optional<std::string> Decimal(std::string_view s, int base) {
  if (s.empty()) return std::nullopt;
  std::vector<int> digits;  // decimal, least significant first
  for (char c : s) {
    const int d = IsDigit(c)               ? c - '0'
                  : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                  : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                           : 99;
    if (d >= base) return std::nullopt;
    int carry = d;
    for (int& digit : digits) {
      const int v = digit * base + carry;
      digit = v % 10;
      carry = v / 10;
    }
    for (; carry > 0; carry /= 10) digits.push_back(carry % 10);
  }
  std::string out;
  for (auto it = digits.rbegin(); it != digits.rend(); ++it) out.push_back(char('0' + *it));
  return out.empty() ? "0" : out;
}

// An integer of the core schema ([-+]?[0-9]+, 0o[0-7]+, 0x[0-9a-fA-F]+) in its decimal
// form.
std::optional<std::string> IntValue(std::string_view s) {
  if (s.starts_with("0o")) return Decimal(s.substr(2), 8);
  if (s.starts_with("0x")) return Decimal(s.substr(2), 16);
  bool negative = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    negative = s[0] == '-';
    s.remove_prefix(1);
  }
  std::optional<std::string> value = Decimal(s, 10);
  if (!value) return std::nullopt;
  return negative && *value != "0" ? "-" + *value : *value;
}

// A float of the core schema, infinities and NaN among them, as a number.
std::optional<std::string> FloatValue(std::string_view s) {
  const auto any_of = [s](std::initializer_list<std::string_view> forms) {
    return std::find(forms.begin(), forms.end(), s) != forms.end();
  };
  if (any_of({".inf", ".Inf", ".INF", "+.inf", "+.Inf", "+.INF"})) return "inf";
  if (any_of({"-.inf", "-.Inf", "-.INF"})) return "-inf";
  if (any_of({".nan", ".NaN", ".NAN"})) return "nan";
  // [-+]?(\.[0-9]+|[0-9]+(\.[0-9]*)?)([eE][-+]?[0-9]+)?
  size_t i = 0;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
  const size_t whole = i;
  while (i < s.size() && IsDigit(s[i])) ++i;
  bool digits = i > whole;
  if (i < s.size() && s[i] == '.') {
    const size_t fraction = ++i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    digits = digits || i > fraction;
  }
  if (!digits) return std::nullopt;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    const size_t exponent = i;
    while (i < s.size() && IsDigit(s[i])) ++i;
    if (i == exponent) return std::nullopt;
  }
  if (i != s.size()) return std::nullopt;
  return fmt::format("{}", std::strtod(std::string(s).c_str(), nullptr));
}

std::optional<bool> BoolValue(std::string_view s) {
  if (s == "true" || s == "True" || s == "TRUE") return true;
  if (s == "false" || s == "False" || s == "FALSE") return false;
  return std::nullopt;
}

// The value a scalar key reads as, as a text that is the same for two keys exactly when
// YAML (its core schema) makes the same value of them: each spelling of null one, of true
// one, of an integer one (1, +1, 0o1 and 0x1 alike); none for a key that reads as a string
// (a quoted or block scalar, a !!str one, a plain text of no other type), whose value is
// its text. `null`: whether the key reads as null (Node::IsNull).
std::optional<std::string> OtherValue(const Node& key, bool null) {
  if (null) return "null";
  const std::string_view text = key.value;
  const bool resolved = key.plain && key.tag.empty();
  if (resolved) {
    // Most keys are names: a plain text of no other type starts with none of these (null
    // and the empty text are told above).
    if (std::string_view("0123456789+-.~nNtTfF").find(text[0]) == std::string_view::npos) {
      return std::nullopt;
    }
  } else if (key.tag.empty() || std::string_view(key.tag) == "!") {
    return std::nullopt;
  }
  const std::string_view tag = std::string_view(key.tag).starts_with(kCoreTagPrefix)
                                   ? std::string_view(key.tag).substr(kCoreTagPrefix.size())
                                   : std::string_view();
  if (resolved || tag == "bool") {
    if (std::optional<bool> b = BoolValue(text)) return *b ? "bool:true" : "bool:false";
  }
  if (resolved || tag == "int") {
    if (std::optional<std::string> i = IntValue(text)) return "int:" + *i;
  }
  if (resolved || tag == "float") {
    if (std::optional<std::string> f = FloatValue(text)) return "float:" + *f;
  }
  if (resolved || tag == "str") return std::nullopt;
  return "tag:" + key.tag + '\0' + key.value;
}

// How a message names a key: null as such, any other by its text.
std::string KeyName(const Node& key) {
  return key.IsNull() ? std::string("null") : QuotedExcerpt(key.value);
}

// One way a key of a mapping is compared: by its text, or by the value it reads as when
// that is no string (two strings are one value exactly when they are one text).
struct KeyEntry {
  bool by_value;
  std::string_view key;
  size_t index;  // of the key in the mapping's items
  auto operator<=>(const KeyEntry&) const = default;
};

// What the check of one mapping's keys keeps, made once for the whole document.
struct KeyScratch {
  std::vector<KeyEntry> entries;
  std::vector<std::pair<size_t, std::string>> values;  // of the keys that are no strings
};

// The first fault of a mapping's keys, in the order of its keys: a merge key where they
// are refused, or a key that is one with a key before it (by value first, as YAML reads
// them, then by text). One sort of the keys' entries, not a map made for each mapping.
Status CheckKeys(const Node& mapping, const StrictOptions& options, KeyScratch& scratch) {
  const std::vector<const Node*>& items = mapping.items;
  size_t merge = items.size();  // the first merge key's index, if refused
  scratch.entries.clear();
  scratch.values.clear();
  for (size_t i = 0; i + 1 < items.size(); i += 2) {
    const Node& key = *items[i];
    if (options.refuse_merge_keys && merge == items.size() && IsMergeKey(key)) merge = i;
    if (key.kind != Node::Kind::kScalar) continue;
    const bool null = key.IsNull();
    if (!null) scratch.entries.push_back({false, key.value, i});
    if (std::optional<std::string> value = OtherValue(key, null)) {
      scratch.values.emplace_back(i, std::move(*value));
    }
  }
  for (const auto& [i, value] : scratch.values) scratch.entries.push_back({true, value, i});
  std::sort(scratch.entries.begin(), scratch.entries.end());
  // The key one with an earlier one soonest: the second of some run of equal entries.
  size_t twice = items.size();
  size_t first = 0;
  bool by_value = false;
  for (size_t r = 0; r + 1 < scratch.entries.size(); ++r) {
    const KeyEntry& a = scratch.entries[r];
    const KeyEntry& b = scratch.entries[r + 1];
    if (a.by_value != b.by_value || a.key != b.key) continue;
    if (b.index < twice || (b.index == twice && b.by_value && !by_value)) {
      twice = b.index;
      first = a.index;
      by_value = b.by_value;
    }
    // The rest of the run comes after its second.
    while (r + 1 < scratch.entries.size() && scratch.entries[r + 1].by_value == a.by_value &&
           scratch.entries[r + 1].key == a.key) {
      ++r;
    }
  }
  if (merge < items.size() && merge <= twice) {
    return Fail(
        ProblemAt(items[merge]->line, items[merge]->column, "unsupported merge key \"<<\""));
  }
  if (twice == items.size()) return Ok();
  const Node& key = *items[twice];
  return Fail(ProblemAt(key.line, key.column,
                        fmt::format("key {} given twice (first at line {}, column {})",
                                    KeyName(key), items[first]->line, items[first]->column)));
}

}  // namespace

Status CheckStrictly(const Document& doc, const StrictOptions& options) {
  // Each collection once: an alias is its anchor's node, so a document of nested aliases
  // would otherwise be walked an exponential number of times. A scalar has nothing below it
  // to walk again.
  std::unordered_set<const Node*> seen;
  std::vector<const Node*> todo;
  KeyScratch scratch;
  if (doc.root() != nullptr) todo.push_back(doc.root());
  while (!todo.empty()) {
    const Node* node = todo.back();
    todo.pop_back();
    if (!node->items.empty() && !seen.insert(node).second) continue;
    if (options.refuse_tags && !KeepsItsReading(*node)) {
      return Fail(ProblemAt(node->line, node->column,
                            fmt::format("unsupported tag {}", Excerpt(TagName(node->tag)))));
    }
    // Two keys are one when YAML makes one value of them, and when a reader that looks keys
    // up by their text (Node::Find: null apart) would find both.
    if (node->kind == Node::Kind::kMapping) {
      if (Status s = CheckKeys(*node, options, scratch); !s) return s;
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
