#include "cli/engine/usage_entry.h"

#include <algorithm>
#include <vector>

#include "base/json_string.h"
#include "cli/engine/schema_facts.h"
#include "cli/output/field_behavior.h"

namespace quorix::cli::engine {

namespace pb = google::protobuf;

namespace {

// Message types can refer to themselves; the tree stops at this depth.
constexpr int kMaxStructureDepth = 32;

// In the order of their numbers in the schema's behaviour enum.
constexpr std::string_view kBehaviorTags[][2] = {
    {"IMMUTABLE", "[immutable]"},
    {"IDENTIFIER", "[identifier]"},
    {"INPUT_ONLY", "[input_only]"},
    {"MEANINGFUL_EMPTY_VALUE", "[meaningful_empty_value]"},
    {"NON_EMPTY_DEFAULT", "[non_empty_default]"},
};

// The JSON text is written straight out, two blanks a level: the trees of large requests
// run to thousands of lines, and help builds them on every show.
class Writer {
 public:
  std::string Take() { return std::move(out_); }

  // An object's members: Member() before each value, End() after the last.
  void Begin() {
    out_ += '{';
    ++depth_;
    first_ = true;
  }
  void Member(std::string_view key) {
    out_ += first_ ? "\n" : ",\n";
    first_ = false;
    Indent();
    String(key);
    out_ += ": ";
  }
  void End() {
    --depth_;
    out_ += '\n';
    Indent();
    out_ += '}';
    first_ = false;
  }
  // Opens the value of a member that is an object, keeping the caller's place.
  void BeginNested() { Begin(); }

  void Strings(const std::vector<std::string>& items) {
    out_ += "[\n";
    ++depth_;
    for (size_t i = 0; i < items.size(); ++i) {
      if (i > 0) out_ += ",\n";
      Indent();
      String(items[i]);
    }
    --depth_;
    out_ += '\n';
    Indent();
    out_ += ']';
  }
  void BeginArray() {
    out_ += "[\n";
    ++depth_;
    first_item_ = true;
  }
  void Item() {
    if (!first_item_) out_ += ",\n";
    first_item_ = false;
    Indent();
  }
  void EndArray() {
    --depth_;
    out_ += '\n';
    Indent();
    out_ += ']';
  }
  void True() { out_ += "true"; }

  // A JSON string; "<", ">" and "&" as \u escapes so the text is safe inside HTML.
  void String(std::string_view s) { AppendJsonString(out_, s, {.html_safe = true}); }

 private:
  void Indent() { out_.append(static_cast<size_t>(depth_) * 2, ' '); }

