#include "cli/engine/request_flags.h"

#include <google/protobuf/message.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "base/text.h"
#include "cli/core/annotations.h"
#include "cli/engine/field_value.h"
#include "cli/engine/method_calls.h"
#include "cli/engine/naming.h"
#include "cli/engine/oneof_exclusions.h"
#include "cli/engine/schema_facts.h"
#include "cli/engine/usage_entry.h"
#include "cli/flags/builtin_values.h"
#include "cli/flags/flag_set_ops.h"
#include "cli/input/input.h"
#include "cli/output/field_behavior.h"
#include "cli/runtime/errors/errors.h"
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

// Copies one singular non-message field.
void CopyScalar(const pb::Message& from, pb::Message* to, const pb::FieldDescriptor* f) {
  const pb::Reflection* rf = from.GetReflection();
  const pb::Reflection* rt = to->GetReflection();
  switch (f->cpp_type()) {
    case pb::FieldDescriptor::CPPTYPE_STRING:
      rt->SetString(to, f, rf->GetString(from, f));
      break;
    case pb::FieldDescriptor::CPPTYPE_INT32:
      rt->SetInt32(to, f, rf->GetInt32(from, f));
      break;
    case pb::FieldDescriptor::CPPTYPE_INT64:
      rt->SetInt64(to, f, rf->GetInt64(from, f));
      break;
    case pb::FieldDescriptor::CPPTYPE_UINT32:
      rt->SetUInt32(to, f, rf->GetUInt32(from, f));
      break;
    case pb::FieldDescriptor::CPPTYPE_UINT64:
      rt->SetUInt64(to, f, rf->GetUInt64(from, f));
      break;
    case pb::FieldDescriptor::CPPTYPE_BOOL:
      rt->SetBool(to, f, rf->GetBool(from, f));
      break;
    case pb::FieldDescriptor::CPPTYPE_FLOAT:
      rt->SetFloat(to, f, rf->GetFloat(from, f));
      break;
    case pb::FieldDescriptor::CPPTYPE_DOUBLE:
      rt->SetDouble(to, f, rf->GetDouble(from, f));
      break;
    case pb::FieldDescriptor::CPPTYPE_ENUM:
      rt->SetEnumValue(to, f, rf->GetEnumValue(from, f));
      break;
    case pb::FieldDescriptor::CPPTYPE_MESSAGE:
      break;
  }
}

class Composer {
 public:
  Composer(const PackageProfile& profile, std::vector<std::string>* warnings)
      : profile_(profile), warnings_(warnings) {}

