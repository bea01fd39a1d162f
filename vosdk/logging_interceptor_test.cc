#include "vosdk/logging_interceptor.h"

#include <gmock/gmock.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "vosdk/conn/rpc_status.h"

namespace vosdk {
namespace {

using quorix::log::Level;
using quorix::log::Logger;
using quorix::log::MemoryHandler;
using testing::ElementsAre;
using testing::MatchesRegex;

// Ends every chain with a fixed answer.
class FixedInvoker : public conn::UnaryInvoker {
 public:
  explicit FixedInvoker(quorix::Status answer) : answer_(std::move(answer)) {}
  quorix::Status Invoke(const conn::CallContext&, const conn::UnaryCall&,
                        const conn::CallOptions&) const override {
    return answer_;
  }

 private:
  quorix::Status answer_;
};

quorix::Status RunChain(std::shared_ptr<MemoryHandler> handler, LoggingOptions options,
                        quorix::Status answer) {
  google::protobuf::StringValue req, resp;
  conn::UnaryChain chain = {
      UnaryLoggingInterceptor(Logger(std::move(handler)), std::move(options))};
  return conn::InvokeChain(chain, FixedInvoker(std::move(answer)), {},
                           conn::UnaryCall{"/a.B/C", &req, &resp}, {});
}

TEST(UnaryLoggingInterceptorTest, LogsFinishedCallsByDefault) {
  auto handler = std::make_shared<MemoryHandler>();
  EXPECT_THAT(RunChain(handler, {}, quorix::Ok()), quorix::IsOk());
  EXPECT_THAT(
      RunChain(handler, {}, quorix::Fail(conn::StatusError(grpc::StatusCode::NOT_FOUND, "gone"))),
      quorix::IsErrorWithMessage("rpc error: code = NotFound desc = gone"));
  EXPECT_THAT(handler->Lines(),
              ElementsAre(MatchesRegex("level=DEBUG msg=\"finished call\" method=/a.B/C code=OK "
                                       "duration=\\S+"),
                          MatchesRegex("level=DEBUG msg=\"finished call\" method=/a.B/C "
                                       "code=NotFound duration=\\S+ error=\"rpc error: code = "
                                       "NotFound desc = gone\"")));
}

TEST(UnaryLoggingInterceptorTest, OptionsChooseEventsAndLevels) {
  auto handler = std::make_shared<MemoryHandler>(Level::kInfo);
  (void)RunChain(handler, {LogCallStart(true), LogLevelByCode([](grpc::StatusCode c) {
                             return c == grpc::StatusCode::OK ? Level::kDebug : Level::kWarn;
                           })},
                 quorix::Fail(conn::StatusError(grpc::StatusCode::INTERNAL, "x")));
  (void)RunChain(handler, {LogLevelByCode([](grpc::StatusCode) { return Level::kDebug; })},
                 quorix::Ok());
  ASSERT_EQ(handler->Lines().size(), 1u);
  EXPECT_THAT(handler->Lines()[0],
              MatchesRegex("level=WARN msg=\"finished call\".*code=Internal.*"));
  auto all = std::make_shared<MemoryHandler>();
  (void)RunChain(all, {LogCallStart(true), LogCallFinish(false)}, quorix::Ok());
  EXPECT_THAT(all->Lines(), ElementsAre("level=DEBUG msg=\"started call\" method=/a.B/C"));
}

TEST(UnaryLoggingInterceptorTest, WritesNothingAboveItsLoggersLevelAndPassesTheResultOn) {
  const auto failure = [] {
    return quorix::Fail(conn::StatusError(grpc::StatusCode::NOT_FOUND, "gone"));
  };
  auto info = std::make_shared<MemoryHandler>(Level::kInfo);
  EXPECT_THAT(RunChain(info, {}, quorix::Ok()), quorix::IsOk());
  EXPECT_THAT(RunChain(info, {LogCallStart(true)}, failure()),
              quorix::IsErrorWithMessage("rpc error: code = NotFound desc = gone"));
  EXPECT_THAT(info->Lines(), testing::IsEmpty());
  EXPECT_THAT(conn::InvokeChain({UnaryLoggingInterceptor(Logger(), {LogCallStart(true)})},
                                FixedInvoker(failure()), {},
                                conn::UnaryCall{"/a.B/C", nullptr, nullptr}, {}),
              quorix::IsErrorWithMessage("rpc error: code = NotFound desc = gone"));
}

}  // namespace
}  // namespace vosdk