  std::string out_;
  int depth_ = 0;
  bool first_ = true;
  bool first_item_ = true;
};

// The deprecation tag of a deprecated field.
void AddDeprecationTag(const pb::FieldDescriptor& f, std::vector<std::string>& tags) {
  if (auto dep = FieldDeprecation(f)) {
    tags.push_back(dep->effective_at.empty()
                       ? "[deprecated]"
                       : "[deprecated: supported until " + dep->effective_at + "]");
  }
}

void AddMapTag(const pb::FieldDescriptor& f, std::vector<std::string>& tags) {
  if (f.is_map()) tags.emplace_back("[map]");
}

// The tag of a well-known time type.
void AddTimeTag(const pb::FieldDescriptor& f, std::vector<std::string>& tags) {
  if (f.cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE || f.is_map()) return;
  if (io::IsTimestamp(*f.message_type())) tags.emplace_back("[google.protobuf.Timestamp]");
  if (io::IsDuration(*f.message_type())) tags.emplace_back("[google.protobuf.Duration]");
}

// "[map]" or the time type's tag.
void AddTypeTag(const pb::FieldDescriptor& f, std::vector<std::string>& tags) {
  AddMapTag(f, tags);
  AddTimeTag(f, tags);
}

bool IsExplicitlyOptional(const pb::FieldDescriptor& f) {
  return f.has_optional_keyword() && f.cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE;
}

void AddRequiredTag(const pb::FieldDescriptor& f, std::vector<std::string>& tags) {
  if (io::IsRequired(f)) tags.emplace_back("[required]");
}

void AddOptionalTag(const pb::FieldDescriptor& f, std::vector<std::string>& tags) {
  if (IsExplicitlyOptional(f)) tags.emplace_back("[optional]");
}

void AddSensitiveTag(const pb::FieldDescriptor& f, std::vector<std::string>& tags) {
  if (IsSensitive(f)) tags.emplace_back("[sensitive]");
}

enum class BehaviorOrder {
  kByNumber,         // the behaviour enum's order
  kIdentifierFirst,  // "[identifier]", then the others by number
  kAsDeclared,       // the order of the field's own options
};

void AddBehaviorTags(const pb::FieldDescriptor& f, BehaviorOrder order,
                     std::vector<std::string>& tags) {
  switch (order) {
    case BehaviorOrder::kByNumber:
      for (const auto& [behavior, tag] : kBehaviorTags) {
        if (HasBehavior(f, behavior)) tags.emplace_back(tag);
      }
      return;
    case BehaviorOrder::kIdentifierFirst:
      if (HasBehavior(f, "IDENTIFIER")) tags.emplace_back("[identifier]");
      for (const auto& [behavior, tag] : kBehaviorTags) {
        if (behavior != "IDENTIFIER" && HasBehavior(f, behavior)) tags.emplace_back(tag);
      }
      return;
    case BehaviorOrder::kAsDeclared:
      for (const std::string& behavior : Behaviors(f)) {
        for (const auto& [name, tag] : kBehaviorTags) {
          if (name == behavior && std::find(tags.begin(), tags.end(), tag) == tags.end()) {
            tags.emplace_back(tag);
          }
        }
      }
      return;
  }
}

std::vector<std::string> TagsOf(const pb::FieldDescriptor& f, const PackageProfile& profile) {
  std::vector<std::string> tags;
  switch (profile.help_style.tag_order) {
    case SchemaTagOrder::kPresenceDeprecationKind:
      AddRequiredTag(f, tags);
      if (!io::IsRequired(f)) AddOptionalTag(f, tags);
      AddDeprecationTag(f, tags);
      AddTypeTag(f, tags);
      AddSensitiveTag(f, tags);
      AddBehaviorTags(f, BehaviorOrder::kByNumber, tags);
      break;
    case SchemaTagOrder::kRequiredKindDeprecation:
      AddRequiredTag(f, tags);
      AddOptionalTag(f, tags);
      AddTypeTag(f, tags);
      AddDeprecationTag(f, tags);
      AddSensitiveTag(f, tags);
      AddBehaviorTags(f, BehaviorOrder::kByNumber, tags);
      break;
    case SchemaTagOrder::kRequiredDeprecationKindOptional:
      AddRequiredTag(f, tags);
      AddDeprecationTag(f, tags);
      AddTypeTag(f, tags);
      AddOptionalTag(f, tags);
      AddSensitiveTag(f, tags);
      AddBehaviorTags(f, BehaviorOrder::kIdentifierFirst, tags);
      break;
    case SchemaTagOrder::kTimeTypeRequiredBehaviors:
      AddTimeTag(f, tags);
      AddRequiredTag(f, tags);
      AddBehaviorTags(f, BehaviorOrder::kIdentifierFirst, tags);
      AddSensitiveTag(f, tags);
      AddDeprecationTag(f, tags);
      AddMapTag(f, tags);
      AddOptionalTag(f, tags);
      break;
    case SchemaTagOrder::kDeprecationRequiredKind:
      AddDeprecationTag(f, tags);
      AddRequiredTag(f, tags);
      AddOptionalTag(f, tags);
      AddTypeTag(f, tags);
      AddSensitiveTag(f, tags);
      AddBehaviorTags(f, BehaviorOrder::kAsDeclared, tags);
      break;
    case SchemaTagOrder::kRequiredKindBehaviorsSensitive:
      AddRequiredTag(f, tags);
      AddTimeTag(f, tags);
      AddMapTag(f, tags);
      AddOptionalTag(f, tags);
      AddBehaviorTags(f, BehaviorOrder::kByNumber, tags);
      AddSensitiveTag(f, tags);
      AddDeprecationTag(f, tags);
      break;
    case SchemaTagOrder::kRequiredKindBehaviorsMap:
      AddRequiredTag(f, tags);
      AddTimeTag(f, tags);
      AddOptionalTag(f, tags);
      AddDeprecationTag(f, tags);
      AddSensitiveTag(f, tags);
      AddBehaviorTags(f, BehaviorOrder::kByNumber, tags);
      AddMapTag(f, tags);
      break;
  }
  return tags;
}

class SchemaWriter {
 public:
  SchemaWriter(FieldSelection selection, const PackageProfile& profile)
      : selection_(selection), profile_(profile) {}

  // The "children" member of a message's entry, when it has fields that take flags.
  void Children(const pb::Descriptor& type, int depth) {
    std::vector<const pb::FieldDescriptor*> fields;
    for (int i = 0; i < type.field_count(); ++i) {
      if (TakesFlags(*type.field(i), selection_)) fields.push_back(type.field(i));
    }
    if (fields.empty()) return;
    std::sort(fields.begin(), fields.end(),
              [](const pb::FieldDescriptor* a, const pb::FieldDescriptor* b) {
                return a->name() < b->name();
              });
    w_.Member("children");
    w_.BeginNested();
    for (const pb::FieldDescriptor* f : fields) {
      w_.Member(f->name());
      Field(*f, depth);
    }
    w_.End();
  }

  Writer& writer() { return w_; }

