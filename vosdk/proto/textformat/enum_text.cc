#include "vosdk/proto/textformat/enum_text.h"

namespace vosdk::proto::textformat {

std::string EnumValueText(const google::protobuf::EnumDescriptor& type, int number) {
  const google::protobuf::EnumValueDescriptor* value = type.FindValueByNumber(number);
  return value != nullptr ? value->name() : std::to_string(number);
}

}  // namespace vosdk::proto::textformat
