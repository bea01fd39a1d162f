#include "cli/engine/request_flags_builder.h"

#include <google/protobuf/message.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "base/text.h"
#include "cli/core/annotations.h"
#include "cli/engine/field_value.h"
#include "cli/engine/method_calls.h"
#include "cli/engine/naming.h"
#include "cli/engine/schema_facts.h"
#include "cli/engine/usage_entry.h"
#include "cli/flags/builtin_values.h"
#include "cli/output/field_behavior.h"
#include "quorix/annotations.pb.h"

namespace quorix::cli::engine {

namespace pb = google::protobuf;

namespace {

// Message types can refer to themselves; flags stop at this depth.
constexpr int kMaxDepth = 32;

bool IsMessageField(const pb::FieldDescriptor& f) {
  return f.cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE && !f.is_map();
}

// A single timestamp or duration: one flag of its own kind, not a nested level.
bool IsTimeField(const pb::FieldDescriptor& f) {
  return IsMessageField(f) && !f.is_repeated() &&
         (io::IsTimestamp(*f.message_type()) || io::IsDuration(*f.message_type()));
}

// Fields whose value has no flag kind yet (other well-known message types, maps and lists
// of other kinds) are left out rather than offered with a wrong syntax.
bool HasFlagKind(const pb::FieldDescriptor& f) {
  if (f.cpp_type() == pb::FieldDescriptor::CPPTYPE_ENUM) return true;
  if (IsTimeField(f)) return true;
  if (IsMessageField(f)) return !io::IsWellKnown(*f.message_type());
  return IsBindableField(f);
}

bool IsResourceMetadata(const pb::FieldDescriptor& f) {
  return IsMessageField(f) && f.message_type()->full_name() == "quorix.common.v1.ResourceMetadata";
}

bool OnlyMemberOfRequiredOneof(const pb::FieldDescriptor& f) {
  const pb::OneofDescriptor* oneof = RealOneof(f);
  return oneof != nullptr && oneof->field_count() == 1 && io::IsOneofRequired(*oneof);
}

std::vector<flags::EnumValue> EnumValuesOf(const pb::FieldDescriptor& field, bool omit_zero,
                                           EnumValueNames names) {
  const pb::EnumDescriptor* e = field.enum_type();
  std::vector<flags::EnumValue> values;
  for (int i = 0; i < e->value_count(); ++i) {
    const pb::EnumValueDescriptor* v = e->value(i);
    if (v->number() == 0 && omit_zero) continue;
    std::string name =
        AsciiLowered(names == EnumValueNames::kStripPrefix ? StripEnumPrefix(e->name(), v->name())
                                                           : std::string_view(v->name()));
    std::string deprecation;
    if (v->options().deprecated()) {
      deprecation = "value " + name + " is deprecated";
      if (v->options().HasExtension(::quorix::enum_value_deprecation_details)) {
        const auto& d = v->options().GetExtension(::quorix::enum_value_deprecation_details);
        if (!d.description().empty()) deprecation = DeprecationSentence(d.description());
      }
    }
    values.push_back({v->number(), Text(name), Text(deprecation)});
  }
  std::stable_sort(
      values.begin(), values.end(),
      [](const flags::EnumValue& a, const flags::EnumValue& b) { return a.index < b.index; });
  return values;
}

std::string DeprecationDetailsJSON(const Deprecation& d) {
  nlohmann::ordered_json j;
  if (!d.effective_at.empty()) j["effectiveAt"] = d.effective_at;
  j["description"] = d.description;
  return j.dump();
}

std::string Kebab(const pb::FieldDescriptor& f) { return SnakeToKebab(f.name()); }

class Builder {
 public:
  Builder(const PackageProfile& profile, FieldSelection selection, LabelEdits label_edits,
          std::vector<std::unique_ptr<std::string>>* json_texts, RelativeLabelFlags* labels)
      : profile_(profile),
        selection_(selection),
        relative_labels_(label_edits == LabelEdits::kRelative),
        json_texts_(json_texts),
        labels_(labels) {}

