// Enum values as the views show them: by name, or by number when the schema has no name
// for the value (a server newer than the client).
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_ENUM_NAME_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_ENUM_NAME_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/generated_enum_reflection.h>

#include <string>

namespace quorix::cli::ai {

/// The name of `value` in `type`, or the number in decimal when the enum has no such value.
std::string EnumValueName(const google::protobuf::EnumDescriptor& type, int value);

template <typename E>
std::string EnumValueName(E value) {
  return EnumValueName(*google::protobuf::GetEnumDescriptor<E>(), static_cast<int>(value));
}

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_ENUM_NAME_H_
