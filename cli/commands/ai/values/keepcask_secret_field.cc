#include "cli/commands/ai/values/keepcask_secret_field.h"

#include <fmt/format.h>
#include <google/protobuf/descriptor.h>

#include <string>

#include "base/text.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {

using google::protobuf::FieldDescriptor;

Status SetKeepCaskSecretRef(google::protobuf::Message& message, std::string_view field,
                            const std::optional<KeepCaskSecretRef>& ref) {
  if (!ref) return Ok();
  const FieldDescriptor* fd = message.GetDescriptor()->FindFieldByName(std::string(field));
  if (fd == nullptr) {
    return Fail(errors::NewInvalidArgumentError(Error(
        fmt::format("{} keepcask secret refs are not supported by this CLI build", Quote(field)))));
  }
  if (fd->cpp_type() != FieldDescriptor::CPPTYPE_MESSAGE || fd->is_repeated()) {
    return Fail(errors::NewInternalError(
        Error(fmt::format("field {} of {} is not a secret reference", Quote(field),
                          message.GetDescriptor()->full_name()))));
  }
  google::protobuf::Message* sub = message.GetReflection()->MutableMessage(&message, fd);
  if (Status s = SetProtoStringField(*sub, "secret_id", ref->secret_id); !s) return s;
  return SetProtoStringField(*sub, "version_id", ref->version_id);
}

Status SetProtoStringField(google::protobuf::Message& message, std::string_view field,
                           std::string_view value) {
  if (value.empty()) return Ok();
  const FieldDescriptor* fd = message.GetDescriptor()->FindFieldByName(std::string(field));
  if (fd == nullptr || fd->type() != FieldDescriptor::TYPE_STRING || fd->is_repeated()) {
    return Fail(errors::NewInternalError(Error(fmt::format("field {} not found in {}", Quote(field),
                                                           message.GetDescriptor()->full_name()))));
  }
  message.GetReflection()->SetString(&message, fd, std::string(value));
  return Ok();
}

}  // namespace quorix::cli::ai
