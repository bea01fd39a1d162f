// The texts a message carries in `sensitive` and `credentials` fields, held for the log's
// mask (vosdk/proto/tokensanitizer/held_secrets.h) as a call sends or receives them: the
// libraries' traces show a call's bytes, where the sanitizer's copy of the message has no
// say. A call whose request or answer may carry one asks first:
//
//   if (CarriesSecretTexts(*request.GetDescriptor())) HoldSecretTexts(request);
#ifndef QUORIX_VOSDK_PROTO_SANITIZE_SECRET_TEXTS_H_
#define QUORIX_VOSDK_PROTO_SANITIZE_SECRET_TEXTS_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

namespace vosdk::proto {

/// Whether a message of `type` may hold a text field marked `sensitive` or `credentials`,
/// among its own fields or those of the messages inside it at any depth (not inside an Any,
/// whose content is bytes to the wire). Computed once per type.
bool CarriesSecretTexts(const google::protobuf::Descriptor& type);

/// Holds every such text of `message` for the log's mask: a `credentials` field's as a
/// token, a `sensitive` field's as a value masked whole.
void HoldSecretTexts(const google::protobuf::Message& message);

}  // namespace vosdk::proto

#endif  // QUORIX_VOSDK_PROTO_SANITIZE_SECRET_TEXTS_H_
