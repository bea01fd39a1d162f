// The log sanitizer: hides secrets and personal data in a message before it is logged.
//
// One reflective sanitizer serves every message of the schema. It is driven by two
// field options of quorix/annotations.proto: `sensitive` (the value is never shown) and
// `credentials` (a token, shown only in the token sanitizer's masked form). It also
// looks inside every google.protobuf.Any, including the details of a google.rpc.Status,
// by decoding it with the registered types, sanitising it and encoding it again.
//
// Sanitize changes the message it is given; logging goes through LogValue (log_value.h),
// which sanitises a copy.
//
//   vosdk::proto::Sanitize(&copy);
#ifndef QUORIX_VOSDK_PROTO_SANITIZE_SANITIZE_H_
#define QUORIX_VOSDK_PROTO_SANITIZE_SANITIZE_H_

#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <string_view>

namespace vosdk::proto {

/// The text that replaces a hidden value.
inline constexpr std::string_view kHidden = "**HIDDEN**";

/// Whether sanitizing can change a message of `type`: it has, directly or through
/// message fields of any kind (single, list, map value, oneof member) at any depth, a
/// `sensitive` or `credentials` field, a google.protobuf.Any or a google.rpc.Status.
/// Messages of other types are logged as they are.
bool HasSanitizer(const google::protobuf::Descriptor& type);

/// Whether no log shows the value of `field`: it is marked `sensitive` or `credentials`.
bool HidesValue(const google::protobuf::FieldDescriptor& field);

/// Gives one such field of `message` its fixed value by kind (rule 1 of Sanitize).
void HideField(google::protobuf::Message* message, const google::protobuf::FieldDescriptor& field);

/// Hides the sensitive parts of `message` and of the messages inside it, in place.
/// Nothing for a null message. Never fails. Each field is treated in declaration order:
///  1. `sensitive`: a fixed value by kind: "**HIDDEN**" for a text (set present, also when
///     it was empty or absent), the 10 bytes of that text for bytes, a list of exactly one
///     "**HIDDEN**" for a list of texts or bytes, a map of exactly one "**HIDDEN**" entry for a map
///     of texts to texts, empty for any other list or map, false/0/the zero enum value for
///     other scalars, absent for a message; a oneof member only when it is the one set.
///  2. `credentials` text: the token sanitizer's mask when it supports the token, else
///     "**HIDDEN**" (also for an empty token).
///  3. google.protobuf.Any (single or list): decoded with the registered types, sanitised
///     and encoded again with the standard type URL; when it cannot be decoded or encoded,
///     an empty google.protobuf.Empty.
///  4. A message field whose type has a sanitizer (single, each list element, each map
///     value, a oneof member when set): sanitised in place. This covers the details of a
///     google.rpc.Status.
/// Every other field is left alone.
void Sanitize(google::protobuf::Message* message);

}  // namespace vosdk::proto

#endif  // QUORIX_VOSDK_PROTO_SANITIZE_SANITIZE_H_
