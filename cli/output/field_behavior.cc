#include "cli/output/field_behavior.h"

#include "buf/validate/validate.pb.h"
#include "quorix/annotations.pb.h"
#include "vosdk/proto/fieldmask/protobuf/behavior.h"
#include "vosdk/proto/textformat/walk.h"

namespace quorix::cli::io {

namespace pb = google::protobuf;

namespace {

// Messages built in code can nest without end; the walk stops here.
constexpr int kMaxCleanDepth = 1000;

bool HasBehavior(const pb::FieldDescriptor& field, ::quorix::FieldBehavior behavior) {
  return vosdk::fieldmask::protobuf::HasFieldBehavior(field, behavior);
}

void Clean(pb::Message* message, const FieldTest& test, int depth) {
  if (message == nullptr || depth > kMaxCleanDepth) return;
  const pb::Reflection* r = message->GetReflection();
  for (const pb::FieldDescriptor* field : vosdk::proto::textformat::SetFieldsInOrder(*message)) {
    if (test(*field, *message)) {
      r->ClearField(message, field);
      continue;
    }
    if (field->cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE) continue;
    if (field->is_map()) {
      const pb::FieldDescriptor* value = field->message_type()->map_value();
      if (value->cpp_type() != pb::FieldDescriptor::CPPTYPE_MESSAGE) continue;
      const int size = r->FieldSize(*message, field);
      for (int i = 0; i < size; ++i) {
        pb::Message* entry = r->MutableRepeatedMessage(message, field, i);
        Clean(entry->GetReflection()->MutableMessage(entry, value), test, depth + 1);
      }
    } else if (field->is_repeated()) {
      const int size = r->FieldSize(*message, field);
      for (int i = 0; i < size; ++i)
        Clean(r->MutableRepeatedMessage(message, field, i), test, depth + 1);
    } else {
      Clean(r->MutableMessage(message, field), test, depth + 1);
    }
  }
}

}  // namespace

bool IsRequired(const pb::FieldDescriptor& field) {
  const pb::FieldOptions& options = field.options();
  if (!options.HasExtension(buf::validate::field)) return false;
  const buf::validate::FieldRules& rules = options.GetExtension(buf::validate::field);
  return rules.has_required() && rules.required();
}

bool IsOneofRequired(const pb::OneofDescriptor& oneof) {
  const pb::OneofOptions& options = oneof.options();
  if (!options.HasExtension(buf::validate::oneof)) return false;
  const buf::validate::OneofRules& rules = options.GetExtension(buf::validate::oneof);
  return rules.has_required() && rules.required();
}

bool IsFieldDeprecated(const pb::FieldDescriptor& field) {
  return field.options().has_deprecated() && field.options().deprecated();
}

bool IsOutputOnly(const pb::FieldDescriptor& field) {
  return HasBehavior(field, ::quorix::OUTPUT_ONLY) ||
         HasBehavior(field, ::quorix::PUBLIC_OUTPUT_ONLY);
}

bool IsIdentifier(const pb::FieldDescriptor& field) {
  return HasBehavior(field, ::quorix::IDENTIFIER);
}

bool IsMeaningfulEmpty(const pb::FieldDescriptor& field) {
  return HasBehavior(field, ::quorix::MEANINGFUL_EMPTY_VALUE);
}

bool IsTimestamp(const pb::Descriptor& type) {
  return type.full_name() == "google.protobuf.Timestamp";
}
bool IsDuration(const pb::Descriptor& type) {
  return type.full_name() == "google.protobuf.Duration";
}
bool IsAny(const pb::Descriptor& type) { return type.full_name() == "google.protobuf.Any"; }
bool IsWellKnown(const pb::Descriptor& type) {
  return IsTimestamp(type) || IsDuration(type) || IsAny(type);
}

void CleanProtoFields(pb::Message* message, const FieldTest& test) { Clean(message, test, 0); }

void RemoveOutputOnlyFields(pb::Message* message) {
  CleanProtoFields(message, [](const pb::FieldDescriptor& field, const pb::Message&) {
    return IsOutputOnly(field);
  });
}

}  // namespace quorix::cli::io
