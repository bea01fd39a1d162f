#include "cli/commands/ai/display/enum_name.h"

namespace quorix::cli::ai {

std::string EnumValueName(const google::protobuf::EnumDescriptor& type, int value) {
  const google::protobuf::EnumValueDescriptor* v = type.FindValueByNumber(value);
  return v != nullptr ? std::string(v->name()) : std::to_string(value);
}

}  // namespace quorix::cli::ai
