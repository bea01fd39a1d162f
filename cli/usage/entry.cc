#include "cli/usage/entry.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "base/error.h"
#include "base/text.h"
#include "cli/usage/entry_reader.h"

namespace quorix::cli::usage {
namespace {

using nlohmann::json;

Result<Entry> EntryFromJSON(const json& j) {
  if (!j.is_object()) return std::unexpected(Error("usage entry: not a JSON object"));
  Entry e;
  try {
    if (auto it = j.find("name"); it != j.end() && !it->is_null()) e.Name = it->get<std::string>();
    if (auto it = j.find("is_list"); it != j.end() && !it->is_null()) e.IsList = it->get<bool>();
    if (auto it = j.find("type"); it != j.end() && !it->is_null()) e.Type = it->get<std::string>();
    if (auto it = j.find("tags"); it != j.end() && !it->is_null())
      e.Tags = it->get<std::vector<std::string>>();
    if (auto it = j.find("comments"); it != j.end() && !it->is_null())
      e.Comments = it->get<std::vector<std::string>>();
    if (auto it = j.find("oneofs"); it != j.end() && !it->is_null())
      e.Oneofs = it->get<std::vector<std::string>>();
  } catch (const json::exception& ex) {
    return std::unexpected(Error(ex.what()));
  }
  if (auto it = j.find("children"); it != j.end() && !it->is_null()) {
    if (!it->is_object()) return std::unexpected(Error("usage entry: children: not an object"));
    for (const auto& [key, child] : it->items()) {
      Result<Entry> c = EntryFromJSON(child);
      if (!c) return std::unexpected(c.error());
      e.Children.emplace(key, std::move(*c));
    }
  }
  if (auto it = j.find("enum_values"); it != j.end() && !it->is_null()) {
    if (!it->is_array()) return std::unexpected(Error("usage entry: enum_values: not a list"));
    for (const json& v : *it) {
      Result<Entry> c = EntryFromJSON(v);
      if (!c) return std::unexpected(c.error());
      e.EnumValues.push_back(std::move(*c));
    }
  }
  return e;
}

json EntryToJSON(const Entry& e) {
  json j = json::object();
  if (!e.Name.empty()) j["name"] = e.Name;
  if (e.IsList) j["is_list"] = true;
  if (!e.Type.empty()) j["type"] = e.Type;
  if (!e.Tags.empty()) j["tags"] = e.Tags;
  if (!e.Comments.empty()) j["comments"] = e.Comments;
  if (!e.Oneofs.empty()) j["oneofs"] = e.Oneofs;
  if (!e.Children.empty()) {
    json c = json::object();
    for (const auto& [k, v] : e.Children) c[k] = EntryToJSON(v);
    j["children"] = std::move(c);
  }
  if (!e.EnumValues.empty()) {
    json a = json::array();
    for (const Entry& v : e.EnumValues) a.push_back(EntryToJSON(v));
    j["enum_values"] = std::move(a);
  }
  return j;
}

std::string LowerName(std::string_view s) { return AsciiLowered(s); }

std::string QuotedName(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  out += '"';
  return out;
}

std::string RealValue(std::string_view type) {
  if (type == "bool") return "false";
  static const std::set<std::string_view> kIntegers = {"int32",    "int64",   "uint32",  "uint64",
                                                       "sint32",   "sint64",  "fixed32", "fixed64",
                                                       "sfixed32", "sfixed64"};
  if (kIntegers.contains(type)) return "0";
  if (type == "string" || type == "bytes") return "\"\"";
  if (type == "float" || type == "double") return "0.0";
  if (type == "duration") return "\"2h30m10s\"";
  if (type == "timestamp") return "\"1970-01-31T02:30:59Z\"";
  return "<unknown>";
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += sep;
    out += parts[i];
  }
  return out;
}

class Printer {
 public:
  explicit Printer(const MarshalOptions& o) : o_(o), level_(std::max(o.Ident, 0), ' ') {}

  std::string Head(const Entry& e, std::string prefix, bool not_last, bool real) const {
    if (e.Type == "enum_value") return prefix + e.Name + (not_last ? "," : " ");
    if (!e.Name.empty()) prefix += QuotedName(e.Name) + ": ";
    if (e.Type == "structure" || e.Type == "map") return prefix + (e.IsList ? "[" : "") + "{";
    if (e.Type == "enum") {
      if (!real) return prefix + "enum(";
      std::vector<std::string> names;
      for (const Entry& v : e.EnumValues) names.push_back(LowerName(v.Name));
      return prefix + Join(names, "|");
    }
    std::string value =
        (real || e.Type == "duration" || e.Type == "timestamp") ? RealValue(e.Type) : e.Type;
    if (e.IsList) value = "[" + value + "]";
    return prefix + value + (not_last ? "," : " ");
  }