  std::unique_ptr<Level> BuildLevel(const pb::Descriptor* type, const pb::FieldDescriptor* field,
                                    std::string path, std::string prefix, bool in_member,
                                    bool chain_required, int depth,
                                    const pb::FieldDescriptor* inherited_deprecation = nullptr) {
    auto level = std::make_unique<Level>();
    level->type = type;
    level->field = field;
    if (profile_.deprecation_warning == DeprecationWarning::kWithoutDate) {
      level->deprecated_by =
          field != nullptr && FieldDeprecation(*field) ? field : inherited_deprecation;
    }
    level->path = std::move(path);
    level->in_oneof_member = in_member;
    level->flag_prefix = prefix.empty() ? prefix : prefix.substr(0, prefix.size() - 1);
    level->chain_required = chain_required;
    level->marks_required = MarksRequired();
    level->holder = NewMessage(type);
    level->set = std::make_unique<flags::FlagSet>();
    level->set->SetSortFlags(false);
    if (field != nullptr) DefinePresence(*level);

    std::vector<const pb::FieldDescriptor*> nested;
    for (int i = 0; i < type->field_count(); ++i) {
      const pb::FieldDescriptor* f = type->field(i);
      if (!TakesFlags(*f, selection_) || !Offers(*f) || RealOneof(*f) != nullptr) continue;
      if (IsMessageField(*f) && !IsTimeField(*f)) {
        nested.push_back(f);
        continue;
      }
      level->own.push_back(Define(*level->set, level->holder.get(), f, FieldPath(*level, *f),
                                  prefix + Leaf(*f), *level));
      if (selection_ == FieldSelection::kUpdate && relative_labels_ && IsMetadataLabels(*level, *f))
        DefineRelativeLabels(*level, f, prefix + Leaf(*f), in_member);
    }
    if (profile_.nested_set_order == NestedSetOrder::kByFieldName) {
      std::stable_sort(nested.begin(), nested.end(),
                       [](const pb::FieldDescriptor* a, const pb::FieldDescriptor* b) {
                         return a->name() < b->name();
                       });
    }
    for (const pb::FieldDescriptor* f : nested) {
      std::unique_ptr<Level> child;
      if (f->is_repeated()) {
        child = JsonListLevel(*level, f, prefix + Leaf(*f), in_member);
      } else {
        if (depth >= kMaxDepth) continue;
        child = BuildLevel(f->message_type(), f, FieldPath(*level, *f),
                           prefix + Part(*level, *f, /*member=*/false), in_member,
                           ChildChain(*level, *f), depth + 1, level->deprecated_by);
      }
      child->heading_required = HeadingRequired(*level, *f);
      level->set->AddFlagSet(*child->set);
      level->nested.push_back(std::move(child));
    }
    for (int o = 0; o < type->real_oneof_decl_count(); ++o) {
      const pb::OneofDescriptor* oneof = type->oneof_decl(o);
      OneofGroup group;
      group.oneof = oneof;
      group.marks_required = MarksRequired();
      group.heading_required =
          group.marks_required && io::IsOneofRequired(*oneof) &&
          (profile_.required_mark != RequiredMark::kAncestorChain || level->chain_required);
      for (int m = 0; m < oneof->field_count(); ++m) {
        const pb::FieldDescriptor* f = oneof->field(m);
        if (!TakesFlags(*f, selection_) || !Offers(*f)) continue;
        OneofMember member;
        member.field = f;
        if (IsMessageField(*f) && !IsTimeField(*f)) {
          if (depth >= kMaxDepth) continue;
          member.message = BuildLevel(f->message_type(), f, FieldPath(*level, *f),
                                      prefix + Part(*level, *f, /*member=*/true),
                                      /*in_member=*/true, ChildChain(*level, *f), depth + 1,
                                      level->deprecated_by);
          member.message->heading_required = HeadingRequired(*level, *f);
        } else {
          member.scalar_holder = NewMessage(type);
          member.scalar_set = std::make_unique<flags::FlagSet>();
          member.scalar_set->SetSortFlags(false);
          member.scalar = Define(*member.scalar_set, member.scalar_holder.get(), f,
                                 FieldPath(*level, *f), prefix + Leaf(*f), *level);
        }
        level->set->AddFlagSet(member.Set());
        group.members.push_back(std::move(member));
      }
      if (!group.members.empty()) level->oneofs.push_back(std::move(group));
    }
    return level;
  }