  // The level's message, or null when none of its flags was given (the root always).
  Result<std::unique_ptr<pb::Message>> Compose(const Level& level, bool root) {
    std::unique_ptr<pb::Message> out(level.holder->New());
    out->CopyFrom(*level.holder);
    const pb::Reflection* r = out->GetReflection();
    if (level.presence) Warn(*level.presence);
    for (const FlagField& ff : level.own) Warn(ff);

    for (const OneofGroup& group : level.oneofs) {
      int given = 0;
      for (const OneofMember& m : group.members) given += flags::HasChanged(m.Set()) ? 1 : 0;
      if (given > 1)
        return Fail(errors::NewBadInputError(Error("only one field from oneOf can be set")));
      for (const OneofMember& m : group.members) {
        if (m.scalar) {
          Warn(*m.scalar);
          if (flags::HasChanged(*m.scalar_set)) {
            if (m.scalar->kind == FlagField::Kind::kEnum) {
              r->SetEnumValue(out.get(), m.field, m.scalar->enum_value->Number());
            } else if (IsTimeKind(*m.scalar)) {
              SetTime(*m.scalar, out.get());
            } else {
              CopyScalar(*m.scalar_holder, out.get(), m.field);
            }
          }
          continue;
        }
        auto sub = Compose(*m.message, /*root=*/false);
        if (!sub) return Fail(sub.error());
        if (*sub) r->MutableMessage(out.get(), m.field)->CopyFrom(**sub);
      }
    }

    for (const auto& child : level.nested) {
      if (child->json_list) {
        const FlagField& ff = *child->json_list;
        Warn(ff);
        const std::string& text = *ff.json_text;
        if (!ff.flag->Changed() || text.empty() || text == "[]") continue;
        // The JSON reader would take a lone object for a one-element list; the flag holds a
        // list.
        if (nlohmann::json parsed =
                nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
            !parsed.is_discarded() && !parsed.is_array()) {
          return Fail(errors::NewBadInputError(Error("read protojson from --" +
                                                     std::string(ff.flag->ShownName()) +
                                                     ": the value is not a JSON list")));
        }
        std::unique_ptr<pb::Message> fresh(out->New());
        if (Status s = io::UnmarshalJSONFlag(fresh.get(), ff.field->json_name(),
                                             ff.flag->ShownName(), text);
            !s)
          return Fail(s.error());
        r->ClearField(out.get(), ff.field);
        const pb::Reflection* fr = fresh->GetReflection();
        for (int i = 0; i < fr->FieldSize(*fresh, ff.field); ++i)
          r->AddMessage(out.get(), ff.field)->CopyFrom(fr->GetRepeatedMessage(*fresh, ff.field, i));
        continue;
      }
      auto sub = Compose(*child, /*root=*/false);
      if (!sub) return Fail(sub.error());
      if (*sub) {
        r->MutableMessage(out.get(), child->field)->CopyFrom(**sub);
      } else {
        r->ClearField(out.get(), child->field);
      }
    }

    for (const FlagField& ff : level.own) {
      if (IsTimeKind(ff) && ff.flag->Changed()) SetTime(ff, out.get());
      if (ff.kind == FlagField::Kind::kEnumList && ff.flag->Changed()) {
        for (int32_t n : ff.enum_list_value->Numbers()) r->AddEnumValue(out.get(), ff.field, n);
        continue;
      }
      if (ff.kind != FlagField::Kind::kEnum) continue;
      r->SetEnumValue(out.get(), ff.field, ff.enum_value->Number());
      if (std::string_view m = ff.enum_value->DeprecationMessage();
          !m.empty() && ff.flag->Changed())
        warnings_->emplace_back(m);
    }

    if (!root && !flags::HasChanged(*level.set)) return std::unique_ptr<pb::Message>();
    // A meaningful-empty message given "false" is asked to be absent.
    if (level.presence && level.presence->flag->Changed() && !level.presence_value)
      return std::unique_ptr<pb::Message>();
    return out;
  }

 private:
  static bool IsTimeKind(const FlagField& ff) {
    return ff.kind == FlagField::Kind::kTimestamp || ff.kind == FlagField::Kind::kDuration;
  }

  static void SetTime(const FlagField& ff, pb::Message* out) {
    const pb::Message* value = nullptr;
    if (ff.timestamp_value != nullptr) value = ff.timestamp_value->Value();
    if (ff.duration_value != nullptr) value = ff.duration_value->Value();
    if (value == nullptr) return;
    out->GetReflection()->MutableMessage(out, ff.field)->CopyFrom(*value);
  }

  void Warn(const FlagField& ff) {
    if (!ff.flag->Changed() || ff.deprecation == nullptr) return;
    auto dep = FieldDeprecation(*ff.deprecation);
    if (!dep || dep->description.empty()) return;
    std::string text = "--" + std::string(ff.flag->ShownName()) + " flag is deprecated";
    switch (profile_.deprecation_warning) {
      case DeprecationWarning::kWithDate:
        if (!dep->effective_at.empty()) text += " and will be removed on " + dep->effective_at;
        text += ". " + DeprecationSentence(dep->description);
        break;
      case DeprecationWarning::kWithoutDate:
        text += ". " + dep->description;
        break;
    }
    warnings_->push_back(std::move(text));
  }

  const PackageProfile& profile_;
  std::vector<std::string>* warnings_;
};

void CollectEnums(const Level& level, std::map<const flags::Flag*, const FlagField*>& out) {
  for (const FlagField& ff : level.own) {
    if (ff.kind == FlagField::Kind::kEnum || ff.kind == FlagField::Kind::kEnumList)
      out[ff.flag] = &ff;
  }
  for (const auto& child : level.nested) CollectEnums(*child, out);
  for (const OneofGroup& g : level.oneofs) {
    for (const OneofMember& m : g.members) {
      if (m.message) CollectEnums(*m.message, out);
      if (m.scalar && m.scalar->kind == FlagField::Kind::kEnum) out[m.scalar->flag] = &*m.scalar;
    }
  }
}

