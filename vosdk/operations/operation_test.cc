#include "vosdk/operations/operation.h"

#include <gmock/gmock.h>
#include <google/protobuf/any.pb.h>
#include <google/protobuf/empty.pb.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "base/testing/error_matchers.h"
#include "tests/tlsserver/test_ca.h"
#include "tests/tlsserver/test_server.h"
#include "vosdk/conn/dialer.h"
#include "vosdk/conn/rpc_status.h"
#include "vosdk/conn/timeout.h"
#include "vosdk/operations/testing/fake_poll_clock.h"
#include "vosdk/serviceerror/service_error.h"

namespace vosdk::operations {
namespace {

using namespace std::chrono_literals;
using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::vosdk::operations::testing::FakePollClock;

pb::Operation Op(const std::string& text) {
  pb::Operation op;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &op)) << text;
  return op;
}

constexpr char kRunning[] = R"(id: "op1" created_at { seconds: 1700000000 })";
constexpr char kDone[] = R"(id: "op1" created_at { seconds: 1700000000 } status { code: 0 })";

// Answers Get from a script and records what it was asked.
class ScriptedClient : public OperationServiceClient {
 public:
  void Push(quorix::Result<pb::Operation> answer) {
    std::lock_guard lock(mu_);
    script_.push_back(std::move(answer));
  }
  quorix::Result<pb::Operation> Get(const conn::CallContext&,
                                    const pb::GetOperationRequest& request,
                                    const conn::CallOptions& options) override {
    std::lock_guard lock(mu_);
    ids.push_back(request.id());
    option_counts.push_back(options.size());
    if (script_.empty()) return quorix::Fail("script ended");
    auto answer = std::move(script_.front());
    script_.pop_front();
    return answer;
  }
  quorix::Result<pb::ListOperationsResponse> List(const conn::CallContext&,
                                                  const pb::ListOperationsRequest&,
                                                  const conn::CallOptions&) override {
    return quorix::Fail("not scripted");
  }
  std::vector<std::string> ids;
  std::vector<size_t> option_counts;

 private:
  std::mutex mu_;
  std::deque<quorix::Result<pb::Operation>> script_;
};

quorix::Error Unavailable() { return conn::StatusError(grpc::StatusCode::UNAVAILABLE, "busy"); }

TEST(NewTest, RefusesInvalidMessagesWithEveryProblemOnItsOwnLine) {
  auto client = std::make_shared<ScriptedClient>();
  EXPECT_THAT(New(Op(""), client),
              IsErrorWithMessage("id: empty operation ID\ncreated_at: timestamp is absent"));
  EXPECT_THAT(
      New(Op(R"(id: "x" created_at { seconds: 1 nanos: -1 })"), client),
      IsErrorWithMessage("created_at: timestamp (seconds:1 nanos:-1) has out-of-range nanos"));
  EXPECT_THAT(
      New(Op(R"(id: "x" created_at { seconds: 1 } finished_at { seconds: 253402300800 })"), client),
      IsErrorWithMessage("finished_at: timestamp (seconds:253402300800 nanos:0) after 9999-12-31"));
  EXPECT_THAT(New(Op(R"(id: "x" created_at { seconds: -62135596801 })"), client),
              IsErrorWithMessage(HasSubstr("before 0001-01-01")));
  auto ok = New(Op(kRunning), client);
  ASSERT_THAT(ok, IsOk());
  EXPECT_FALSE((*ok)->FinishedAt().has_value());
  EXPECT_FALSE((*ok)->Done());
  EXPECT_FALSE((*ok)->Status().has_value());
}