  const pb::Descriptor* root_type_ = nullptr;

 private:
  static std::string FieldPath(const Level& level, const pb::FieldDescriptor& f) {
    return level.path.empty() ? f.name() : level.path + "." + f.name();
  }

  // Whether `f` has a flag kind; under presence flags an empty well-known message whose
  // emptiness is meaningful (`google.protobuf.Empty`) is offered by its boolean alone.
  bool Offers(const pb::FieldDescriptor& f) const {
    if (HasFlagKind(f)) return true;
    return profile_.meaningful_empty_flags == MeaningfulEmptyFlags::kPresenceFlag &&
           IsMessageField(f) && !f.is_repeated() &&
           f.message_type()->full_name() == "google.protobuf.Empty" &&
           HasBehavior(f, "MEANINGFUL_EMPTY_VALUE");
  }

  bool IsRoot(const Level& level) const {
    return level.field == nullptr && level.type == root_type_;
  }

  // The name of a field that takes one flag.
  std::string Leaf(const pb::FieldDescriptor& f) const {
    return profile_.flag_naming == FlagNaming::kPathWithoutSpecAndMetadata ? FieldWords(f.name())
                                                                           : Kebab(f);
  }

  // What a message field (a nested level or a oneof member) adds to its fields' names.
  std::string Part(const Level& parent, const pb::FieldDescriptor& f, bool member) const {
    switch (profile_.flag_naming) {
      case FlagNaming::kPathBelowTopLevelMessages:
        // Only the resource's own top-level parts: another top-level message (a preflight
        // request's `context`) names its flags.
        return !member && IsRoot(parent) && (f.name() == "metadata" || f.name() == "spec")
                   ? ""
                   : Kebab(f) + "-";
      case FlagNaming::kPathWithoutSpecAndMetadata:
        return f.name() == "spec" || IsResourceMetadata(f) ? "" : FieldWords(f.name()) + "-";
    }
    return Kebab(f) + "-";
  }

  // Whether `f`, a field of `level`, counts as required for its flag's mark.
  bool CountsRequired(const Level& level, const pb::FieldDescriptor& f) const {
    switch (profile_.required_mark) {
      case RequiredMark::kOwnRuleOutsideOneofMembers:
        return !level.in_oneof_member && io::IsRequired(f);
      case RequiredMark::kAncestorChain:
        return level.chain_required && (io::IsRequired(f) || OnlyMemberOfRequiredOneof(f));
    }
    return false;
  }

  // Whether the fields of the message field `f` of `level` may count as required: the
  // top-level metadata and spec are left out of the chain.
  bool ChildChain(const Level& level, const pb::FieldDescriptor& f) const {
    if (IsRoot(level) && (f.name() == "metadata" || f.name() == "spec")) return true;
    return CountsRequired(level, f);
  }

  bool HeadingRequired(const Level& level, const pb::FieldDescriptor& f) const {
    if (!MarksRequired()) return false;
    return profile_.required_mark == RequiredMark::kAncestorChain ? CountsRequired(level, f)
                                                                  : io::IsRequired(f);
  }

  // An update marks no flag required (Annotate), and so no heading either, whatever the
  // profile's required rule.
  bool MarksRequired() const { return selection_ != FieldSelection::kUpdate; }

  // An enum offers no value 0 when its field is required: by the schema's own rule, or
  // under the ancestor chain when the field counts as required; unless the profile offers
  // it.
  // Update requests mark nothing required, so under the ancestor chain their enums keep
  // value 0.
  bool OmitsZero(const Level& level, const pb::FieldDescriptor& f) const {
    if (profile_.required_enum_zero == RequiredEnumZero::kOffered) return false;
    if (profile_.required_mark == RequiredMark::kAncestorChain)
      return selection_ != FieldSelection::kUpdate && CountsRequired(level, f);
    return io::IsRequired(f);
  }

