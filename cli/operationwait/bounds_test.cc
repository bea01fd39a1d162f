#include "cli/operationwait/bounds.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/operationwait/testing/test_operations.h"
#include "vosdk/config/testing/temp_home.h"
#include "vosdk/conn/rpc_status.h"
#include "vosdk/operations/testing/fake_poll_clock.h"
#include "vosdk/operations/wait_options.h"

namespace quorix::cli::operationwait {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing::MakeOperation;
using ::testing::Not;
using testing::ScriptedOperationService;
using vosdk::operations::testing::FakePollClock;

constexpr char kUnfinished[] = R"(id: "op-1" created_at { seconds: 995 })";
constexpr char kResumeCommand[] = "quorix compute disk operation wait";

class WaitWithinTest : public ::testing::Test {
 protected:
  Bounds Within(std::optional<std::chrono::nanoseconds> total,
                std::chrono::nanoseconds unreachable) {
    return {
        .total = total, .unreachable = unreachable, .notices = &notices_, .resume = kResumeCommand};
  }
  // The operation's own wait on the fake clock, back-offs doubling from 1 s.
  BoundedWait OwnWait(const std::shared_ptr<vosdk::operations::Operation>& op) {
    return [this, op](const vosdk::conn::CallContext& ctx, vosdk::conn::CallOptions options) {
      options.push_back(vosdk::operations::WithPollClock(clock_));
      options.push_back(
          vosdk::operations::WithPollErrorBackoff([](const vosdk::conn::CallContext&, unsigned n) {
            return std::chrono::nanoseconds(1s) * (1 << (n - 1));
          }));
      return op->Wait(ctx, options);
    };
  }

  std::ostringstream notices_;
  FakePollClock clock_;
  std::shared_ptr<ScriptedOperationService> service_ = std::make_shared<ScriptedOperationService>();
};

TEST_F(WaitWithinTest, AnUnreachableServiceIsRetriedWithNoticesThenGivenUp) {
  service_->Push(Fail(vosdk::conn::StatusError(grpc::StatusCode::UNAVAILABLE, "gone")));
  const Status s = WaitWithin({}, Within(std::nullopt, 5s), "op-1",
                              OwnWait(MakeOperation(kUnfinished, service_)));
  EXPECT_THAT(s,
              IsErrorWithMessage("can't get operation: rpc error: code = Unavailable desc = gone"));
  EXPECT_TRUE(s.error().Is<vosdk::operations::PollRetryLimitError>());
  EXPECT_EQ(vosdk::conn::StatusOf(s.error())->code, grpc::StatusCode::UNAVAILABLE);
  const std::string told = notices_.str();
  const std::string cannot =
      "operation op-1: the service cannot be reached (can't get operation: rpc error: code = "
      "Unavailable desc = gone); next try in ";
  // Tries at 1 s, 2 s, 4 s and 6 s: the last back-off is cut to what the bound leaves.
  for (const char* next : {"1s\n", "2s\n"}) EXPECT_THAT(told, HasSubstr(cannot + next));
  EXPECT_EQ(service_->calls(), 4);
  EXPECT_EQ(clock_.Elapsed(), 6s);
  EXPECT_THAT(told, HasSubstr("operation op-1: the service could not be reached for 5s; "
                              "stopped waiting\n"));
  EXPECT_THAT(told, HasSubstr("the operation goes on; to wait for it again, run: " +
                              std::string(kResumeCommand) + " op-1\n"));
}

TEST_F(WaitWithinTest, TheTotalBoundEndsTheWaitAsATimeOut) {
  const auto until_the_end = [](const vosdk::conn::CallContext& ctx,
                                const vosdk::conn::CallOptions&) -> Status {
    (void)ctx.SleepFor(1h);
    return ctx.Err();
  };
  const Status s = WaitWithin({}, Within(30ms, 10min), "op-1", until_the_end);
  EXPECT_THAT(s, IsErrorWithMessage(
                     "waiting for operation op-1 timed out after 30ms: context deadline exceeded"));
  EXPECT_EQ(vosdk::conn::StatusOf(s.error())->code, grpc::StatusCode::DEADLINE_EXCEEDED);
  EXPECT_THAT(notices_.str(), HasSubstr(std::string(kResumeCommand) + " op-1\n"));

  // The caller's own end is no time-out of the wait, and needs no hint.
  notices_.str("");
  auto [short_lived, scope] = vosdk::conn::CallContext().WithTimeout(20ms);
  EXPECT_THAT(WaitWithin(short_lived, Within(1h, 10min), "op-1", until_the_end),
              IsErrorWithMessage("context deadline exceeded"));
  EXPECT_EQ(notices_.str(), "");

  // A wait that ends in time is left as it is.
  EXPECT_THAT(WaitWithin({}, Within(1h, 10min), "op-1",
                         [](const auto&, const auto&) { return Fail("operation failed"); }),
              IsErrorWithMessage("operation failed"));
  EXPECT_THAT(notices_.str(), Not(HasSubstr("again")));
}

// The interval tests give the program's polls: only in test mode, and a bad value is told
// before any wait.
TEST(TestPollIntervalTest, TheTestIntervalReachesBothKindsOfPollOnlyInTestMode) {
  struct Case {
    const char* test_mode;
    const char* interval;
    std::optional<std::chrono::nanoseconds> want;  // the interval the wait is given
    std::string error;                             // or the error before the wait
  };
  for (const Case& c : std::vector<Case>{
           {"1", "50ms", 50ms, ""},
           {"1", "1.5s", 1500ms, ""},
           {"1", nullptr, std::nullopt, ""},
           {nullptr, "50ms", std::nullopt, ""},
           {"0", "50ms", std::nullopt, ""},
           {"1", "fast", std::nullopt, "QUORIX_TEST_OPERATION_POLL_INTERVAL: invalid duration"},
           {"1", "0s", std::nullopt, "QUORIX_TEST_OPERATION_POLL_INTERVAL: \"0s\" is not positive"},
           {"1", "-1s", std::nullopt, "is not positive"},
       }) {
    SCOPED_TRACE(std::string(c.test_mode ? c.test_mode : "-") + " " +
                 (c.interval ? c.interval : "-"));
    Environment::Vars vars;
    if (c.test_mode != nullptr) vars.emplace("QUORIX_CLI_TEST", c.test_mode);
    if (c.interval != nullptr) vars.emplace(std::string(kTestPollIntervalEnv), c.interval);
    Bounds bounds;
    bounds.vars = Environment::Of(std::move(vars));
    bool waited = false;
    const Status s = WaitWithin(
        {}, bounds, "op-1",
        [&](const vosdk::conn::CallContext&, const vosdk::conn::CallOptions& options) {
          waited = true;
          const auto* own = vosdk::conn::FindLast<vosdk::operations::PollIntervalOption>(options);
          if (c.want) {
            EXPECT_TRUE(own != nullptr && own->interval() == *c.want);
          } else {
            EXPECT_EQ(own, nullptr);
          }
          return Ok();
        });
    if (c.error.empty()) {
      EXPECT_TRUE(s.has_value()) << s.error().Message();
      EXPECT_TRUE(waited);
    } else {
      ASSERT_FALSE(s.has_value());
      EXPECT_THAT(s.error().Message(), HasSubstr(c.error));
      EXPECT_FALSE(waited);
    }
  }
}

}  // namespace
}  // namespace quorix::cli::operationwait
