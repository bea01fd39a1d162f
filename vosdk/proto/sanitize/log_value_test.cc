#include "vosdk/proto/sanitize/log_value.h"

#include <gmock/gmock.h>
#include <google/protobuf/util/message_differencer.h>
#include <gtest/gtest.h>

#include "quorix/common/v1/operation.pb.h"
#include "quorix/common/v1/resource_event.pb.h"
#include "vosdk/proto/sanitize/testdata/sanitize_fixture.pb.h"

namespace vosdk::proto {
namespace {

namespace pb = google::protobuf;
namespace log = quorix::log;
namespace v1 = quorix::common::v1;
using ::testing::HasSubstr;
using ::testing::Not;

// The one line that logging `value` as attribute "data" writes.
std::string LogLine(const log::Value& value) {
  auto handler = std::make_shared<log::MemoryHandler>();
  log::Logger(handler).Debug("grpc request", {{"data", value}});
  const auto lines = handler->Lines();
  return lines.size() == 1 ? lines[0] : "";
}

v1::Operation OperationWithSecretRequest() {
  sanitizetest::Secrets secrets;
  secrets.set_visible("shown");
  secrets.set_text("hunter2");
  v1::Operation op;
  op.set_id("op1");
  op.mutable_request()->PackFrom(secrets);
  op.mutable_progress_data()->set_type_url("type.googleapis.com/no.such.Progress");
  op.mutable_progress_data()->set_value("progress-secret");
  return op;
}

TEST(LogValueTest, LogsSanitizedCopyAndLeavesMessageUnchanged) {
  const v1::Operation op = OperationWithSecretRequest();
  const v1::Operation before = op;
  const std::string line = LogLine(LogValue(&op));
  EXPECT_THAT(line, HasSubstr("id: \\\"op1\\\""));
  EXPECT_THAT(line, HasSubstr("shown"));
  EXPECT_THAT(line, HasSubstr("**HIDDEN**"));
  EXPECT_THAT(line, Not(HasSubstr("hunter2")));
  EXPECT_THAT(line, Not(HasSubstr("progress-secret")));
  EXPECT_THAT(line, HasSubstr("google.protobuf.Empty"));
  EXPECT_TRUE(pb::util::MessageDifferencer::Equals(op, before));
  // A second log of the same message gives the same text.
  EXPECT_EQ(LogLine(LogValue(&op)), line);
}

TEST(LogValueTest, ValueHoldsTheSanitizedMessage) {
  const v1::Operation op = OperationWithSecretRequest();
  const log::Value value = LogValue(&op);
  const auto* valuer = std::get_if<std::shared_ptr<const log::LogValuer>>(&value.variant());
  ASSERT_NE(valuer, nullptr);
  const log::Value presented = (*valuer)->LogValue();
  const auto* inner = std::get_if<std::shared_ptr<const log::LogValuer>>(&presented.variant());
  ASSERT_NE(inner, nullptr);
  const auto* sanitized = dynamic_cast<const SanitizedMessage*>(inner->get());
  ASSERT_NE(sanitized, nullptr);
  const auto& copy = dynamic_cast<const v1::Operation&>(sanitized->message());
  sanitizetest::Secrets request;
  ASSERT_TRUE(copy.request().UnpackTo(&request));
  EXPECT_EQ(request.text(), "**HIDDEN**");
  EXPECT_EQ(copy.progress_data().type_url(), "type.googleapis.com/google.protobuf.Empty");
}

TEST(LogValueTest, NullMessageLogsNull) {
  EXPECT_THAT(LogLine(LogValue(static_cast<const pb::Message*>(nullptr))), HasSubstr("data=<nil>"));
  EXPECT_THAT(LogLine(LogValue(std::shared_ptr<const pb::Message>())), HasSubstr("data=<nil>"));
}

TEST(LogValueTest, MessageWithoutSanitizerLogsAsIs) {
  sanitizetest::Plain plain;
  plain.set_name("visible");
  EXPECT_THAT(LogLine(LogValue(&plain)), HasSubstr("visible"));
}

TEST(LogValueTest, OwnedMessageOutlivesItsCaller) {
  auto holder = std::make_shared<sanitizetest::Secrets>();
  holder->set_text("secret");
  holder->set_visible("seen");
  log::Value value = LogValue(std::shared_ptr<const pb::Message>(holder));
  holder.reset();
  const std::string line = LogLine(value);
  EXPECT_THAT(line, HasSubstr("seen"));
  EXPECT_THAT(line, Not(HasSubstr("secret")));
}

// A logger whose level is off never asks for the value, so nothing is copied.
class CountingHandler : public log::Handler {
 public:
  bool Enabled(log::Level) const override { return false; }
  void Handle(const log::Record&) override { ++handled; }
  int handled = 0;
};

TEST(LogValueTest, NothingIsCopiedWhenTheLevelIsOff) {
  auto handler = std::make_shared<CountingHandler>();
  v1::ResourceEvent event;
  event.mutable_error()->add_details()->set_type_url("type.googleapis.com/unknown.T");
  log::Logger(handler).Debug("event", {{"data", LogValue(&event)}});
  EXPECT_EQ(handler->handled, 0);
  EXPECT_EQ(event.error().details(0).type_url(), "type.googleapis.com/unknown.T");
}

}  // namespace
}  // namespace vosdk::proto
