#include "vosdk/proto/sanitize/sanitize.h"

#include <google/protobuf/descriptor.pb.h>

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "quorix/annotations.pb.h"
#include "vosdk/proto/registry/registry.h"
#include "vosdk/proto/tokensanitizer/token_sanitizer.h"

namespace vosdk::proto {
namespace {

namespace pb = google::protobuf;

// Messages nested deeper than this (only messages built in code get there; decoding
// stops far earlier) are cleared rather than walked, and an Any packed that deep
// becomes an empty Empty: nothing below the limit reaches a log unsanitised.
constexpr int kMaxDepth = 1000;

enum class Action {
  kHide,         // a `sensitive` field
  kCredentials,  // a `credentials` field
  kAny,          // an Any, single or list
  kRecurse,      // a message whose type has a sanitizer: single, list, map or oneof member
};

struct Step {
  const pb::FieldDescriptor* field;
  Action action;
};

// The fields of one type that sanitizing touches, in declaration order.
using Plan = std::vector<Step>;

bool IsAny(const pb::Descriptor& type) {
  return type.well_known_type() == pb::Descriptor::WELLKNOWNTYPE_ANY;
}

bool IsSensitive(const pb::FieldDescriptor& field) {
  return field.options().GetExtension(quorix::sensitive);
}

bool IsCredentials(const pb::FieldDescriptor& field) {
  return field.options().GetExtension(quorix::credentials);
}

// Whether the type's own fields need sanitizing (without looking into message fields).
bool HasOwnTargets(const pb::Descriptor& type) {
  for (int i = 0; i < type.field_count(); ++i) {
    const pb::FieldDescriptor& field = *type.field(i);
    if (IsSensitive(field) || IsCredentials(field)) return true;
    if (field.message_type() != nullptr && IsAny(*field.message_type())) return true;
  }
  return false;
}

// Reachability over the graph of message types, which may have cycles.
bool ReachesTargets(const pb::Descriptor& root) {
  if (IsAny(root)) return true;
  std::vector<const pb::Descriptor*> pending{&root};
  std::unordered_set<const pb::Descriptor*> seen{&root};
  while (!pending.empty()) {
    const pb::Descriptor* type = pending.back();
    pending.pop_back();
    if (HasOwnTargets(*type)) return true;
    for (int i = 0; i < type->field_count(); ++i) {
      const pb::Descriptor* child = type->field(i)->message_type();
      if (child != nullptr && seen.insert(child).second) pending.push_back(child);
    }
  }
  return false;
}

// Plans by type, computed once per type and then only read.
class PlanCache {
 public:
  bool HasSanitizer(const pb::Descriptor& type) { return !Get(type).empty() || IsAny(type); }

  const Plan& Get(const pb::Descriptor& type) {
    {
      std::shared_lock lock(mutex_);
      auto it = plans_.find(&type);
      if (it != plans_.end()) return *it->second;
    }
    auto plan = std::make_unique<Plan>(Build(type));
    std::unique_lock lock(mutex_);
    auto [it, inserted] = plans_.emplace(&type, std::move(plan));
    return *it->second;
  }

 private:
  static Plan Build(const pb::Descriptor& type) {
    Plan plan;
    if (!ReachesTargets(type)) return plan;
    for (int i = 0; i < type.field_count(); ++i) {
      const pb::FieldDescriptor* field = type.field(i);
      if (IsSensitive(*field)) {
        plan.push_back({field, Action::kHide});
      } else if (IsCredentials(*field)) {
        plan.push_back({field, Action::kCredentials});
      } else if (const pb::Descriptor* child = field->message_type()) {
        if (IsAny(*child)) {
          plan.push_back({field, Action::kAny});
        } else if (ReachesTargets(*child)) {
          plan.push_back({field, Action::kRecurse});
        }
      }
    }
    return plan;
  }

