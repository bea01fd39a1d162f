// A reflection walk over messages in schema declaration order.
//
// The runtime's own printers and its field listing go by field number; what quorix
// prints (log text, and the output encoders built on this walk) follows the order in
// which the schema declares the fields. A oneof's members stand where they are declared.
//
//   for (const FieldDescriptor* field : SetFieldsInOrder(message)) { ... }
#ifndef QUORIX_VOSDK_PROTO_TEXTFORMAT_WALK_H_
#define QUORIX_VOSDK_PROTO_TEXTFORMAT_WALK_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <memory>
#include <vector>

namespace vosdk::proto::textformat {

/// Whether `field` of `message` counts as set: a field with presence that is present,
/// a field without presence that is not its zero value, a non-empty list or map.
bool IsSet(const google::protobuf::Message& message,
           const google::protobuf::FieldDescriptor& field);

/// The fields of `message` that are set, in declaration order, then the set extensions
/// by number; for a map entry always its key and its value. Unknown fields are not fields.
std::vector<const google::protobuf::FieldDescriptor*> SetFieldsInOrder(
    const google::protobuf::Message& message);

/// The entries of the map field `field` of `message`, ordered by key: numbers by value,
/// false before true, texts bytewise.
std::vector<const google::protobuf::Message*> MapEntriesByKey(
    const google::protobuf::Message& message, const google::protobuf::FieldDescriptor& field);

/// The message that `any` (a google.protobuf.Any) holds, decoded with the registered
/// types; null when its type is not registered or its payload does not decode.
std::unique_ptr<google::protobuf::Message> ExpandAny(const google::protobuf::Message& any);

}  // namespace vosdk::proto::textformat

#endif  // QUORIX_VOSDK_PROTO_TEXTFORMAT_WALK_H_
