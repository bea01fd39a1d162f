// Protocol-buffer messages as values and types of the expression language.
//
// Fields read through reflection, in place: ints of every width as int, unsigned ones as
// uint, enums as int, float and double as double, repeated fields as lists and map
// fields as maps. The well-known types take their language forms: Timestamp and Duration,
// the wrappers (their inner value, or null when the field is unset), Struct (a map),
// Value (whatever it holds), ListValue (a list) and Any (its content, decoded with the
// registered types).
#ifndef QUORIX_VOSDK_VALIDATE_CEL_PROTO_VALUE_H_
#define QUORIX_VOSDK_VALIDATE_CEL_PROTO_VALUE_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <memory>

#include "vosdk/validate/cel/type.h"
#include "vosdk/validate/cel/value.h"

namespace vosdk::validate::cel {

/// Keeps alive the message that values read from it refer to; empty for a message that
/// outlives the evaluation (the one being validated).
using Owner = std::shared_ptr<const google::protobuf::Message>;

/// `message` as a value: a well-known type in its language form, any other as a message.
Value MessageValue(const google::protobuf::Message& message, Owner owner = nullptr);

/// The value of `field` of `message`: a list for a repeated field, a map for a map field,
/// the default message for an unset message field (null for an unset wrapper or Any).
Value FieldValue(const google::protobuf::Message& message,
                 const google::protobuf::FieldDescriptor& field, Owner owner = nullptr);

/// Item `index` of the repeated (not map) `field` of `message`.
Value ItemValue(const google::protobuf::Message& message,
                const google::protobuf::FieldDescriptor& field, int index, Owner owner = nullptr);

/// What has() tells of `field`: a repeated or map field is set when it is not empty, a
/// field with presence when present, any other when it is not its zero value.
bool HasField(const google::protobuf::Message& message,
              const google::protobuf::FieldDescriptor& field);

/// The static type of messages of `type` (the well-known types in their language form).
TypePtr MessageType(const google::protobuf::Descriptor& type);

/// The static type of one value of `field`, ignoring whether it repeats.
TypePtr ItemType(const google::protobuf::FieldDescriptor& field);

/// The static type of `field`: a list or map type for a repeated or map field.
TypePtr FieldType(const google::protobuf::FieldDescriptor& field);

}  // namespace vosdk::validate::cel

#endif  // QUORIX_VOSDK_VALIDATE_CEL_PROTO_VALUE_H_