TEST(NewTest, UnpacksRequestProgressAndHeaders) {
  pb::Operation op = Op(R"(id: "op1" created_at { seconds: 5 } description: "d" created_by: "me"
      resource_id: "r1"
      request_headers { key: "x-a" value { values: "1" values: "2" } }
      request_headers { key: "X-Empty" value {} })");
  google::protobuf::StringValue request;
  request.set_value("payload");
  op.mutable_request()->PackFrom(request);
  op.mutable_progress_data()->PackFrom(google::protobuf::Empty());
  auto wrapped = New(op, std::make_shared<ScriptedClient>());
  ASSERT_THAT(wrapped, IsOk());
  const Operation& o = **wrapped;
  ASSERT_NE(o.Request(), nullptr);
  EXPECT_EQ(dynamic_cast<const google::protobuf::StringValue&>(*o.Request()).value(), "payload");
  EXPECT_EQ(o.ProgressData(), nullptr);
  auto headers = o.RequestHeaders();
  EXPECT_THAT(headers["x-a"], ElementsAre("1", "2"));
  EXPECT_TRUE(headers.contains("X-Empty"));
  EXPECT_TRUE(headers["X-Empty"].empty());
  headers["x-a"].push_back("changed");
  EXPECT_THAT(o.RequestHeaders()["x-a"], ElementsAre("1", "2"));
  EXPECT_EQ(o.ID(), "op1");
  EXPECT_EQ(o.Description(), "d");
  EXPECT_EQ(o.CreatedBy(), "me");
  EXPECT_EQ(o.ResourceID(), "r1");
  EXPECT_EQ(o.CreatedAt(), quorix::Timestamp(5s));
}

TEST(NewTest, AnUnknownTypeInAnAnyGivesNull) {
  pb::Operation op = Op(kRunning);
  op.mutable_request()->set_type_url("type.googleapis.com/quorix.nowhere.v1.Thing");
  op.mutable_request()->set_value("\x08\x01");
  auto wrapped = New(op, std::make_shared<ScriptedClient>());
  ASSERT_THAT(wrapped, IsOk());
  EXPECT_EQ((*wrapped)->Request(), nullptr);
}

TEST(WaitTest, ADoneOperationMakesNoCall) {
  auto client = std::make_shared<ScriptedClient>();
  auto op = *New(Op(kDone), client);
  EXPECT_THAT(op->Wait({}), IsOk());
  EXPECT_THAT(op->Poll({}), IsOk());
  EXPECT_TRUE(client->ids.empty());
  EXPECT_TRUE(op->Successful());
}

TEST(WaitTest, AContextEndingInTheFirstIntervalEndsTheWaitWithoutPolling) {
  auto client = std::make_shared<ScriptedClient>();
  auto op = *New(Op(kRunning), client);
  auto [ctx, cancel] = conn::CallContext().WithTimeout(30ms);
  EXPECT_THAT(op->Wait(ctx), IsErrorWithMessage("context deadline exceeded"));
  EXPECT_TRUE(client->ids.empty());
}

TEST(WaitTest, RetriablePollErrorsBackOffAndASuccessResetsTheCount) {
  auto client = std::make_shared<ScriptedClient>();
  client->Push(quorix::Fail(Unavailable()));
  client->Push(quorix::Fail(Unavailable()));
  client->Push(quorix::Fail(
      conn::NewTimeoutError(conn::StatusError(grpc::StatusCode::DEADLINE_EXCEEDED, "slow"))));
  client->Push(Op(kRunning));
  client->Push(quorix::Fail(Unavailable()));
  client->Push(Op(kDone));
  auto op = *New(Op(kRunning), client);
  std::vector<unsigned> backoffs;
  EXPECT_THAT(op->Wait({}, {WithPollInterval(1ms),
                            WithPollErrorBackoff([&](const conn::CallContext&, unsigned n) {
                              backoffs.push_back(n);
                              return std::chrono::nanoseconds(1ms);
                            })}),
              IsOk());
  EXPECT_THAT(backoffs, ElementsAre(1, 2, 3, 1));
  EXPECT_EQ(client->ids.size(), 6u);
  for (const auto& id : client->ids) EXPECT_EQ(id, "op1");
  // The wait options travel with the polls.
  EXPECT_EQ(client->option_counts.front(), 2u);
  EXPECT_TRUE(op->Done());
}