  // The length of Head(e, prefix, true, real) for a prefix of `prefix` bytes, measured
  // without writing it: the comment column is measured over every child.
  static size_t HeadSize(const Entry& e, size_t prefix, bool real) {
    if (e.Type == "enum_value") return prefix + e.Name.size() + 1;
    size_t n = prefix;
    if (!e.Name.empty()) {
      n += e.Name.size() + 4;  // the quotes, ": "
      for (const char c : e.Name) n += c == '"' || c == '\\' ? 1 : 0;
    }
    if (e.Type == "structure" || e.Type == "map") return n + (e.IsList ? 2 : 1);
    if (e.Type == "enum") {
      if (!real) return n + 5;  // "enum("
      for (size_t i = 0; i < e.EnumValues.size(); ++i) {
        n += e.EnumValues[i].Name.size() + (i > 0 ? 1 : 0);
      }
      return n;
    }
    n += (real || e.Type == "duration" || e.Type == "timestamp") ? RealValue(e.Type).size()
                                                                 : e.Type.size();
    return n + (e.IsList ? 2 : 0) + 1;
  }

  size_t CommentColumn(const Entry& e, const std::string& prefix, bool real) const {
    size_t width = HeadSize(e, prefix.size(), real);
    const size_t inner = prefix.size() + level_.size();
    for (const auto& [key, child] : e.Children) {
      width = std::max(width, HeadSize(child, inner, real));
    }
    for (const Entry& v : e.EnumValues) width = std::max(width, HeadSize(v, inner, real));
    return width;
  }

  std::string Comments(const Entry& e, const std::string& prefix, const std::string& column,
                       bool real) const {
    const size_t head = HeadSize(e, prefix.size(), real);
    std::string out(column.size() > head ? column.size() - head : 0, ' ');
    std::vector<std::string> lines;
    if (o_.WithTags && !e.Tags.empty()) lines.push_back(Join(e.Tags, " "));
    if (o_.WithComments) {
      if (!e.Oneofs.empty())
        lines.push_back("Cannot be set together with: " + Join(e.Oneofs, ", "));
      for (const std::string& c : e.Comments) lines.push_back(c);
    }
    for (size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) out += "\n" + column;
      out += " // " + lines[i];
    }
    return out;
  }

  std::string Print(const Entry& e, const std::string& prefix, bool not_last,
                    const std::string& column, bool real) const {
    std::string out;
    if (e.Type == "structure") {
      const std::string k(CommentColumn(e, prefix, real), ' ');
      out += Head(e, prefix, not_last, real) + Comments(e, prefix, k, real) + "\n";
      std::vector<const Entry*> shown;
      std::set<std::string, std::less<>> skip;
      for (const auto& [key, child] : e.Children) {
        if (real) {
          if (skip.contains(key)) continue;
          for (const std::string& name : child.Oneofs) skip.insert(name);
        }
        shown.push_back(&child);
      }
      for (size_t i = 0; i < shown.size(); ++i) {
        out += Print(*shown[i], prefix + level_, i + 1 < shown.size(), k, real);
      }
      out += prefix + "}" + (e.IsList ? "]" : "") + (not_last ? "," : "");
    } else if (e.Type == "map") {
      const std::string k(std::max(column.size(), CommentColumn(e, prefix, real)), ' ');
      out += Head(e, prefix, not_last, real) + Comments(e, prefix, k, real) + "\n";
      const auto key = e.Children.find("key");
      const auto value = e.Children.find("value");
      if (key != e.Children.end() && value != e.Children.end()) {
        Entry v = value->second;
        v.Name.clear();
        std::string printed = Print(v, prefix + level_, false, k, real);
        // The line already starts at the key; the value follows it on the same line.
        printed.erase(0, printed.find_first_not_of(' ') == std::string::npos
                             ? printed.size()
                             : printed.find_first_not_of(' '));
        out += prefix + level_ + (real ? RealValue(key->second.Type) : key->second.Type) + ": " +
               printed;
      }
      out += prefix + "}" + (e.IsList ? "]" : "") + (not_last ? "," : "");
    } else if (e.Type == "enum" && !real) {
      const std::string k(CommentColumn(e, prefix, false), ' ');
      out += Head(e, prefix, not_last, false) + Comments(e, prefix, k, false) + "\n";
      for (size_t i = 0; i < e.EnumValues.size(); ++i) {
        out += Print(e.EnumValues[i], prefix + level_, i + 1 < e.EnumValues.size(), k, false);
      }
      out += prefix + ")" + (not_last ? "," : "");
    } else if (e.Type == "enum") {
      out += Head(e, prefix, not_last, true) + Comments(e, prefix, column, true);
      if (not_last) out += ",";
    } else {
      const std::string k(std::max(column.size(), CommentColumn(e, prefix, real)), ' ');
      out += Head(e, prefix, not_last, real) + Comments(e, prefix, k, real);
    }
    out += "\n";
    if (o_.OneLine) std::erase_if(out, [](char c) { return c == '\n' || c == ' '; });
    return out;
  }

