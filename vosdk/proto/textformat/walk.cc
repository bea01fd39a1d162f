#include "vosdk/proto/textformat/walk.h"

#include <google/protobuf/descriptor.pb.h>

#include <algorithm>
#include <string>

#include "vosdk/proto/registry/registry.h"

namespace vosdk::proto::textformat {

namespace pb = google::protobuf;

bool IsSet(const pb::Message& message, const pb::FieldDescriptor& field) {
  const pb::Reflection* reflection = message.GetReflection();
  if (field.is_repeated()) return reflection->FieldSize(message, &field) > 0;
  // HasField answers presence where the field has it, and "not the zero value" for a
  // proto3 field without it.
  return reflection->HasField(message, &field);
}

std::vector<const pb::FieldDescriptor*> SetFieldsInOrder(const pb::Message& message) {
  const pb::Descriptor* type = message.GetDescriptor();
  if (type->options().map_entry()) return {type->map_key(), type->map_value()};
  // The runtime's listing reads the presence bits directly, much faster than asking for
  // each field, and sets out the same fields (those IsSet counts) by number.
  std::vector<const pb::FieldDescriptor*> fields;
  message.GetReflection()->ListFields(message, &fields);
  auto regular_end = fields.end();
  if (type->extension_range_count() > 0) {
    regular_end =
        std::stable_partition(fields.begin(), fields.end(),
                              [](const pb::FieldDescriptor* f) { return !f->is_extension(); });
  }
  const auto declared_before = [](const pb::FieldDescriptor* a, const pb::FieldDescriptor* b) {
    return a->index() < b->index();
  };
  if (!std::is_sorted(fields.begin(), regular_end, declared_before)) {
    std::sort(fields.begin(), regular_end, declared_before);
  }
  return fields;
}

namespace {

// Orders two map entries by their keys (field 1 of the entry).
bool KeyLess(const pb::Message& a, const pb::Message& b) {
  const pb::FieldDescriptor* key = a.GetDescriptor()->map_key();
  const pb::Reflection* ra = a.GetReflection();
  const pb::Reflection* rb = b.GetReflection();
  switch (key->cpp_type()) {
    case pb::FieldDescriptor::CPPTYPE_INT32:
      return ra->GetInt32(a, key) < rb->GetInt32(b, key);
    case pb::FieldDescriptor::CPPTYPE_INT64:
      return ra->GetInt64(a, key) < rb->GetInt64(b, key);
    case pb::FieldDescriptor::CPPTYPE_UINT32:
      return ra->GetUInt32(a, key) < rb->GetUInt32(b, key);
    case pb::FieldDescriptor::CPPTYPE_UINT64:
      return ra->GetUInt64(a, key) < rb->GetUInt64(b, key);
    case pb::FieldDescriptor::CPPTYPE_BOOL:
      return !ra->GetBool(a, key) && rb->GetBool(b, key);
    case pb::FieldDescriptor::CPPTYPE_STRING:
      return ra->GetString(a, key) < rb->GetString(b, key);
    default:
      return false;  // no other kind can be a map key
  }
}

}  // namespace

std::vector<const pb::Message*> MapEntriesByKey(const pb::Message& message,
                                                const pb::FieldDescriptor& field) {
  const pb::Reflection* reflection = message.GetReflection();
  const int size = reflection->FieldSize(message, &field);
  std::vector<const pb::Message*> entries;
  entries.reserve(size);
  for (int i = 0; i < size; ++i) {
    entries.push_back(&reflection->GetRepeatedMessage(message, &field, i));
  }
  std::stable_sort(entries.begin(), entries.end(),
                   [](const pb::Message* a, const pb::Message* b) { return KeyLess(*a, *b); });
  return entries;
}

std::unique_ptr<pb::Message> ExpandAny(const pb::Message& any) {
  const pb::Descriptor* type = any.GetDescriptor();
  if (type->well_known_type() != pb::Descriptor::WELLKNOWNTYPE_ANY) return nullptr;
  const pb::Reflection* reflection = any.GetReflection();
  std::string scratch_url;
  std::string scratch_value;
  const std::string& url =
      reflection->GetStringReference(any, type->FindFieldByNumber(1), &scratch_url);
  const std::string& value =
      reflection->GetStringReference(any, type->FindFieldByNumber(2), &scratch_value);
  auto unpacked = UnpackAny(url, value);
  if (!unpacked) return nullptr;
  return std::move(*unpacked);
}

}  // namespace vosdk::proto::textformat