 private:
  // The type word, and for a message the children of its own.
  void Type(const pb::FieldDescriptor& f) {
    w_.Member("type");
    if (f.is_map()) {
      w_.String("map");
      return;
    }
    switch (f.cpp_type()) {
      case pb::FieldDescriptor::CPPTYPE_MESSAGE:
        if (io::IsTimestamp(*f.message_type())) {
          w_.String("timestamp");
        } else if (io::IsDuration(*f.message_type())) {
          w_.String("duration");
        } else {
          w_.String("structure");
        }
        return;
      case pb::FieldDescriptor::CPPTYPE_ENUM:
        w_.String("enum");
        return;
      default:
        w_.String(pb::FieldDescriptor::TypeName(f.type()));
    }
  }

  bool IsStructure(const pb::FieldDescriptor& f) const {
    return f.cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE && !f.is_map() &&
           !io::IsTimestamp(*f.message_type()) && !io::IsDuration(*f.message_type());
  }

  // A key or value of a map: name, type and a message's children.
  void MapPart(const pb::FieldDescriptor& part, int depth) {
    w_.BeginNested();
    w_.Member("name");
    w_.String(part.name());
    Type(part);
    if (IsStructure(part) && depth < kMaxStructureDepth) Children(*part.message_type(), depth + 1);
    w_.End();
  }

  void Field(const pb::FieldDescriptor& f, int depth) {
    w_.BeginNested();
    w_.Member("name");
    w_.String(f.name());
    if (f.is_repeated() && !f.is_map()) {
      w_.Member("is_list");
      w_.True();
    }
    Type(f);
    if (std::vector<std::string> tags = TagsOf(f, profile_); !tags.empty()) {
      w_.Member("tags");
      w_.Strings(tags);
    }
    if (std::vector<std::string> lines = FieldDescriptionLines(f); !lines.empty()) {
      w_.Member("comments");
      w_.Strings(lines);
    }
    if (const pb::OneofDescriptor* oneof = RealOneof(f)) {
      std::vector<std::string> others;
      for (int i = 0; i < oneof->field_count(); ++i) {
        if (oneof->field(i) != &f) others.push_back(oneof->field(i)->name());
      }
      if (!others.empty()) {
        w_.Member("oneofs");
        w_.Strings(others);
      }
    }
    if (f.is_map()) {
      w_.Member("children");
      w_.BeginNested();
      w_.Member("key");
      MapPart(*f.message_type()->map_key(), depth + 1);
      w_.Member("value");
      MapPart(*f.message_type()->map_value(), depth + 1);
      w_.End();
    } else if (IsStructure(f) && depth < kMaxStructureDepth) {
      if (f.is_repeated()) {
        const FieldSelection outer = selection_;
        selection_ = ListElementSelection(outer);
        Children(*f.message_type(), depth + 1);
        selection_ = outer;
      } else {
        Children(*f.message_type(), depth + 1);
      }
    }
    if (f.cpp_type() == pb::FieldDescriptor::CPPTYPE_ENUM) {
      const pb::EnumDescriptor* e = f.enum_type();
      w_.Member("enum_values");
      w_.BeginArray();
      for (int i = 0; i < e->value_count(); ++i) {
        w_.Item();
        w_.BeginNested();
        w_.Member("name");
        w_.String("\"" + e->value(i)->name() + "\"");
        w_.Member("type");
        w_.String("enum_value");
        if (auto lines = CommentLines(CommentOf(e->full_name() + "." + e->value(i)->name()));
            !lines.empty()) {
          w_.Member("comments");
          w_.Strings(lines);
        }
        w_.End();
      }
      w_.EndArray();
    }
    w_.End();
  }

  FieldSelection selection_;
  const PackageProfile& profile_;
  Writer w_;
};

}  // namespace

bool WritesRequestSchema(const pb::Descriptor& request, FieldSelection selection,
                         const PackageProfile& profile) {
  if (profile.help_style.empty_request_schema == EmptyRequestSchema::kWritten) return true;
  for (int i = 0; i < request.field_count(); ++i) {
    if (TakesFlags(*request.field(i), selection)) return true;
  }
  return false;
}

std::string RequestSchemaText(const pb::Descriptor& request, FieldSelection selection,
                              const PackageProfile& profile) {
  SchemaWriter s(selection, profile);
  s.writer().Begin();
  s.writer().Member("type");
  s.writer().String("structure");
  s.Children(request, 0);
  s.writer().End();
  return s.writer().Take();
}

FieldSelection ListElementSelection(FieldSelection selection) {
  return selection == FieldSelection::kUpdate ? FieldSelection::kAll : selection;
}

std::string JsonListSchemaText(const pb::Descriptor& element, FieldSelection selection,
                               const PackageProfile& profile) {
  SchemaWriter s(ListElementSelection(selection), profile);
  s.writer().Begin();
  s.writer().Member("is_list");
  s.writer().True();
  s.writer().Member("type");
  s.writer().String("structure");
  s.Children(element, 1);
  s.writer().End();
  return s.writer().Take();
}

}  // namespace quorix::cli::engine
