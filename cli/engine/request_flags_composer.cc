#include "cli/engine/request_flags_composer.h"

#include <google/protobuf/message.h>

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

#include "cli/engine/schema_facts.h"
#include "cli/flags/flag_set_ops.h"
#include "cli/input/input.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::engine {

namespace pb = google::protobuf;

namespace {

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

}  // namespace

Result<std::unique_ptr<pb::Message>> ComposeRequest(const Level& root,
                                                    const PackageProfile& profile,
                                                    std::vector<std::string>* warnings) {
  Composer composer(profile, warnings);
  return composer.Compose(root, /*root=*/true);
}

}  // namespace quorix::cli::engine