  // The boolean of a meaningful-empty message: named by the message's own path.
  void DefinePresence(Level& level) {
    if (profile_.meaningful_empty_flags != MeaningfulEmptyFlags::kPresenceFlag ||
        !HasBehavior(*level.field, "MEANINGFUL_EMPTY_VALUE"))
      return;
    const std::string name =
        level.flag_prefix.empty() ? FieldWords(level.field->name()) : level.flag_prefix;
    FlagField ff;
    ff.field = level.field;
    ff.kind = FlagField::Kind::kPresence;
    ff.flag = &level.set->BoolVar(&level.presence_value, Text(name), false,
                                  Text::Borrowed(CommentOf(level.field->full_name())));
    ff.deprecation = level.deprecated_by != nullptr   ? level.deprecated_by
                     : FieldDeprecation(*level.field) ? level.field
                                                      : nullptr;
    Annotate(*ff.flag, ff.deprecation, level.path, /*required=*/false);
    level.presence = ff;
  }

  // The field whose deprecation a flag of `f`, a field of `level`, carries: its own, or
  // (without dates) that of the nearest deprecated message field above it.
  const pb::FieldDescriptor* DeprecationOf(const Level& level, const pb::FieldDescriptor& f) const {
    if (FieldDeprecation(f)) return &f;
    return level.deprecated_by;
  }

  void Annotate(flags::Flag& flag, const pb::FieldDescriptor* deprecation, const std::string& path,
                bool required) {
    flag.SetAnnotation(kFieldMask, {path});
    if (selection_ != FieldSelection::kUpdate && required)
      flag.SetAnnotation(kRequiredFlag, {"true"});
    if (deprecation == nullptr) return;
    auto dep = FieldDeprecation(*deprecation);
    if (!dep) return;
    const bool annotated = profile_.deprecation_warning == DeprecationWarning::kWithDate
                               ? !dep->effective_at.empty()
                               : !dep->effective_at.empty() || !dep->description.empty();
    if (annotated) flag.SetAnnotation(kDeprecationDetails, {DeprecationDetailsJSON(*dep)});
  }

