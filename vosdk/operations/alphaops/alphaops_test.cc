#include "vosdk/operations/alphaops/alphaops.h"

#include <gmock/gmock.h>
#include <google/protobuf/any.pb.h>
#include <google/protobuf/empty.pb.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include <deque>

#include "base/testing/error_matchers.h"
#include "quorix/common/v1/error.pb.h"
#include "vosdk/conn/rpc_status.h"
#include "vosdk/operations/wait_options.h"
#include "vosdk/serviceerror/service_error.h"

namespace vosdk::operations::alphaops {
namespace {

using namespace std::chrono_literals;
using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;

pb::Operation Op(const std::string& text) {
  pb::Operation op;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &op)) << text;
  return op;
}

class ScriptedClient : public OperationServiceClient {
 public:
  std::deque<quorix::Result<pb::Operation>> script;
  std::vector<std::chrono::steady_clock::time_point> asked;
  quorix::Result<pb::Operation> Get(const conn::CallContext&, const pb::GetOperationRequest&,
                                    const conn::CallOptions&) override {
    asked.push_back(std::chrono::steady_clock::now());
    if (script.empty()) return quorix::Fail("script ended");
    auto answer = std::move(script.front());
    script.pop_front();
    return answer;
  }
  quorix::Result<pb::ListOperationsResponse> List(const conn::CallContext&,
                                                  const pb::ListOperationsRequest&,
                                                  const conn::CallOptions&) override {
    return quorix::Fail("not scripted");
  }
};

TEST(WrapTest, ValidatesLikeTheV1Wrapper) {
  EXPECT_THAT(Wrap(Op(R"(created_at { seconds: 1 } finished_at { seconds: 1 nanos: 1000000000 })"),
                   std::make_shared<ScriptedClient>()),
              IsErrorWithMessage("id: empty operation ID\n"
                                 "finished_at: timestamp (seconds:1 nanos:1000000000) has "
                                 "out-of-range nanos"));
}

TEST(WrapTest, UnpacksTheResourceToo) {
  pb::Operation op = Op(R"(id: "a1" created_at { seconds: 1 })");
  op.mutable_resource()->PackFrom(google::protobuf::Empty());
  google::protobuf::Int64Value progress;
  progress.set_value(3);
  op.mutable_progress_data()->PackFrom(progress);
  auto wrapped = Wrap(op, std::make_shared<ScriptedClient>());
  ASSERT_THAT(wrapped, IsOk());
  EXPECT_EQ((*wrapped)->Resource(), nullptr);
  ASSERT_NE((*wrapped)->ProgressData(), nullptr);
  EXPECT_EQ(dynamic_cast<const google::protobuf::Int64Value&>(*(*wrapped)->ProgressData()).value(),
            3);
  google::protobuf::StringValue resource;
  resource.set_value("r");
  op.mutable_resource()->PackFrom(resource);
  EXPECT_NE((*Wrap(op, std::make_shared<ScriptedClient>()))->Resource(), nullptr);
}

TEST(WaitTest, AFailedAlphaOperationKeepsOnlyThePlainText) {
  auto client = std::make_shared<ScriptedClient>();
  pb::Operation failed =
      Op(R"(id: "a1" created_at { seconds: 1 } status { code: 5 message: "gone" })");
  ::quorix::common::v1::ServiceError se;
  se.set_code("NF");
  se.mutable_resource_not_found()->set_resource_id("r");
  failed.mutable_status()->add_details()->PackFrom(se);
  client->script.push_back(quorix::Fail(conn::StatusError(grpc::StatusCode::UNAVAILABLE, "busy")));
  client->script.push_back(failed);
  auto op = *Wrap(Op(R"(id: "a1" created_at { seconds: 1 })"), client);
  auto s = op->Wait(
      {}, {WithPollInterval(1ms), WithPollErrorBackoff([](const conn::CallContext&, unsigned) {
             return std::chrono::nanoseconds(1ms);
           })});
  EXPECT_THAT(s, IsErrorWithMessage("operation failed [id=a1, code=5]: gone"));
  EXPECT_THAT(s, IsErrorKind<Error>());
  EXPECT_FALSE(s.error().Is<serviceerror::Error>());
  EXPECT_EQ(client->asked.size(), 2u);
}

// The alpha wait takes the options of every operation's wait: the interval set for a run's
// waits is its too, not the default second.
TEST(WaitTest, TakesTheWaitOptionsOfEveryOperation) {
  auto client = std::make_shared<ScriptedClient>();
  client->script.push_back(Op(R"(id: "a1" created_at { seconds: 1 } status {})"));
  auto op = *Wrap(Op(R"(id: "a1" created_at { seconds: 1 })"), client);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THAT(op->Wait({}, {operations::WithPollInterval(1ms)}), IsOk());
  ASSERT_EQ(client->asked.size(), 1u);
  EXPECT_LT(client->asked[0] - start, 900ms);
}

}  // namespace
}  // namespace vosdk::operations::alphaops
