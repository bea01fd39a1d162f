// The following of a submitted job: the state polls and what they print, the tolerance of
// failed polls, the grace and drain of the log stream, interrupts before and after the
// terminal state, the result by final state; and the submission against the fake platform.
#include "cli/commands/ai/jobrun/follow.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/app/errors/exit_code.h"
#include "cli/commands/ai/common/workload/testing/create_platform.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/conn/rpc_status.h"

namespace quorix::cli::ai {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
namespace pb = ::quorix::ai::v1;
using std::chrono::milliseconds;
using State = pb::JobStatus::State;

const vosdk::vrid::Vrid kId = vosdk::vrid::Parse("aijob-e00follow1").value();

pb::Job JobIn(State state, std::string code = "", std::string message = "") {
  pb::Job job;
  job.mutable_metadata()->set_id("aijob-e00follow1");
  job.mutable_status()->set_state(state);
  if (!code.empty() || !message.empty()) {
    job.mutable_status()->mutable_state_details()->set_code(code);
    job.mutable_status()->mutable_state_details()->set_message(message);
  }
  return job;
}

size_t Occurrences(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// One answer of a state poll: a job, or a failure.
struct Poll {
  std::optional<pb::Job> job;
  static Poll Of(State state) { return {JobIn(state)}; }
  static Poll Bare() { return {pb::Job()}; }
  static Poll Failed() { return {std::nullopt}; }
};

TEST(JobWaiterTest, GraceThenOneMorePollThenStop) {
  auto now = std::chrono::steady_clock::time_point{};
  JobWaiter waiter(std::chrono::seconds(15), [&now] { return now; });
  const vosdk::conn::CallContext ctx;
  EXPECT_EQ(waiter.Until(ctx).value(), false);  // no terminal job yet
  EXPECT_FALSE(waiter.Final().has_value());

  waiter.MarkTerminal(JobIn(pb::JobStatus::FAILED));
  now += std::chrono::seconds(5);
  waiter.MarkTerminal(JobIn(pb::JobStatus::COMPLETED));  // the first one stays
  EXPECT_EQ(waiter.Final()->status().state(), pb::JobStatus::FAILED);
  now += std::chrono::seconds(9);
  EXPECT_EQ(waiter.Until(ctx).value(), false);  // 14 s: in grace
  now += std::chrono::seconds(1);               // 15 s from the first terminal job
  EXPECT_EQ(waiter.Until(ctx).value(), false);  // the one poll after the grace
  EXPECT_EQ(waiter.Until(ctx).value(), true);
  EXPECT_EQ(waiter.Until(ctx).value(), true);
}

TEST(StateDetailsSuffixTest, CodeAndMessageAsPresent) {
  struct Case {
    std::string code, message, want;
  };
  for (const Case& c : std::vector<Case>{{"OOM", "killed", " (OOM: killed)"},
                                         {"OOM", "", " (OOM)"},
                                         {"", "killed", " (killed)"},
                                         {"", "", ""}}) {
    pb::JobStateDetails details;
    details.set_code(c.code);
    details.set_message(c.message);
    EXPECT_EQ(StateDetailsSuffix(&details), c.want);
  }
  EXPECT_EQ(StateDetailsSuffix(nullptr), "");
}

TEST(JobTerminalResultTest, ExitCodeAndMessageByFinalState) {
  struct Case {
    std::optional<pb::Job> job;
    int exit_code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {JobIn(pb::JobStatus::COMPLETED), 0, ""},
      {JobIn(pb::JobStatus::FAILED, "ExitCode", "exit status 2"), 1,
       "job FAILED (ExitCode: exit status 2) (the script's numeric exit code is not propagated "
       "yet)"},
      {JobIn(pb::JobStatus::FAILED), 1,
       "job FAILED (the script's numeric exit code is not propagated yet)"},
      {JobIn(pb::JobStatus::CANCELLED, "", "by user"), 6, "job CANCELLED (by user)"},
      {JobIn(pb::JobStatus::ERROR, "NoCapacity"), 5, "job ERROR (NoCapacity)"},
      {JobIn(pb::JobStatus::RUNNING), 1, "job ended in unexpected state RUNNING"},
      {JobIn(static_cast<State>(42)), 1, "job ended in unexpected state 42"},
      {std::nullopt, 1, "job ended in unexpected state STATE_UNSPECIFIED"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Status result = JobTerminalResult(c.job);
    EXPECT_EQ(errors::ExitCode(result), c.exit_code);
    if (c.exit_code != 0) EXPECT_EQ(result.error().Message(), c.message);
  }
}

TEST(WaitForLogDrainTest, EndsWhenTheLogTaskDoesOrCutsItOff) {
  int cancelled = 0;
  LogDone closed;
  closed.Close();
  EXPECT_TRUE(WaitForLogDrain(
      closed, [&] { ++cancelled; }, milliseconds(1), milliseconds(1)));
  EXPECT_EQ(cancelled, 0);

  LogDone open;
  EXPECT_FALSE(WaitForLogDrain(
      open, [&] { ++cancelled; }, milliseconds(5), milliseconds(5)));
  EXPECT_EQ(cancelled, 1);
}

// Follows kId with polls answered from a script (the last answer repeats), a log task of
// the test's own and interrupts the test sends.
class WaitForJobTest : public ::testing::Test {
 protected:
  WaitForJobTest() {
    deps_.err = &err_;
    deps_.settings = {.poll_interval = milliseconds(1),
                      .log_grace = milliseconds(20),
                      .log_drain = milliseconds(2000)};
    deps_.interrupts = &interrupts_;
    deps_.get_job = [this](const vosdk::conn::CallContext& ctx,
                           const vosdk::vrid::Vrid& id) -> Result<pb::Job> {
      EXPECT_EQ(id.Serialize(), kId.Serialize());
      std::lock_guard lock(mu_);
      const size_t at = std::min(polls_++, script_.size() - 1);
      if (on_poll_) on_poll_(polls_);
      if (ctx.Done()) return Fail(vosdk::conn::ContextCanceled());
      if (!script_[at].job) {
        return Fail(errors::NewExtraCallError(vosdk::conn::StatusError(
            grpc::StatusCode::UNAVAILABLE, "poll " + std::to_string(polls_) + " failed")));
      }
      return *script_[at].job;
    };
    // A log task that follows the waiter as the program's does: asks between its polls.
    deps_.follow_logs = [this](const vosdk::conn::CallContext& ctx, const vosdk::vrid::Vrid&,
                               JobWaiter& waiter, const auto&) {
      while (ctx.SleepFor(milliseconds(1))) {
        if (waiter.Until(ctx).value()) {
          log_ended_by_until_ = true;
          return;
        }
      }
    };
  }

  Status Follow(std::vector<Poll> script) {
    script_ = std::move(script);
    return WaitForJob(deps_, kId);
  }

  FollowDeps deps_;
  Interrupts interrupts_;
  std::ostringstream err_;
  std::mutex mu_;
  std::vector<Poll> script_;
  size_t polls_ = 0;
  std::function<void(size_t polls)> on_poll_;
  std::atomic<bool> log_ended_by_until_{false};
};

TEST_F(WaitForJobTest, PrintsEachStateChangeOnceAndEndsAfterTheLogStreamDrained) {
  Status result = Follow({Poll::Bare(), Poll::Of(pb::JobStatus::PROVISIONING),
                          Poll::Of(pb::JobStatus::PROVISIONING), Poll::Of(pb::JobStatus::STARTING),
                          Poll::Bare(), Poll::Of(pb::JobStatus::RUNNING),
                          Poll::Of(pb::JobStatus::RUNNING), Poll::Of(pb::JobStatus::COMPLETED)});
  EXPECT_THAT(result, IsOk());
  // A first poll without a status prints nothing; a later one the unspecified state.
  EXPECT_EQ(err_.str(),
            "[quorix-run] PROVISIONING\n[quorix-run] STARTING\n[quorix-run] STATE_UNSPECIFIED\n"
            "[quorix-run] RUNNING\n[quorix-run] COMPLETED\n");
  EXPECT_TRUE(log_ended_by_until_);
  EXPECT_EQ(polls_, 8u);  // nothing after the terminal state
}

TEST_F(WaitForJobTest, TheTerminalStateDecidesTheResult) {
  for (State state : {pb::JobStatus::FAILED, pb::JobStatus::CANCELLED, pb::JobStatus::ERROR}) {
    SCOPED_TRACE(pb::JobStatus::State_Name(state));
    polls_ = 0;
    Status result = Follow({Poll::Of(pb::JobStatus::RUNNING), Poll::Of(state)});
    EXPECT_EQ(errors::ExitCode(result), errors::ExitCode(JobTerminalResult(JobIn(state))));
  }
}

TEST_F(WaitForJobTest, ThreeFailedPollsAreToleratedTheFourthEndsTheFollowing) {
  Status tolerated = Follow({Poll::Of(pb::JobStatus::RUNNING), Poll::Failed(), Poll::Failed(),
                             Poll::Failed(), Poll::Of(pb::JobStatus::RUNNING), Poll::Failed(),
                             Poll::Failed(), Poll::Failed(), Poll::Of(pb::JobStatus::COMPLETED)});
  EXPECT_THAT(tolerated, IsOk());

  polls_ = 0;
  err_.str("");
  log_ended_by_until_ = false;
  Status given_up = Follow({Poll::Of(pb::JobStatus::RUNNING), Poll::Failed(), Poll::Failed(),
                            Poll::Failed(), Poll::Failed(), Poll::Of(pb::JobStatus::COMPLETED)});
  ASSERT_FALSE(given_up.has_value());
  EXPECT_EQ(given_up.error().Message(), "rpc error: code = Unavailable desc = poll 5 failed");
  EXPECT_TRUE(given_up.error().Is<errors::ExtraCallError>());
  EXPECT_EQ(polls_, 5u);
  EXPECT_FALSE(log_ended_by_until_);  // cut off by the give-up
  EXPECT_THAT(err_.str(), Not(HasSubstr("COMPLETED")));
}

TEST_F(WaitForJobTest, AnInterruptStopsTheFollowingAndLeavesTheJobRunning) {
  on_poll_ = [this](size_t polls) {
    if (polls == 3) {
      interrupts_.Notify();
      interrupts_.Notify();  // a second Ctrl+C during the wind-down does nothing more
    }
  };
  Status result = Follow({Poll::Of(pb::JobStatus::RUNNING)});
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error().Message(), "interrupted; job aijob-e00follow1 still running");
  EXPECT_EQ(errors::ExitCode(result), 6);
  EXPECT_THAT(err_.str(), HasSubstr("\n[quorix-run] interrupted; the job keeps running.\n"
                                    "  follow: quorix ai job logs aijob-e00follow1 --follow\n"
                                    "  cancel: quorix ai job cancel aijob-e00follow1\n"));
  EXPECT_EQ(Occurrences(err_.str(), "interrupted"), 1u);
}

TEST_F(WaitForJobTest, AnInterruptDuringTheDrainEndsItWithTheTerminalResult) {
  deps_.settings.log_grace = std::chrono::seconds(60);  // the drain would take a minute
  deps_.follow_logs = [this](const vosdk::conn::CallContext& ctx, const vosdk::vrid::Vrid&,
                             JobWaiter& waiter, const auto&) {
    bool sent = false;
    while (ctx.SleepFor(milliseconds(1))) {
      if (!sent && waiter.Final()) {
        interrupts_.Notify();
        sent = true;
      }
    }
  };
  const auto start = std::chrono::steady_clock::now();
  Status result = Follow({Poll::Of(pb::JobStatus::RUNNING), Poll::Of(pb::JobStatus::COMPLETED)});
  EXPECT_THAT(result, IsOk());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
  EXPECT_THAT(err_.str(),
              HasSubstr("\n[quorix-run] interrupted; job is already terminal (COMPLETED); stopped "
                        "waiting for the log stream to drain.\n"));
  EXPECT_THAT(err_.str(), Not(HasSubstr("keeps running")));
}

TEST_F(WaitForJobTest, ALogStreamThatDoesNotEndIsCutOffAfterGraceAndDrain) {
  deps_.settings.log_grace = milliseconds(10);
  deps_.settings.log_drain = milliseconds(10);
  std::promise<void> log_ended;
  deps_.follow_logs = [&log_ended](const vosdk::conn::CallContext& ctx, const vosdk::vrid::Vrid&,
                                   JobWaiter&, const auto&) {
    while (ctx.SleepFor(milliseconds(1))) {
    }
    log_ended.set_value();
  };
  Status result = Follow({Poll::Of(pb::JobStatus::FAILED)});
  EXPECT_EQ(errors::ExitCode(result), 1);
  EXPECT_THAT(err_.str(), HasSubstr("[quorix-run] stopped waiting for the log stream to drain\n"));
  // Cut off: it ends on its own.
  EXPECT_EQ(log_ended.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
}

TEST_F(WaitForJobTest, AnUnavailableLogStreamDoesNotHoldTheResult) {
  deps_.follow_logs = [](const vosdk::conn::CallContext&, const vosdk::vrid::Vrid&, JobWaiter&,
                         const auto& say) {
    say("[quorix-run] log streaming unavailable: no project found for aijob-e00follow1\n");
  };
  deps_.settings.log_grace = std::chrono::seconds(60);
  Status result = Follow({Poll::Of(pb::JobStatus::RUNNING), Poll::Of(pb::JobStatus::CANCELLED)});
  EXPECT_EQ(errors::ExitCode(result), 6);
  // The log task's line comes whenever it does; the states in their order.
  EXPECT_THAT(err_.str(), HasSubstr("[quorix-run] log streaming unavailable: no project found "
                                    "for aijob-e00follow1\n"));
  std::string states = err_.str();
  states.erase(
      states.find("[quorix-run] log streaming"),
      std::string("[quorix-run] log streaming unavailable: no project found for aijob-e00follow1\n")
          .size());
  EXPECT_EQ(states, "[quorix-run] RUNNING\n[quorix-run] CANCELLED\n");
}

class SubmitJobTest : public testing::CreatePlatformTest {
 protected:
  std::unique_ptr<RunImpl> Resolved() {
    auto run = Parsed(false, {"--image", "python:3.12-slim", "--platform", "cpu-d3", "--preset",
                              "2vcpu-8gb", "--name", "run-main"});
    EXPECT_THAT(run->Init(Deps(), true), IsOk());
    return run;
  }
};

TEST_F(SubmitJobTest, SendsTheRequestAndReportsTheJobWithoutWaiting) {
  platform_->SetOperationPolls(5);
  auto run = Resolved();
  auto submitted = SubmitJob(Deps(), *run);
  ASSERT_THAT(submitted, IsOk());
  EXPECT_EQ(err_.str(), "Job ID: " + submitted->id.Serialize() + "\n");
  EXPECT_THAT(out_.str(), ::testing::IsEmpty());
  EXPECT_FALSE(submitted->operation->Done());
  auto calls = platform_->Calls(testing::kJobCreate);
  ASSERT_EQ(calls.size(), 1u);
  const auto& sent = static_cast<const pb::CreateJobRequest&>(*calls[0].request);
  EXPECT_EQ(sent.metadata().name(), "run-main");
  EXPECT_FALSE(sent.dry_run());
}

TEST_F(SubmitJobTest, AnOperationThatIsAlreadyFailedFailsAfterTheId) {
  platform_->ScriptOperation(testing::kJobCreate,
                             {.code = grpc::StatusCode::RESOURCE_EXHAUSTED, .message = "no quota"},
                             /*polls=*/0);
  auto run = Resolved();
  auto submitted = SubmitJob(Deps(), *run);
  ASSERT_FALSE(submitted.has_value());
  EXPECT_THAT(submitted.error().Message(), HasSubstr("no quota"));
  EXPECT_THAT(err_.str(), ::testing::MatchesRegex("Job ID: [a-z]+-[a-z0-9]+\n"));
}

TEST_F(SubmitJobTest, AnOperationWithoutAUsableIdIsAnInternalError) {
  ::quorix::common::v1::Operation operation;
  operation.set_id("op-1");
  operation.mutable_created_at()->set_seconds(1700000000);
  platform_->Respond(testing::kJobCreate, operation);
  auto run = Resolved();
  auto submitted = SubmitJob(Deps(), *run);
  ASSERT_FALSE(submitted.has_value());
  EXPECT_THAT(submitted.error().Message(),
              ::testing::StartsWith("job create returned no usable ID: "));
  EXPECT_EQ(errors::ExitCode(submitted.error()), 5);
  EXPECT_THAT(err_.str(), ::testing::IsEmpty());
}

}  // namespace
}  // namespace quorix::cli::ai
