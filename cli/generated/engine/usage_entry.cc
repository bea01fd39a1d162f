#include "cli/generated/engine/usage_entry.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "cli/generated/engine/schema_facts.h"
#include "cli/internal/io/field_behavior.h"

namespace quorix::cli::engine {

namespace pb = google::protobuf;
using Json = nlohmann::ordered_json;

namespace {

// Message types can refer to themselves; the tree stops at this depth.
constexpr int kMaxDepth = 32;

constexpr std::string_view kBehaviorTags[][2] = {
    {"IMMUTABLE", "[immutable]"},
    {"IDENTIFIER", "[identifier]"},
    {"INPUT_ONLY", "[input_only]"},
    {"MEANINGFUL_EMPTY_VALUE", "[meaningful_empty_value]"},
    {"NON_EMPTY_DEFAULT", "[non_empty_default]"},
};

Json MessageEntry(const pb::Descriptor& type, FieldSelection selection, const Profile& profile,
                  int depth);

Json Strings(const std::vector<std::string>& items) {
  Json a = Json::array();
  for (const std::string& s : items) a.push_back(s);
  return a;
}

// The type word and, for messages and maps, the children.
void TypeOf(const pb::FieldDescriptor& f, FieldSelection selection, const Profile& profile,
            int depth, Json& entry, Json& children) {
  if (f.is_map()) {
    entry["type"] = "map";
    for (const pb::FieldDescriptor* part :
         {f.message_type()->map_key(), f.message_type()->map_value()}) {
      Json e;
      e["name"] = part->name();
      Json sub_children = Json::object();
      TypeOf(*part, selection, profile, depth + 1, e, sub_children);
      if (!sub_children.empty()) e["children"] = sub_children;
      children[part->name()] = e;
    }
    return;
  }
  switch (f.cpp_type()) {
    case pb::FieldDescriptor::CPPTYPE_MESSAGE:
      if (io::IsTimestamp(*f.message_type())) {
        entry["type"] = "timestamp";
      } else if (io::IsDuration(*f.message_type())) {
        entry["type"] = "duration";
      } else {
        entry["type"] = "structure";
        if (depth < kMaxDepth) {
          Json sub = MessageEntry(*f.message_type(), selection, profile, depth + 1);
          if (sub.contains("children")) children = sub["children"];
        }
      }
      return;
    case pb::FieldDescriptor::CPPTYPE_ENUM:
      entry["type"] = "enum";
      return;
    default:
      entry["type"] = pb::FieldDescriptor::TypeName(f.type());
  }
}

// The deprecation tag of a deprecated field.
void AddDeprecationTag(const pb::FieldDescriptor& f, std::vector<std::string>& tags) {
  if (auto dep = FieldDeprecation(f)) {
    tags.push_back(dep->effective_at.empty()
                       ? "[deprecated]"
                       : "[deprecated: supported until " + dep->effective_at + "]");
  }
}

// "[map]" or the time type's tag.
void AddTypeTag(const pb::FieldDescriptor& f, std::vector<std::string>& tags) {
  if (f.is_map()) tags.emplace_back("[map]");
  if (f.cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE && !f.is_map()) {
    if (io::IsTimestamp(*f.message_type())) tags.emplace_back("[google.protobuf.Timestamp]");
    if (io::IsDuration(*f.message_type())) tags.emplace_back("[google.protobuf.Duration]");
  }
}

bool IsExplicitlyOptional(const pb::FieldDescriptor& f) {
  return f.has_optional_keyword() && f.cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE;
}

Json FieldEntry(const pb::FieldDescriptor& f, FieldSelection selection, const Profile& profile,
                int depth) {
  Json entry;
  entry["name"] = f.name();
  if (f.is_repeated() && !f.is_map()) entry["is_list"] = true;
  Json children = Json::object();
  TypeOf(f, selection, profile, depth, entry, children);

  std::vector<std::string> tags;
  switch (profile.schema_tag_order) {
    case SchemaTagOrder::kPresenceDeprecationKind:
      if (io::IsRequired(f)) {
        tags.emplace_back("[required]");
      } else if (IsExplicitlyOptional(f)) {
        tags.emplace_back("[optional]");
      }
      AddDeprecationTag(f, tags);
      AddTypeTag(f, tags);
      break;
    case SchemaTagOrder::kRequiredKindDeprecation:
      if (io::IsRequired(f)) tags.emplace_back("[required]");
      if (IsExplicitlyOptional(f)) tags.emplace_back("[optional]");
      AddTypeTag(f, tags);
      AddDeprecationTag(f, tags);
      break;
  }
  if (IsSensitive(f)) tags.emplace_back("[sensitive]");
  for (const auto& [behavior, tag] : kBehaviorTags) {
    if (HasBehavior(f, behavior)) tags.emplace_back(tag);
  }
  if (!tags.empty()) entry["tags"] = Strings(tags);

  if (std::vector<std::string> lines = FieldDescriptionLines(f); !lines.empty())
    entry["comments"] = Strings(lines);

  if (const pb::OneofDescriptor* oneof = RealOneof(f)) {
    std::vector<std::string> others;
    for (int i = 0; i < oneof->field_count(); ++i) {
      if (oneof->field(i) != &f) others.push_back(oneof->field(i)->name());
    }
    if (!others.empty()) entry["oneofs"] = Strings(others);
  }
  if (!children.empty()) entry["children"] = children;

  if (f.cpp_type() == pb::FieldDescriptor::CPPTYPE_ENUM) {
    const pb::EnumDescriptor* e = f.enum_type();
    Json values = Json::array();
    for (int i = 0; i < e->value_count(); ++i) {
      Json v;
      v["name"] = "\"" + e->value(i)->name() + "\"";
      v["type"] = "enum_value";
      if (auto lines = CommentLines(CommentOf(e->full_name() + "." + e->value(i)->name()));
          !lines.empty())
        v["comments"] = Strings(lines);
      values.push_back(v);
    }
    entry["enum_values"] = values;
  }
  return entry;
}

Json MessageEntry(const pb::Descriptor& type, FieldSelection selection, const Profile& profile,
                  int depth) {
  Json entry;
  entry["type"] = "structure";
  std::vector<const pb::FieldDescriptor*> fields;
  for (int i = 0; i < type.field_count(); ++i) {
    if (TakesFlags(*type.field(i), selection)) fields.push_back(type.field(i));
  }
  std::sort(fields.begin(), fields.end(),
            [](const pb::FieldDescriptor* a, const pb::FieldDescriptor* b) {
              return a->name() < b->name();
            });
  Json children = Json::object();
  for (const pb::FieldDescriptor* f : fields)
    children[f->name()] = FieldEntry(*f, selection, profile, depth);
  if (!children.empty()) entry["children"] = children;
  return entry;
}

std::string Dump(const Json& j) {
  std::string text = j.dump(2);
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<':
        out += "\\u003c";
        break;
      case '>':
        out += "\\u003e";
        break;
      case '&':
        out += "\\u0026";
        break;
      default:
        out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string RequestSchemaText(const pb::Descriptor& request, FieldSelection selection,
                              const Profile& profile) {
  return Dump(MessageEntry(request, selection, profile, 0));
}

std::string JsonListSchemaText(const pb::Descriptor& element, FieldSelection selection,
                               const Profile& profile) {
  Json entry;
  entry["is_list"] = true;
  Json body = MessageEntry(element, selection, profile, 1);
  for (auto it = body.begin(); it != body.end(); ++it) entry[it.key()] = it.value();
  return Dump(entry);
}

}  // namespace quorix::cli::engine