  std::shared_mutex mutex_;
  std::unordered_map<const pb::Descriptor*, std::unique_ptr<const Plan>> plans_;
};

PlanCache& Plans() {
  static PlanCache* cache = new PlanCache();
  return *cache;
}

bool InRealOneof(const pb::FieldDescriptor& field) {
  return field.real_containing_oneof() != nullptr;
}

void SanitizeMessage(pb::Message& message, int depth);

// The Any rule: decode with the registered type, sanitize, encode again; whatever
// cannot be decoded or encoded becomes an empty google.protobuf.Empty.
void SanitizeAny(pb::Message& any, int depth) {
  const pb::Descriptor* type = any.GetDescriptor();
  const pb::Reflection* reflection = any.GetReflection();
  const pb::FieldDescriptor* url_field = type->FindFieldByNumber(1);
  const pb::FieldDescriptor* value_field = type->FindFieldByNumber(2);
  if (depth <= kMaxDepth) {
    auto unpacked =
        UnpackAny(reflection->GetString(any, url_field), reflection->GetString(any, value_field));
    if (unpacked) {
      pb::Message& inner = **unpacked;
      if (IsAny(*inner.GetDescriptor())) {
        // An Any packed in an Any would otherwise carry its payload through unread.
        SanitizeAny(inner, depth + 1);
      } else {
        SanitizeMessage(inner, depth + 1);
      }
      std::string value;
      if (inner.SerializeToString(&value)) {
        reflection->SetString(&any, url_field, TypeUrl(*inner.GetDescriptor()));
        reflection->SetString(&any, value_field, std::move(value));
        return;
      }
    }
  }
  reflection->SetString(&any, url_field, std::string(kTypeUrlPrefix) + "google.protobuf.Empty");
  reflection->SetString(&any, value_field, std::string());
}

void Hide(pb::Message& message, const pb::FieldDescriptor& field) {
  const pb::Reflection* reflection = message.GetReflection();
  const std::string hidden(kHidden);
  if (field.is_map()) {
    reflection->ClearField(&message, &field);
    const pb::Descriptor* entry_type = field.message_type();
    const pb::FieldDescriptor* key = entry_type->map_key();
    const pb::FieldDescriptor* value = entry_type->map_value();
    if (key->type() == pb::FieldDescriptor::TYPE_STRING &&
        value->type() == pb::FieldDescriptor::TYPE_STRING) {
      pb::Message* entry = reflection->AddMessage(&message, &field);
      entry->GetReflection()->SetString(entry, key, hidden);
      entry->GetReflection()->SetString(entry, value, hidden);
    }
    return;
  }
  if (field.is_repeated()) {
    reflection->ClearField(&message, &field);
    if (field.cpp_type() == pb::FieldDescriptor::CPPTYPE_STRING) {
      reflection->AddString(&message, &field, hidden);
    }
    return;
  }
  // A oneof keeps its state unless this member is the one set.
  if (InRealOneof(field) && !reflection->HasField(message, &field)) return;
  switch (field.cpp_type()) {
    case pb::FieldDescriptor::CPPTYPE_STRING:
      reflection->SetString(&message, &field, hidden);
      break;
    case pb::FieldDescriptor::CPPTYPE_BOOL:
      reflection->SetBool(&message, &field, false);
      break;
    case pb::FieldDescriptor::CPPTYPE_INT32:
      reflection->SetInt32(&message, &field, 0);
      break;
    case pb::FieldDescriptor::CPPTYPE_INT64:
      reflection->SetInt64(&message, &field, 0);
      break;
    case pb::FieldDescriptor::CPPTYPE_UINT32:
      reflection->SetUInt32(&message, &field, 0);
      break;
    case pb::FieldDescriptor::CPPTYPE_UINT64:
      reflection->SetUInt64(&message, &field, 0);
      break;
    case pb::FieldDescriptor::CPPTYPE_FLOAT:
      reflection->SetFloat(&message, &field, 0);
      break;
    case pb::FieldDescriptor::CPPTYPE_DOUBLE:
      reflection->SetDouble(&message, &field, 0);
      break;
    case pb::FieldDescriptor::CPPTYPE_ENUM:
      reflection->SetEnumValue(&message, &field, 0);
      break;
    case pb::FieldDescriptor::CPPTYPE_MESSAGE:
      reflection->ClearField(&message, &field);
      break;
  }
}

void MaskCredentials(pb::Message& message, const pb::FieldDescriptor& field) {
  const pb::Reflection* reflection = message.GetReflection();
  if (field.cpp_type() != pb::FieldDescriptor::CPPTYPE_STRING ||
      field.type() == pb::FieldDescriptor::TYPE_BYTES) {
    Hide(message, field);  // a token is a text; anything else marked so is hidden whole
    return;
  }
  if (field.is_repeated()) {
    for (int i = 0; i < reflection->FieldSize(message, &field); ++i) {
      reflection->SetRepeatedString(
          &message, &field, i,
          tokensanitizer::MaskCredentialsField(reflection->GetRepeatedString(message, &field, i),
                                               kHidden));
    }
    return;
  }
  if (InRealOneof(field) && !reflection->HasField(message, &field)) return;
  reflection->SetString(
      &message, &field,
      tokensanitizer::MaskCredentialsField(reflection->GetString(message, &field), kHidden));
}

// Runs `visit` on each present message of a message-typed field: the single value, or
// each element of a list or map.
template <typename Visit>
void ForEachMessage(pb::Message& message, const pb::FieldDescriptor& field, Visit visit) {
  const pb::Reflection* reflection = message.GetReflection();
  if (field.is_repeated()) {
    for (int i = 0; i < reflection->FieldSize(message, &field); ++i) {
      visit(*reflection->MutableRepeatedMessage(&message, &field, i));
    }
  } else if (reflection->HasField(message, &field)) {
    visit(*reflection->MutableMessage(&message, &field));
  }
}

void SanitizeMessage(pb::Message& message, int depth) {
  if (depth > kMaxDepth) {
    message.Clear();
    return;
  }
  if (IsAny(*message.GetDescriptor())) {
    SanitizeAny(message, depth);
    return;
  }
  for (const Step& step : Plans().Get(*message.GetDescriptor())) {
    switch (step.action) {
      case Action::kHide:
        Hide(message, *step.field);
        break;
      case Action::kCredentials:
        MaskCredentials(message, *step.field);
        break;
      case Action::kAny:
        ForEachMessage(message, *step.field,
                       [depth](pb::Message& any) { SanitizeAny(any, depth + 1); });
        break;
      case Action::kRecurse:
        ForEachMessage(message, *step.field,
                       [depth](pb::Message& inner) { SanitizeMessage(inner, depth + 1); });
        break;
    }
  }
}

}  // namespace

bool HasSanitizer(const pb::Descriptor& type) { return Plans().HasSanitizer(type); }

bool HidesValue(const pb::FieldDescriptor& field) {
  return IsSensitive(field) || IsCredentials(field);
}

void HideField(pb::Message* message, const pb::FieldDescriptor& field) {
  if (message != nullptr) Hide(*message, field);
}

void Sanitize(pb::Message* message) {
  if (message == nullptr) return;
  SanitizeMessage(*message, 0);
}

}  // namespace vosdk::proto
