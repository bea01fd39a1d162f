#include "vosdk/proto/sanitize/log_value.h"

#include "vosdk/proto/sanitize/sanitize.h"
#include "vosdk/proto/textformat/short_text.h"

namespace vosdk::proto {
namespace {

namespace pb = google::protobuf;

// Refers to a message and presents its sanitised copy when a record is written.
class MessageValuer : public quorix::log::LogValuer {
 public:
  MessageValuer(const pb::Message* message, std::shared_ptr<const pb::Message> owned)
      : message_(message), owned_(std::move(owned)) {}

  quorix::log::Value LogValue() const override {
    if (!HasSanitizer(*message_->GetDescriptor())) {
      return quorix::log::Value(textformat::ShortText(*message_));
    }
    std::shared_ptr<const pb::Message> copy = SanitizedCopy(*message_);
    return quorix::log::Value(
        std::shared_ptr<const quorix::log::LogValuer>(std::make_shared<SanitizedMessage>(copy)));
  }

 private:
  const pb::Message* message_;
  std::shared_ptr<const pb::Message> owned_;  // keeps message_ alive when set
};

}  // namespace

quorix::log::Value SanitizedMessage::LogValue() const {
  return quorix::log::Value(textformat::ShortText(*message_));
}

std::unique_ptr<pb::Message> SanitizedCopy(const pb::Message& message) {
  std::unique_ptr<pb::Message> copy(message.New());
  copy->CopyFrom(message);
  Sanitize(copy.get());
  return copy;
}

quorix::log::Value LogValue(const pb::Message* message) {
  if (message == nullptr) {
    return quorix::log::Value(std::shared_ptr<const quorix::log::LogValuer>());
  }
  return quorix::log::Value(std::shared_ptr<const quorix::log::LogValuer>(
      std::make_shared<MessageValuer>(message, nullptr)));
}

quorix::log::Value LogValue(std::shared_ptr<const pb::Message> message) {
  if (message == nullptr) {
    return quorix::log::Value(std::shared_ptr<const quorix::log::LogValuer>());
  }
  const pb::Message* raw = message.get();
  return quorix::log::Value(std::shared_ptr<const quorix::log::LogValuer>(
      std::make_shared<MessageValuer>(raw, std::move(message))));
}

}  // namespace vosdk::proto
