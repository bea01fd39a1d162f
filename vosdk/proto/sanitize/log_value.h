// Logging of messages: what reaches a log is always a sanitised copy.
//
//   logger.Debug("grpc request", {{"data", vosdk::proto::LogValue(&request)}});
//
// The copy is made only when the record is written (never when the level is off), and
// the message given is never changed. The logged value is a SanitizedMessage, which
// renders as the one-line text form of the copy (textformat/short_text.h); a handler
// that wants the message itself can take it from there.
#ifndef QUORIX_VOSDK_PROTO_SANITIZE_LOG_VALUE_H_
#define QUORIX_VOSDK_PROTO_SANITIZE_LOG_VALUE_H_

#include <google/protobuf/message.h>

#include <memory>

#include "base/log.h"

namespace vosdk::proto {

/// A message prepared for a log: sanitised already, so it is never sanitised again.
class SanitizedMessage : public quorix::log::LogValuer {
 public:
  explicit SanitizedMessage(std::shared_ptr<const google::protobuf::Message> message)
      : message_(std::move(message)) {}

  /// The sanitised message.
  const google::protobuf::Message& message() const { return *message_; }

  /// The one-line text form of the sanitised message.
  quorix::log::Value LogValue() const override;

 private:
  std::shared_ptr<const google::protobuf::Message> message_;
};

/// The log value of `message`. It refers to the message, which must outlive the log call
/// that writes it and must not change during it; when the record is written it presents
/// a sanitised deep copy (or the message itself when its type has nothing to hide).
/// A null message logs as a null value ("<nil>").
quorix::log::Value LogValue(const google::protobuf::Message* message);

/// The log value of a message that the value keeps alive itself (for loggers that keep
/// attributes beyond one call, Logger::With).
quorix::log::Value LogValue(std::shared_ptr<const google::protobuf::Message> message);

/// The sanitised deep copy of `message` that a log shows.
std::unique_ptr<google::protobuf::Message> SanitizedCopy(const google::protobuf::Message& message);

}  // namespace vosdk::proto

#endif  // QUORIX_VOSDK_PROTO_SANITIZE_LOG_VALUE_H_