 private:
  const MarshalOptions& o_;
  std::string level_;
};

void AppendStructure(std::string& out, const Entry& e, int indent, const TextFunctions& t) {
  const std::string pad(std::max(indent, 0), ' ');
  const std::string inner(std::max(indent + 2, 0), ' ');
  out += "\n" + pad;
  if (!e.Name.empty()) out += Apply(t.Bold, e.Name) + " -> ";
  out += "(" + std::string(e.Type == "enum" ? "string" : e.Type) + ")";
  for (const Tag& tag : e.Tags) out += " " + Apply(t.Italic, tag);
  for (const std::string& c : e.Comments) out += "\n" + inner + c;
  if (!e.Oneofs.empty()) {
    std::vector<std::string> sorted = e.Oneofs;
    std::sort(sorted.begin(), sorted.end());
    out += "\n" + inner + "Mutually exclusive with: " + Apply(t.Italic, Join(sorted, ", "));
  }
  for (const auto& [key, child] : e.Children) {
    out += "\n";
    AppendStructure(out, child, indent + 2, t);
  }
  if (!e.EnumValues.empty()) {
    out += "\n" + inner + "A value must be one of:";
    for (const Entry& v : e.EnumValues) out += "\n" + inner + " * " + LowerName(v.Name);
  }
}

}  // namespace

Result<Entry> UnmarshalEntry(std::string_view text) {
  if (std::optional<Entry> direct = ReadEntryDirect(text)) return std::move(*direct);
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& ex) {
    return std::unexpected(Error(ex.what()));
  }
  return EntryFromJSON(j);
}

std::string MarshalEntryJSON(const Entry& entry) { return EntryToJSON(entry).dump(); }

const TextFunctions& PlainTextFunctions() {
  static const TextFunctions kPlain = [] {
    TextFunctions t;
    const TextFunc same = [](std::string_view s) { return std::string(s); };
    t.Bold = same;
    t.Italic = same;
    t.FlagName = same;
    t.Header = same;
    return t;
  }();
  return kPlain;
}

std::string Apply(const TextFunc& fn, std::string_view text) {
  return fn ? fn(text) : std::string(text);
}

std::string MarshalOptions::Marshal(const Entry& entry) const {
  MarshalOptions used = *this;
  if (OneLine) {
    used.WithTags = false;
    used.WithComments = false;
    used.Ident = 0;
  }
  std::string out = Printer(used).Print(entry, "", false, "", used.UseRealValues);
  if (out.ends_with('\n')) out.pop_back();
  if (out.ends_with(',')) out.pop_back();
  return out;
}

std::string PrintEntry(const Entry& entry, int indent, const TextFunctions& text) {
  std::string out;
  AppendStructure(out, entry, indent, text);
  return out;
}

std::vector<FlagAlias> ParseFlagAliases(std::string_view text) {
  std::vector<FlagAlias> out;
  if (text == "null") return out;
  try {
    const json j = json::parse(text);
    if (!j.is_array()) return {};
    for (const json& a : j) {
      FlagAlias f;
      f.Alias = a.value("alias", "");
      f.Flag = a.value("flag", "");
      f.HideOriginal = a.value("hide_original", false);
      f.Hidden = a.value("hidden", false);
      out.push_back(std::move(f));
    }
  } catch (const json::exception&) {
    return {};
  }
  return out;
}

std::string MarshalFlagAliases(const std::vector<FlagAlias>& aliases) {
  if (aliases.empty()) return "null";
  json a = json::array();
  for (const FlagAlias& f : aliases) {
    a.push_back({{"alias", f.Alias},
                 {"flag", f.Flag},
                 {"hide_original", f.HideOriginal},
                 {"hidden", f.Hidden}});
  }
  return a.dump();
}

}  // namespace quorix::cli::usage