TEST(WaitTest, OtherPollErrorsEndTheWait) {
  auto client = std::make_shared<ScriptedClient>();
  client->Push(quorix::Fail(conn::StatusError(grpc::StatusCode::PERMISSION_DENIED, "no")));
  auto op = *New(Op(kRunning), client);
  EXPECT_THAT(
      op->Wait({}, {WithPollInterval(1ms)}),
      IsErrorWithMessage("can't get operation: rpc error: code = PermissionDenied desc = no"));
  // Without a back-off function even retriable errors end it.
  client->Push(quorix::Fail(Unavailable()));
  EXPECT_THAT(op->Wait({}, {WithPollInterval(1ms), WithPollErrorBackoff(nullptr)}),
              IsErrorWithMessage(HasSubstr("Unavailable")));
  // An invalid polled message is an error of the poll, and the operation stays as it was.
  client->Push(Op(R"(id: "" created_at { seconds: 1 })"));
  auto before = op->Raw();
  EXPECT_THAT(op->Poll({}), IsErrorWithMessage("id: empty operation ID"));
  EXPECT_EQ(op->Raw(), before);
}

// Doubles from 1 s, without jitter.
std::chrono::nanoseconds Doubling(const conn::CallContext&, unsigned n) {
  return std::chrono::seconds(1) * (1 << (n - 1));
}

TEST(WaitTest, RetriesEndWithTheLastPollErrorOnceTheLimitIsSpent) {
  auto client = std::make_shared<ScriptedClient>();
  for (int i = 0; i < 10; ++i) client->Push(quorix::Fail(Unavailable()));
  auto op = *New(Op(kRunning), client);
  FakePollClock clock;
  std::vector<std::chrono::nanoseconds> nexts;
  const quorix::Status s = op->Wait(
      {}, {WithPollErrorBackoff(Doubling), WithPollRetryLimit(5s), WithPollClock(clock),
           WithPollRetryNotice([&](const quorix::Error& err, std::chrono::nanoseconds next) {
             EXPECT_THAT(err.Message(), HasSubstr("Unavailable"));
             nexts.push_back(next);
           })});
  // Failures at 1 s, 2 s, 4 s and 6 s: the back-off of 4 s is cut to the 2 s left.
  EXPECT_THAT(nexts, ElementsAre(1s, 2s, 2s));
  EXPECT_EQ(client->ids.size(), 4u);
  EXPECT_EQ(clock.Elapsed(), 6s);
  ASSERT_THAT(s, IsErrorKind<PollRetryLimitError>());
  EXPECT_EQ(s.error().As<PollRetryLimitError>()->limit, 5s);
  EXPECT_EQ(s.error().Message(), "can't get operation: rpc error: code = Unavailable desc = busy");
}

TEST(WaitTest, ASuccessfulPollStartsTheRetryLimitAgain) {
  auto client = std::make_shared<ScriptedClient>();
  client->Push(quorix::Fail(Unavailable()));
  client->Push(quorix::Fail(Unavailable()));
  client->Push(Op(kRunning));
  client->Push(quorix::Fail(Unavailable()));
  client->Push(quorix::Fail(Unavailable()));
  client->Push(Op(kDone));
  auto op = *New(Op(kRunning), client);
  FakePollClock clock;
  const auto every_second = [](const conn::CallContext&, unsigned) {
    return std::chrono::nanoseconds(1s);
  };
  EXPECT_THAT(op->Wait({}, {WithPollErrorBackoff(every_second), WithPollRetryLimit(1500ms),
                            WithPollClock(clock)}),
              IsOk());
  EXPECT_EQ(client->ids.size(), 6u);
  // Without a limit nothing bounds them (the default).
  for (int i = 0; i < 50; ++i) client->Push(quorix::Fail(Unavailable()));
  client->Push(Op(kDone));
  op = *New(Op(kRunning), client);
  EXPECT_THAT(op->Wait({}, {WithPollErrorBackoff(every_second), WithPollClock(clock)}), IsOk());
}

TEST(WaitTest, PollReplacesTheSnapshotButEarlierOnesStay) {
  auto client = std::make_shared<ScriptedClient>();
  client->Push(Op(R"(id: "op1" created_at { seconds: 1 } description: "second")"));
  auto op = *New(Op(R"(id: "op1" created_at { seconds: 1 } description: "first")"), client);
  auto first = op->Raw();
  ASSERT_THAT(op->Poll({}), IsOk());
  EXPECT_EQ(first->description(), "first");
  EXPECT_EQ(op->Description(), "second");
}