void AnnotateLevel(const Level& level, flags::FlagSet& command_flags) {
  for (const OneofGroup& g : level.oneofs) {
    std::vector<std::vector<std::string>> names(g.members.size());
    for (size_t i = 0; i < g.members.size(); ++i) {
      for (const auto& f : g.members[i].Set().Shared()) names[i].emplace_back(f->Name());
    }
    for (size_t i = 0; i < g.members.size(); ++i) {
      std::vector<std::string> others;
      for (size_t j = 0; j < g.members.size(); ++j) {
        if (j != i) others.insert(others.end(), names[j].begin(), names[j].end());
      }
      std::sort(others.begin(), others.end());
      // A oneof's only member excludes nothing: its flags carry no list at all.
      if (others.empty()) continue;
      for (const std::string& name : names[i]) {
        if (flags::Flag* flag = command_flags.Lookup(name))
          flag->SetAnnotation(kMutuallyExclusiveFlag, others);
      }
    }
    for (const OneofMember& m : g.members) {
      if (m.message) AnnotateLevel(*m.message, command_flags);
    }
  }
  for (const auto& child : level.nested) AnnotateLevel(*child, command_flags);
}

void MarkExclusions(const flags::Flag& flag, std::vector<std::string> entries,
                    flags::FlagSet& command_flags) {
  if (entries.empty()) return;
  std::sort(entries.begin(), entries.end());
  if (flags::Flag* f = command_flags.Lookup(flag.Name()))
    f->SetAnnotation(kMutuallyExclusiveFlag, entries);
}

// Every flag below `level` gets the entries of the other members of each oneof that
// encloses it (`inherited` holds those of the oneofs above the level).
void AnnotateCollapsed(const Level& level, const std::vector<std::string>& inherited,
                       flags::FlagSet& command_flags) {
  if (level.presence) MarkExclusions(*level.presence->flag, inherited, command_flags);
  if (level.json_list) MarkExclusions(*level.json_list->flag, inherited, command_flags);
  for (const FlagField& ff : level.own) MarkExclusions(*ff.flag, inherited, command_flags);
  for (const auto& child : level.nested) AnnotateCollapsed(*child, inherited, command_flags);
  for (const OneofGroup& g : level.oneofs) {
    std::vector<std::vector<std::string>> entries;
    for (const OneofMember& m : g.members) entries.push_back(OneofMemberEntries(m));
    for (size_t i = 0; i < g.members.size(); ++i) {
      std::vector<std::string> mine = inherited;
      for (size_t j = 0; j < g.members.size(); ++j) {
        if (j != i) mine.insert(mine.end(), entries[j].begin(), entries[j].end());
      }
      const OneofMember& m = g.members[i];
      if (m.message) {
        AnnotateCollapsed(*m.message, mine, command_flags);
      } else {
        MarkExclusions(*m.scalar->flag, mine, command_flags);
      }
    }
  }
}

}  // namespace

std::unique_ptr<RequestFlags> RequestFlags::Build(const pb::Descriptor& request,
                                                  const PackageProfile& profile,
                                                  FieldSelection selection,
                                                  LabelEdits label_edits) {
  std::unique_ptr<RequestFlags> rf(new RequestFlags());
  rf->profile_ = &profile;
  rf->selection_ = selection;
  Builder builder(profile, selection, label_edits, &rf->json_texts_, &rf->relative_labels_);
  builder.root_type_ = &request;
  rf->root_ = builder.BuildLevel(&request, nullptr, "", "", false, true, 0);
  return rf;
}

std::vector<const FlagField*> RequestFlags::EnumFields() const {
  std::map<const flags::Flag*, const FlagField*> by_flag;
  CollectEnums(*root_, by_flag);
  std::vector<const FlagField*> out;
  for (const auto& f : root_->set->Shared()) {
    if (auto it = by_flag.find(f.get()); it != by_flag.end()) out.push_back(it->second);
  }
  return out;
}

void RequestFlags::AnnotateOneofExclusions(flags::FlagSet& command_flags) const {
  switch (profile_->help_style.exclusion_lists) {
    case ExclusionLists::kOtherMembersFlags:
      AnnotateLevel(*root_, command_flags);
      return;
    case ExclusionLists::kEnclosingOneofsCollapsed:
      AnnotateCollapsed(*root_, {}, command_flags);
      return;
    case ExclusionLists::kEnclosingOneofsInnermostFirst:
      AnnotateExclusionsInnermostFirst(*root_, command_flags);
      return;
  }
}

Result<std::unique_ptr<pb::Message>> RequestFlags::Apply(std::vector<std::string>* warnings) const {
  std::vector<std::string> ignored;
  Composer composer(*profile_, warnings != nullptr ? warnings : &ignored);
  return composer.Compose(*root_, /*root=*/true);
}

}  // namespace quorix::cli::engine
