// The one-line text form of a message, as logs show it.
//
// The protocol-buffer text format on one line, with the fields in declaration order:
//
//   id: "op1" created_at { seconds: 5 } request { [type.googleapis.com/a.B] { name: "x" } }
//
// Texts are quoted with C escapes (valid UTF-8 kept), enum values by name (a number
// without a name in decimal), map entries ordered by key, an Any whose type is registered
// shown expanded under its type URL. Unknown fields are left out.
#ifndef QUORIX_VOSDK_PROTO_TEXTFORMAT_SHORT_TEXT_H_
#define QUORIX_VOSDK_PROTO_TEXTFORMAT_SHORT_TEXT_H_

#include <google/protobuf/message.h>

#include <string>

namespace vosdk::proto::textformat {

/// The one-line text form of `message` (empty for a message with no field set).
std::string ShortText(const google::protobuf::Message& message);

/// The part of ShortText(`message`) that field `field` writes ("items { … } items { … }"
/// for a list), empty when it is not set: the texts of a message's set fields, a blank
/// apart, are its text.
std::string ShortFieldText(const google::protobuf::Message& message,
                           const google::protobuf::FieldDescriptor& field);

}  // namespace vosdk::proto::textformat

#endif  // QUORIX_VOSDK_PROTO_TEXTFORMAT_SHORT_TEXT_H_
