// Map keys as mask keys and back: a map entry is named in a mask by its key's text.
//
//   bool → "true" / "false"; integers → decimal; strings → themselves.
//
// Reading a key text for a map accepts what the key's kind accepts: integers in decimal
// (a sign only for the signed kinds) within range, booleans as 1, t, T, TRUE, true, True
// and their false twins, any text for strings.
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_MAP_KEY_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_MAP_KEY_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <string>
#include <string_view>

#include "base/result.h"

namespace vosdk::fieldmask::protobuf {

/// The mask key of the key of `entry`, a map entry message.
quorix::Result<std::string> MapKeyToFieldKey(const google::protobuf::Message& entry);

/// The canonical mask key of the map key written `text`, for a map whose key field is
/// `key_field`: the text that MapKeyToFieldKey gives for that key ("007" is "7" for an
/// int32 map). Errors name the kind: "failed to convert to int64 map key: …".
quorix::Result<std::string> MapKeyFromFieldKey(std::string_view text,
                                               const google::protobuf::FieldDescriptor& key_field);

}  // namespace vosdk::fieldmask::protobuf

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_PROTOBUF_MAP_KEY_H_
