#include "vosdk/proto/sanitize/secret_texts.h"

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "quorix/annotations.pb.h"
#include "vosdk/proto/registry/read_message.h"
#include "vosdk/proto/tokensanitizer/held_secrets.h"

namespace vosdk::proto {
namespace {

namespace pb = google::protobuf;
using tokensanitizer::SecretKind;

bool IsText(const pb::FieldDescriptor& field) {
  return field.type() == pb::FieldDescriptor::TYPE_STRING;
}

bool IsSecretText(const pb::FieldDescriptor& field) {
  return IsText(field) && (field.options().GetExtension(quorix::sensitive) ||
                           field.options().GetExtension(quorix::credentials));
}

// The message fields to walk into: an Any holds bytes, not fields.
const pb::Descriptor* InnerType(const pb::FieldDescriptor& field) {
  const pb::Descriptor* type = field.message_type();
  if (type == nullptr || type->well_known_type() == pb::Descriptor::WELLKNOWNTYPE_ANY) {
    return nullptr;
  }
  return type;
}

// Reachability over the graph of message types, which may have cycles.
bool Reaches(const pb::Descriptor& root) {
  std::vector<const pb::Descriptor*> pending{&root};
  std::unordered_set<const pb::Descriptor*> seen{&root};
  while (!pending.empty()) {
    const pb::Descriptor* type = pending.back();
    pending.pop_back();
    for (int i = 0; i < type->field_count(); ++i) {
      const pb::FieldDescriptor& field = *type->field(i);
      if (IsSecretText(field)) return true;
      const pb::Descriptor* inner = InnerType(field);
      if (inner != nullptr && seen.insert(inner).second) pending.push_back(inner);
    }
  }
  return false;
}

class Answers {
 public:
  bool Get(const pb::Descriptor& type) {
    {
      std::shared_lock lock(mu_);
      if (auto it = known_.find(&type); it != known_.end()) return it->second;
    }
    const bool reaches = Reaches(type);
    std::unique_lock lock(mu_);
    known_.emplace(&type, reaches);
    return reaches;
  }

 private:
  std::shared_mutex mu_;
  std::unordered_map<const pb::Descriptor*, bool> known_;
};

Answers& Known() {
  static Answers* answers = new Answers();
  return *answers;
}

void Hold(const pb::Message& message, int depth) {
  if (depth > kMaxNesting) return;
  const pb::Reflection& reflection = *message.GetReflection();
  std::vector<const pb::FieldDescriptor*> fields;
  reflection.ListFields(message, &fields);
  for (const pb::FieldDescriptor* field : fields) {
    if (IsSecretText(*field)) {
      const SecretKind kind = field->options().GetExtension(quorix::credentials)
                                  ? SecretKind::kToken
                                  : SecretKind::kPassword;
      if (field->is_repeated()) {
        for (int i = 0; i < reflection.FieldSize(message, field); ++i) {
          tokensanitizer::HoldSecret(reflection.GetRepeatedString(message, field, i), kind);
        }
      } else {
        tokensanitizer::HoldSecret(reflection.GetString(message, field), kind);
      }
      continue;
    }
    const pb::Descriptor* inner = InnerType(*field);
    if (inner == nullptr || !Known().Get(*inner)) continue;
    if (field->is_repeated()) {
      for (int i = 0; i < reflection.FieldSize(message, field); ++i) {
        Hold(reflection.GetRepeatedMessage(message, field, i), depth + 1);
      }
    } else {
      Hold(reflection.GetMessage(message, field), depth + 1);
    }
  }
}

}  // namespace

bool CarriesSecretTexts(const pb::Descriptor& type) { return Known().Get(type); }

void HoldSecretTexts(const pb::Message& message) {
  if (CarriesSecretTexts(*message.GetDescriptor())) Hold(message, 0);
}

}  // namespace vosdk::proto