TEST(DefaultPollErrorBackoffTest, DoublesFromOneSecondWithinTwentyPercentUpToThirty) {
  for (int i = 0; i < 100; ++i) {
    auto d1 = DefaultPollErrorBackoff(1);
    EXPECT_GE(d1, 800ms);
    EXPECT_LT(d1, 1200ms);
    auto d3 = DefaultPollErrorBackoff(3);
    EXPECT_GE(d3, 3200ms);
    EXPECT_LT(d3, 4800ms);
    EXPECT_LE(DefaultPollErrorBackoff(6), 30s);
    EXPECT_EQ(DefaultPollErrorBackoff(7), 30s);
    EXPECT_EQ(DefaultPollErrorBackoff(64), 30s);
    EXPECT_EQ(DefaultPollErrorBackoff(1000), 30s);
  }
}

google::protobuf::Any ServiceErrorDetail() {
  ::quorix::common::v1::ServiceError se;
  se.set_service("compute");
  se.set_code("QUOTA");
  se.mutable_too_many_requests()->set_violation("slow down");
  google::protobuf::Any any;
  any.PackFrom(se);
  return any;
}

TEST(NewErrorTest, AFailedOperationCarriesItsServiceErrors) {
  auto client = std::make_shared<ScriptedClient>();
  pb::Operation done =
      Op(R"(id: "op9" created_at { seconds: 1 } status { code: 9 message: "not now" })");
  *done.mutable_status()->add_details() = ServiceErrorDetail();
  client->Push(done);
  auto op = *New(Op(R"(id: "op9" created_at { seconds: 1 })"), client);
  auto s = op->Wait({}, {WithPollInterval(1ms)});
  EXPECT_THAT(s, IsErrorWithMessage("operation failed [id=op9, code=9]: not now\n"
                                    "caused by service error:\n"
                                    "  Too many requests QUOTA: service compute: slow down"));
  EXPECT_THAT(s, IsErrorKind<Error>());
  EXPECT_THAT(s, IsErrorKind<serviceerror::Error>());
  EXPECT_EQ(s.error().As<Error>()->code, grpc::StatusCode::FAILED_PRECONDITION);
  EXPECT_EQ(s.error().As<Error>()->operation.get(), op.get());
  EXPECT_TRUE(op->Done());
  EXPECT_FALSE(op->Successful());
  EXPECT_EQ(op->Status()->code(), 9);

  auto plain = *New(
      Op(R"(id: "op2" created_at { seconds: 1 } status { code: 13 message: "boom" })"), client);
  auto p = NewError(plain);
  EXPECT_THAT(p, IsErrorWithMessage("operation failed [id=op2, code=13]: boom"));
  EXPECT_FALSE(p.error().Is<serviceerror::Error>());

  // A code no grpc::StatusCode holds, as a service may send one: the text keeps the
  // number, the error's code is UNKNOWN.
  for (int code : {42, -7, 1 << 30}) {
    auto odd = *New(
        Op(fmt::format(
            R"(id: "op3" created_at {{ seconds: 1 }} status {{ code: {} message: "odd" }})", code)),
        client);
    auto e = NewError(odd);
    EXPECT_THAT(e,
                IsErrorWithMessage(fmt::format("operation failed [id=op3, code={}]: odd", code)));
    ASSERT_THAT(e, IsErrorKind<Error>());
    EXPECT_EQ(e.error().As<Error>()->code, grpc::StatusCode::UNKNOWN);
  }
}

