#include "cli/input/message_text.h"

#include <fmt/format.h>

#include <string>
#include <vector>

#include "base/text.h"
#include "base/text_fault.h"

namespace quorix::cli::io {
namespace {

namespace pb = google::protobuf;

Status CheckFields(const pb::Message& message, const std::string& prefix);

std::string Join(const std::string& prefix, std::string_view name) {
  return prefix.empty() ? std::string(name) : prefix + "." + std::string(name);
}

// The text of a map key for a path; keys of other kinds are numbers or truth values.
std::string KeyText(const pb::Message& entry, const pb::FieldDescriptor* key) {
  const pb::Reflection* r = entry.GetReflection();
  switch (key->cpp_type()) {
    case pb::FieldDescriptor::CPPTYPE_STRING:
      return Quote(r->GetString(entry, key));
    case pb::FieldDescriptor::CPPTYPE_INT32:
      return std::to_string(r->GetInt32(entry, key));
    case pb::FieldDescriptor::CPPTYPE_INT64:
      return std::to_string(r->GetInt64(entry, key));
    case pb::FieldDescriptor::CPPTYPE_UINT32:
      return std::to_string(r->GetUInt32(entry, key));
    case pb::FieldDescriptor::CPPTYPE_UINT64:
      return std::to_string(r->GetUInt64(entry, key));
    case pb::FieldDescriptor::CPPTYPE_BOOL:
      return r->GetBool(entry, key) ? "true" : "false";
    default:
      return "?";
  }
}

Status CheckMap(const pb::Message& message, const pb::FieldDescriptor* field,
                const std::string& path) {
  const pb::Reflection* r = message.GetReflection();
  const pb::FieldDescriptor* key = field->message_type()->map_key();
  const pb::FieldDescriptor* value = field->message_type()->map_value();
  for (int i = 0; i < r->FieldSize(message, field); ++i) {
    const pb::Message& entry = r->GetRepeatedMessage(message, field, i);
    const pb::Reflection* er = entry.GetReflection();
    if (key->type() == pb::FieldDescriptor::TYPE_STRING) {
      // A key that cannot be passed on is not shown either.
      if (std::string_view fault = TextFault(er->GetString(entry, key)); !fault.empty()) {
        return Fail(fmt::format("{}: a key {}", path, fault));
      }
    }
    const std::string at = fmt::format("{}[{}]", path, KeyText(entry, key));
    if (value->type() == pb::FieldDescriptor::TYPE_STRING) {
      if (Status s = CheckText(at, er->GetString(entry, value)); !s) return s;
    } else if (value->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE) {
      if (Status s = CheckFields(er->GetMessage(entry, value), at); !s) return s;
    }
  }
  return Ok();
}

Status CheckFields(const pb::Message& message, const std::string& prefix) {
  const pb::Reflection* r = message.GetReflection();
  std::vector<const pb::FieldDescriptor*> fields;
  r->ListFields(message, &fields);  // only fields that are set: strings empty by default pass
  for (const pb::FieldDescriptor* field : fields) {
    const std::string path = Join(prefix, field->name());
    if (field->is_map()) {
      if (Status s = CheckMap(message, field, path); !s) return s;
      continue;
    }
    // Bytes fields hold bytes, not text.
    const bool text = field->type() == pb::FieldDescriptor::TYPE_STRING;
    const bool nested = field->cpp_type() == pb::FieldDescriptor::CPPTYPE_MESSAGE;
    if (!text && !nested) continue;
    if (!field->is_repeated()) {
      Status s = text ? CheckText(path, r->GetString(message, field))
                      : CheckFields(r->GetMessage(message, field), path);
      if (!s) return s;
      continue;
    }
    for (int i = 0; i < r->FieldSize(message, field); ++i) {
      const std::string at = fmt::format("{}[{}]", path, i);
      Status s = text ? CheckText(at, r->GetRepeatedString(message, field, i))
                      : CheckFields(r->GetRepeatedMessage(message, field, i), at);
      if (!s) return s;
    }
  }
  return Ok();
}

}  // namespace

Status CheckMessageText(const pb::Message& message) { return CheckFields(message, ""); }

}  // namespace quorix::cli::io
