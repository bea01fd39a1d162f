#include "vosdk/proto/registry/registry.h"

#include "base/text.h"
#include "proto/descriptors.h"
#include "vosdk/proto/registry/read_message.h"

namespace vosdk::proto {
namespace pb = google::protobuf;

const pb::Descriptor* FindMessageType(std::string_view name) {
  // Registers the file that declares the name first (and only it, with its imports).
  return quorix::proto::FindMessageTypeByName(name);
}

const pb::Descriptor* FindMessageTypeByUrl(std::string_view type_url) {
  const size_t slash = type_url.rfind('/');
  return FindMessageType(slash == std::string_view::npos ? type_url : type_url.substr(slash + 1));
}

std::string TypeUrl(const pb::Descriptor& type) {
  return std::string(kTypeUrlPrefix) + type.full_name();
}

std::unique_ptr<pb::Message> NewMessage(const pb::Descriptor& type) {
  const pb::Message* prototype = quorix::proto::PrototypeOf(type);
  if (prototype == nullptr) return nullptr;
  return std::unique_ptr<pb::Message>(prototype->New());
}

quorix::Result<std::unique_ptr<pb::Message>> UnpackAny(std::string_view type_url,
                                                       std::string_view value) {
  const pb::Descriptor* type = FindMessageTypeByUrl(type_url);
  std::unique_ptr<pb::Message> message = type == nullptr ? nullptr : NewMessage(*type);
  if (message == nullptr) {
    return quorix::Fail("unknown message type " + quorix::Quote(type_url));
  }
  if (auto read = ReadMessage(value, *message); !read) {
    return quorix::Fail("decode " + quorix::Quote(type->full_name()) + ": " +
                        (read.error().nesting > 0 ? TooDeepText(read.error().nesting)
                                                  : std::string("payload is malformed")));
  }
  message->DiscardUnknownFields();
  return message;
}

quorix::Result<std::unique_ptr<pb::Message>> UnpackAny(const pb::Any& any) {
  return UnpackAny(any.type_url(), any.value());
}

quorix::Status PackAny(const pb::Message& message, pb::Any& any) {
  std::string value;
  if (!message.SerializeToString(&value)) {
    return quorix::Fail("encode " + quorix::Quote(message.GetDescriptor()->full_name()) +
                        ": required fields are missing: " + message.InitializationErrorString());
  }
  any.set_type_url(TypeUrl(*message.GetDescriptor()));
  any.set_value(std::move(value));
  return quorix::Ok();
}

}  // namespace vosdk::proto