  FlagField Define(flags::FlagSet& set, pb::Message* holder, const pb::FieldDescriptor* f,
                   const std::string& path, std::string name, const Level& level) {
    FlagField ff;
    ff.field = f;
    Text usage = Text::Borrowed(CommentOf(f->full_name()));
    if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_ENUM && f->is_repeated()) {
      // A list offers every value, 0 included, whatever its rules.
      auto value = std::make_unique<flags::SliceEnumFlag>(
          EnumValuesOf(*f, /*omit_zero=*/false, profile_.enum_value_names));
      ff.kind = FlagField::Kind::kEnumList;
      ff.enum_list_value = value.get();
      ff.flag = &set.Var(std::move(value), Text(name), std::move(usage));
    } else if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_ENUM) {
      std::vector<flags::EnumValue> values =
          EnumValuesOf(*f, OmitsZero(level, *f), profile_.enum_value_names);
      auto value = std::make_unique<flags::EnumFlag>(values);
      ff.kind = FlagField::Kind::kEnum;
      ff.enum_value = value.get();
      ff.flag = &set.Var(std::move(value), Text(name), std::move(usage));
    } else if (IsTimeField(*f) && io::IsTimestamp(*f->message_type())) {
      auto value = std::make_unique<flags::TimestampFlag>();
      ff.kind = FlagField::Kind::kTimestamp;
      ff.timestamp_value = value.get();
      ff.flag = &set.Var(std::move(value), Text(name), std::move(usage));
    } else if (IsTimeField(*f)) {
      auto value = std::make_unique<flags::DurationFlag>();
      ff.kind = FlagField::Kind::kDuration;
      ff.duration_value = value.get();
      ff.flag = &set.Var(std::move(value), Text(name), std::move(usage));
    } else {
      ff.kind = FlagField::Kind::kBound;
      ff.flag = &set.Var(NewFieldValue(holder, f), Text(name), std::move(usage));
      if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_BOOL && !f->is_repeated())
        ff.flag->SetNoOptDefVal("true");
    }
    ff.deprecation = DeprecationOf(level, *f);
    Annotate(*ff.flag, ff.deprecation, path, CountsRequired(level, *f));
    ff.flag->SetSecret(IsSensitive(*f));
    return ff;
  }

  static bool IsMetadataLabels(const Level& level, const pb::FieldDescriptor& f) {
    return level.path == "metadata" && f.name() == "labels" && f.is_map() &&
           f.message_type()->map_key()->cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING &&
           f.message_type()->map_value()->cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING;
  }

  // An update changes labels relative to the current resource's with these two flags.
  void DefineRelativeLabels(Level& level, const pb::FieldDescriptor* f, const std::string& name,
                            bool /*in_member*/) {
    const std::string path = FieldPath(level, *f);
    const std::string comment(CommentOf(f->full_name()));
    labels_->field = f;
    FlagField add;
    add.field = f;
    add.kind = FlagField::Kind::kLabelsAdd;
    add.flag = &level.set->StringToStringVar(&labels_->add_values, Text(name + "-add"), {},
                                             Text("Add values to " + comment));
    add.deprecation = DeprecationOf(level, *f);
    Annotate(*add.flag, add.deprecation, path, CountsRequired(level, *f));
    labels_->add = add.flag;
    level.own.push_back(add);
    FlagField remove;
    remove.field = f;
    remove.kind = FlagField::Kind::kLabelsRemove;
    remove.flag = &level.set->StringSliceVar(&labels_->remove_values, Text(name + "-remove"), {},
                                             Text("Remove values from " + comment));
    remove.deprecation = add.deprecation;
    Annotate(*remove.flag, remove.deprecation, path, CountsRequired(level, *f));
    remove.flag->SetAnnotation(kForceReset, {"true"});
    labels_->remove = remove.flag;
    level.own.push_back(remove);
  }

  std::unique_ptr<Level> JsonListLevel(const Level& parent, const pb::FieldDescriptor* f,
                                       std::string name, bool in_member) {
    auto level = std::make_unique<Level>();
    level->type = f->message_type();
    level->field = f;
    level->path = FieldPath(parent, *f);
    level->in_oneof_member = in_member;
    level->set = std::make_unique<flags::FlagSet>();
    level->set->SetSortFlags(false);
    json_texts_->push_back(std::make_unique<std::string>());
    std::string* text = json_texts_->back().get();
    FlagField ff;
    ff.field = f;
    ff.kind = FlagField::Kind::kJsonList;
    ff.json_text = text;
    ff.flag =
        &level->set->StringVar(text, Text(name), "", Text::Borrowed(CommentOf(f->full_name())));
    ff.deprecation = DeprecationOf(parent, *f);
    Annotate(*ff.flag, ff.deprecation, level->path, CountsRequired(parent, *f));
    ff.flag->SetAnnotation(kJsonList, {"true"});
    ff.flag->SetSecret(HoldsSensitive(*f->message_type()));
    ff.flag->SetAnnotation(kJsonSchema,
                           {JsonListSchemaText(*f->message_type(), selection_, profile_)});
    level->json_list = ff;
    return level;
  }

  const PackageProfile& profile_;
  FieldSelection selection_;
  // An update's labels also take --labels-add and --labels-remove.
  bool relative_labels_;
  std::vector<std::unique_ptr<std::string>>* json_texts_;
  RelativeLabelFlags* labels_;
};

}  // namespace

std::unique_ptr<Level> BuildRequestLevels(const pb::Descriptor& request,
                                          const PackageProfile& profile, FieldSelection selection,
                                          LabelEdits label_edits,
                                          std::vector<std::unique_ptr<std::string>>* json_texts,
                                          RelativeLabelFlags* labels) {
  Builder builder(profile, selection, label_edits, json_texts, labels);
  builder.root_type_ = &request;
  return builder.BuildLevel(&request, nullptr, "", "", false, true, 0);
}

}  // namespace quorix::cli::engine
