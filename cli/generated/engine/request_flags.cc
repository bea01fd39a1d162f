#include "cli/generated/engine/request_flags.h"

#include <google/protobuf/message.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "cli/core/annotations.h"
#include "cli/flags/builtin_values.h"
#include "cli/flags/flag_set_ops.h"
#include "cli/generated/engine/field_value.h"
#include "cli/generated/engine/naming.h"
#include "cli/generated/engine/schema_facts.h"
#include "cli/generated/engine/usage_entry.h"
#include "cli/internal/errors/errors.h"
#include "cli/internal/io/field_behavior.h"
#include "cli/internal/io/input.h"
#include "quorix/annotations.pb.h"

namespace quorix::cli::engine {

namespace pb = google::protobuf;

namespace {

// Message types can refer to themselves; flags stop at this depth.
constexpr int kMaxDepth = 32;

std::unique_ptr<pb::Message> NewMessage(const pb::Descriptor* type) {
  const pb::Message* prototype = pb::MessageFactory::generated_factory()->GetPrototype(type);
  return std::unique_ptr<pb::Message>(prototype->New());
}

bool IsMessageField(const pb::FieldDescriptor& f) {
  return f.cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE && !f.is_map();
}

// Fields whose value has no flag kind yet (well-known message types, maps and lists of
// other kinds) are left out rather than offered with a wrong syntax.
bool HasFlagKind(const pb::FieldDescriptor& f) {
  if (f.cpp_type() == pb::FieldDescriptor::CPPTYPE_ENUM) return !f.is_repeated();
  if (IsMessageField(f)) return !io::IsWellKnown(*f.message_type());
  return IsBindableField(f);
}

std::vector<flags::EnumValue> EnumValuesOf(const pb::FieldDescriptor& field) {
  const pb::EnumDescriptor* e = field.enum_type();
  const bool required = io::IsRequired(field);
  std::vector<flags::EnumValue> values;
  for (int i = 0; i < e->value_count(); ++i) {
    const pb::EnumValueDescriptor* v = e->value(i);
    if (v->number() == 0 && required) continue;
    std::string name = v->name();
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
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
  j["effectiveAt"] = d.effective_at;
  j["description"] = d.description;
  return j.dump();
}

std::string Kebab(const pb::FieldDescriptor& f) { return SnakeToKebab(f.name()); }

class Builder {
 public:
  Builder(const Profile& profile, FieldSelection selection,
          std::vector<std::unique_ptr<std::string>>* json_texts, RelativeLabelFlags* labels)
      : profile_(profile), selection_(selection), json_texts_(json_texts), labels_(labels) {}

  std::unique_ptr<Level> BuildLevel(const pb::Descriptor* type, const pb::FieldDescriptor* field,
                                    std::string path, std::string prefix, bool in_member,
                                    int depth) {
    auto level = std::make_unique<Level>();
    level->type = type;
    level->field = field;
    level->path = std::move(path);
    level->in_oneof_member = in_member;
    level->holder = NewMessage(type);
    level->set = std::make_unique<flags::FlagSet>();
    level->set->SetSortFlags(false);

    std::vector<const pb::FieldDescriptor*> nested;
    for (int i = 0; i < type->field_count(); ++i) {
      const pb::FieldDescriptor* f = type->field(i);
      if (!TakesFlags(*f, selection_) || !HasFlagKind(*f) || RealOneof(*f) != nullptr) continue;
      if (IsMessageField(*f)) {
        nested.push_back(f);
        continue;
      }
      level->own.push_back(Define(*level->set, level->holder.get(), f, FieldPath(*level, *f),
                                  prefix + Kebab(*f), in_member));
      if (selection_ == FieldSelection::kUpdate && IsMetadataLabels(*level, *f))
        DefineRelativeLabels(*level, f, prefix + Kebab(*f), in_member);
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
        child = JsonListLevel(*level, f, prefix + Kebab(*f), in_member);
      } else {
        if (depth >= kMaxDepth) continue;
        child =
            BuildLevel(f->message_type(), f, FieldPath(*level, *f),
                       field == nullptr && type == root_type_ ? prefix : prefix + Kebab(*f) + "-",
                       in_member, depth + 1);
      }
      level->set->AddFlagSet(*child->set);
      level->nested.push_back(std::move(child));
    }
    for (int o = 0; o < type->real_oneof_decl_count(); ++o) {
      const pb::OneofDescriptor* oneof = type->oneof_decl(o);
      OneofGroup group;
      group.oneof = oneof;
      for (int m = 0; m < oneof->field_count(); ++m) {
        const pb::FieldDescriptor* f = oneof->field(m);
        if (!TakesFlags(*f, selection_) || !HasFlagKind(*f)) continue;
        OneofMember member;
        member.field = f;
        if (IsMessageField(*f)) {
          if (depth >= kMaxDepth) continue;
          member.message = BuildLevel(f->message_type(), f, FieldPath(*level, *f),
                                      prefix + Kebab(*f) + "-", /*in_member=*/true, depth + 1);
        } else {
          member.scalar_holder = NewMessage(type);
          member.scalar_set = std::make_unique<flags::FlagSet>();
          member.scalar_set->SetSortFlags(false);
          member.scalar = Define(*member.scalar_set, member.scalar_holder.get(), f,
                                 FieldPath(*level, *f), prefix + Kebab(*f), in_member);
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

  void Annotate(flags::Flag& flag, const pb::FieldDescriptor& f, const std::string& path,
                bool in_member) {
    flag.SetAnnotation(kFieldMask, {path});
    if (selection_ != FieldSelection::kUpdate && !in_member && io::IsRequired(f))
      flag.SetAnnotation(kRequiredFlag, {"true"});
    if (auto dep = FieldDeprecation(f); dep && !dep->effective_at.empty())
      flag.SetAnnotation(kDeprecationDetails, {DeprecationDetailsJSON(*dep)});
  }

  FlagField Define(flags::FlagSet& set, pb::Message* holder, const pb::FieldDescriptor* f,
                   const std::string& path, std::string name, bool in_member) {
    FlagField ff;
    ff.field = f;
    Text usage = Text::Borrowed(CommentOf(f->full_name()));
    if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_ENUM) {
      std::vector<flags::EnumValue> values = EnumValuesOf(*f);
      auto value = std::make_unique<flags::EnumFlag>(values);
      ff.kind = FlagField::Kind::kEnum;
      ff.enum_value = value.get();
      ff.flag = &set.Var(std::move(value), Text(name), std::move(usage));
    } else {
      ff.kind = FlagField::Kind::kBound;
      ff.flag = &set.Var(NewFieldValue(holder, f), Text(name), std::move(usage));
      if (f->cpp_type() == pb::FieldDescriptor::CPPTYPE_BOOL && !f->is_repeated())
        ff.flag->SetNoOptDefVal("true");
    }
    Annotate(*ff.flag, *f, path, in_member);
    return ff;
  }

  static bool IsMetadataLabels(const Level& level, const pb::FieldDescriptor& f) {
    return level.path == "metadata" && f.name() == "labels" && f.is_map() &&
           f.message_type()->map_key()->cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING &&
           f.message_type()->map_value()->cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING;
  }

  // An update changes labels relative to the current resource's with these two flags.
  void DefineRelativeLabels(Level& level, const pb::FieldDescriptor* f, const std::string& name,
                            bool in_member) {
    const std::string path = FieldPath(level, *f);
    const std::string comment(CommentOf(f->full_name()));
    labels_->field = f;
    FlagField add;
    add.field = f;
    add.kind = FlagField::Kind::kLabelsAdd;
    add.flag = &level.set->StringToStringVar(&labels_->add_values, Text(name + "-add"), {},
                                             Text("Add values to " + comment));
    Annotate(*add.flag, *f, path, in_member);
    labels_->add = add.flag;
    level.own.push_back(add);
    FlagField remove;
    remove.field = f;
    remove.kind = FlagField::Kind::kLabelsRemove;
    remove.flag = &level.set->StringSliceVar(&labels_->remove_values, Text(name + "-remove"), {},
                                             Text("Remove values from " + comment));
    Annotate(*remove.flag, *f, path, in_member);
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
    Annotate(*ff.flag, *f, level->path, in_member);
    ff.flag->SetAnnotation(kJsonList, {"true"});
    ff.flag->SetAnnotation(kJsonSchema, {JsonListSchemaText(*f->message_type(), selection_)});
    level->json_list = ff;
    return level;
  }

  const Profile& profile_;
  FieldSelection selection_;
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
  Composer(const Profile& profile, std::vector<std::string>* warnings)
      : profile_(profile), warnings_(warnings) {}

  // The level's message, or null when none of its flags was given (the root always).
  Result<std::unique_ptr<pb::Message>> Compose(const Level& level, bool root) {
    std::unique_ptr<pb::Message> out(level.holder->New());
    out->CopyFrom(*level.holder);
    const pb::Reflection* r = out->GetReflection();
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
        std::unique_ptr<pb::Message> fresh(out->New());
        if (Status s =
                io::UnmarshalJSONFlag(fresh.get(), ff.field->json_name(), ff.flag->Name(), text);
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
      if (ff.kind != FlagField::Kind::kEnum) continue;
      r->SetEnumValue(out.get(), ff.field, ff.enum_value->Number());
      if (std::string_view m = ff.enum_value->DeprecationMessage();
          !m.empty() && ff.flag->Changed())
        warnings_->emplace_back(m);
    }

    if (!root && !flags::HasChanged(*level.set)) return std::unique_ptr<pb::Message>();
    return out;
  }

 private:
  void Warn(const FlagField& ff) {
    if (!ff.flag->Changed()) return;
    auto dep = FieldDeprecation(*ff.field);
    if (!dep || dep->description.empty()) return;
    std::string text = "--" + std::string(ff.flag->Name()) + " flag is deprecated";
    if (profile_.deprecation_warning == DeprecationWarning::kWithDate && !dep->effective_at.empty())
      text += " and will be removed on " + dep->effective_at;
    text += ". " + DeprecationSentence(dep->description);
    warnings_->push_back(std::move(text));
  }

  const Profile& profile_;
  std::vector<std::string>* warnings_;
};

void CollectEnums(const Level& level, std::map<const flags::Flag*, const FlagField*>& out) {
  for (const FlagField& ff : level.own) {
    if (ff.kind == FlagField::Kind::kEnum) out[ff.flag] = &ff;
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

}  // namespace

bool TakesFlags(const pb::FieldDescriptor& field, FieldSelection selection) {
  if (io::IsOutputOnly(field)) return false;
  if (selection == FieldSelection::kCreate && io::IsIdentifier(field)) return false;
  if (selection == FieldSelection::kUpdate && HasBehavior(field, "IMMUTABLE") &&
      !io::IsIdentifier(field))
    return false;
  return true;
}

std::unique_ptr<RequestFlags> RequestFlags::Build(const pb::Descriptor& request,
                                                  const Profile& profile,
                                                  FieldSelection selection) {
  std::unique_ptr<RequestFlags> rf(new RequestFlags());
  rf->profile_ = &profile;
  rf->selection_ = selection;
  Builder builder(profile, selection, &rf->json_texts_, &rf->relative_labels_);
  builder.root_type_ = &request;
  rf->root_ = builder.BuildLevel(&request, nullptr, "", "", false, 0);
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
  AnnotateLevel(*root_, command_flags);
}

Result<std::unique_ptr<pb::Message>> RequestFlags::Apply(std::vector<std::string>* warnings) const {
  std::vector<std::string> ignored;
  Composer composer(*profile_, warnings != nullptr ? warnings : &ignored);
  return composer.Compose(*root_, /*root=*/true);
}

}  // namespace quorix::cli::engine
