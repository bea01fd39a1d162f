// Enum values as text: the name the schema gives the number, or the number in decimal.
//
// Enums of the schema are open: any 32-bit number is a valid value, named or not, and
// an unnamed one prints as its number ("7"), where the generated _Name functions would
// give an empty text.
//
//   EnumText(quorix::common::v1::ServiceError::UNIT_OF_WORK)  // "UNIT_OF_WORK"
#ifndef QUORIX_VOSDK_PROTO_TEXTFORMAT_ENUM_TEXT_H_
#define QUORIX_VOSDK_PROTO_TEXTFORMAT_ENUM_TEXT_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/generated_enum_reflection.h>

#include <string>
#include <type_traits>

namespace vosdk::proto::textformat {

/// The name of `number` in `type`, or the number in decimal when it has none.
std::string EnumValueText(const google::protobuf::EnumDescriptor& type, int number);

/// The name of a generated enum value (also one cast from an unnamed number).
template <typename E>
requires std::is_enum_v<E> std::string EnumText(E value) {
  return EnumValueText(*google::protobuf::GetEnumDescriptor<E>(), static_cast<int>(value));
}

}  // namespace vosdk::proto::textformat

#endif  // QUORIX_VOSDK_PROTO_TEXTFORMAT_ENUM_TEXT_H_
