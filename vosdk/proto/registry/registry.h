// Lookups in the process-wide descriptor pool that generated code fills at start-up.
//
// Every file of the schema is linked, so a message type can be found by its full name or by
// the type URL of a google.protobuf.Any (its file registered first, or once threads run,
// in the pool of late types: proto/descriptors.h), and a new message of that type made:
//
//   auto request = vosdk::proto::UnpackAny(operation.request());
//   if (!request) return Fail(Error::Wrap("unpack request", request.error()));
#ifndef QUORIX_VOSDK_PROTO_REGISTRY_REGISTRY_H_
#define QUORIX_VOSDK_PROTO_REGISTRY_REGISTRY_H_

#include <google/protobuf/any.pb.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/message.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vosdk::proto {

/// The prefix of the type URLs that PackAny writes.
inline constexpr std::string_view kTypeUrlPrefix = "type.googleapis.com/";

/// The message type with the full name `name`, or null.
const google::protobuf::Descriptor* FindMessageType(std::string_view name);

/// The message type that a type URL names: the part after the last "/" (the whole URL
/// when it has none) taken as a full name. Null when no such type is registered.
const google::protobuf::Descriptor* FindMessageTypeByUrl(std::string_view type_url);

/// The standard type URL of `type`: kTypeUrlPrefix and the full name.
std::string TypeUrl(const google::protobuf::Descriptor& type);

/// A new empty message of `type`: from the generated code, or a dynamic message for a type
/// of the pool of late types (proto/late_types.h); null for a type of any other pool.
std::unique_ptr<google::protobuf::Message> NewMessage(const google::protobuf::Descriptor& type);

/// The message packed as `type_url` and `value`, decoded into a new message of the
/// registered type, without the fields that type does not define. Errors:
/// `unknown message type "…"`, `decode "…": payload is malformed` (which includes a
/// proto2 required field left unset) and, for a payload nested deeper than the program
/// reads, `decode "…": ` and its TooDeepText (read_message.h).
quorix::Result<std::unique_ptr<google::protobuf::Message>> UnpackAny(std::string_view type_url,
                                                                     std::string_view value);

/// UnpackAny of the type URL and payload of `any`.
quorix::Result<std::unique_ptr<google::protobuf::Message>> UnpackAny(
    const google::protobuf::Any& any);

/// Writes `message` into `any` with the standard type URL. Fails with
/// `encode "…": …` when the message cannot be encoded (a proto2 required field unset).
quorix::Status PackAny(const google::protobuf::Message& message, google::protobuf::Any& any);

}  // namespace vosdk::proto

#endif  // QUORIX_VOSDK_PROTO_REGISTRY_REGISTRY_H_