TEST(ProgressTrackerTest, IsALiveViewOfTheCurrentMessage) {
  auto client = std::make_shared<ScriptedClient>();
  client->Push(Op(R"(id: "op1" created_at { seconds: 1 }
      progress_tracker { description: "copying" started_at { seconds: 100 }
        estimated_finished_at { seconds: 200 } work_done { total_tick_count: 4 done_tick_count: 1 }
        steps { description: "s1" started_at { seconds: 100 } work_done { total_tick_count: 0 } }
        steps { description: "s2" started_at { seconds: 150 } finished_at { seconds: 160 }
                work_done { total_tick_count: 2 done_tick_count: 2 } } })"));
  client->Push(Op(R"(id: "op1" created_at { seconds: 1 } finished_at { seconds: 190 }
      progress_tracker { description: "done" started_at { seconds: 100 }
        estimated_finished_at { seconds: 200 } finished_at { seconds: 180 } }
      status {})"));
  auto op = *New(Op(kRunning), client);
  EXPECT_EQ(op->ProgressTracker(), nullptr);
  ASSERT_THAT(op->Poll({}), IsOk());
  auto view = op->ProgressTracker();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Description(), "copying");
  EXPECT_EQ(*view->StartedAt(), quorix::Timestamp(100s));
  EXPECT_FALSE(view->FinishedAt().has_value());
  EXPECT_EQ(*view->EstimatedFinishedAt(), quorix::Timestamp(200s));
  EXPECT_EQ(*view->TimeFractionAt(quorix::Timestamp(50s)), 0.0);
  EXPECT_DOUBLE_EQ(*view->TimeFractionAt(quorix::Timestamp(150s)), 0.5);
  EXPECT_EQ(*view->TimeFractionAt(quorix::Timestamp(300s)), 1.0);
  EXPECT_DOUBLE_EQ(*view->WorkFraction(), 0.25);
  EXPECT_EQ(view->WorkDone()->done_tick_count(), 1);
  auto steps = view->Steps();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_FALSE(steps[0]->WorkFraction().has_value());
  EXPECT_FALSE(steps[0]->FinishedAt().has_value());
  EXPECT_EQ(*steps[1]->FinishedAt(), quorix::Timestamp(160s));
  EXPECT_DOUBLE_EQ(*steps[1]->WorkFraction(), 1.0);

  ASSERT_THAT(op->Poll({}), IsOk());
  // The same view now reads the new message: the tracker's own finish time wins.
  EXPECT_EQ(view->Description(), "done");
  EXPECT_EQ(*view->EstimatedFinishedAt(), quorix::Timestamp(180s));
  EXPECT_EQ(*view->TimeFraction(), 1.0);
  EXPECT_EQ(*view->WorkFraction(), 1.0);
  // Steps taken earlier keep their snapshot.
  EXPECT_EQ(steps[1]->Description(), "s2");
}

TEST(ProgressTrackerTest, EstimateFallsBackToTheOperationsFinishTime) {
  auto op = *New(Op(R"(id: "op1" created_at { seconds: 1 } finished_at { seconds: 77 }
      progress_tracker { description: "x" estimated_finished_at { seconds: 99 } })"),
                 std::make_shared<ScriptedClient>());
  EXPECT_EQ(*op->ProgressTracker()->EstimatedFinishedAt(), quorix::Timestamp(77s));
  EXPECT_FALSE(op->ProgressTracker()->TimeFraction().has_value());
  EXPECT_FALSE(op->ProgressTracker()->WorkFraction().has_value());
  auto bare =
      *New(Op(R"(id: "op1" created_at { seconds: 1 } progress_tracker { description: "x" })"),
           std::make_shared<ScriptedClient>());
  EXPECT_FALSE(bare->ProgressTracker()->EstimatedFinishedAt().has_value());
}

TEST(OperationServiceClientTest, PollsOverTheConnectionOfTheService) {
  quorix::testing::TrustTestCA();
  auto server = quorix::testing::TestServer::Start();
  server->Handle<pb::GetOperationRequest, pb::Operation>(
      "/quorix.common.v1.OperationService/Get",
      [](const pb::GetOperationRequest& req, pb::Operation* resp, quorix::testing::ServerCall& c) {
        resp->set_id(req.id());
        resp->mutable_created_at()->set_seconds(1);
        if (c.index() >= 1) resp->mutable_status()->set_code(0);
        return grpc::Status::OK;
      });
  auto dialer = conn::NewDialer({}, vosdk::conn::ProxyRule(quorix::Environment()), {});
  auto op = New(Op(kRunning), NewOperationServiceClient(*dialer->Dial({}, server->address())));
  ASSERT_THAT(op, IsOk());
  EXPECT_THAT((*op)->Wait({}, {WithPollInterval(10ms)}), IsOk());
  EXPECT_EQ(server->Calls().size(), 2u);
}

}  // namespace
}  // namespace vosdk::operations
