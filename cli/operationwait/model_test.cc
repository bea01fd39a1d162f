#include "cli/operationwait/model.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/operationwait/options.h"
#include "cli/operationwait/testing/test_operations.h"
#include "vosdk/conn/rpc_status.h"
#include "vosdk/conn/timeout.h"
#include "vosdk/operations/testing/fake_poll_clock.h"

namespace quorix::cli::operationwait {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using testing::MakeOperation;
using ::testing::Not;
using testing::ScriptedOperationService;

constexpr char kRunning[] = R"(id: "op-1" description: "Creating disk"
                               created_at { seconds: 995 })";
constexpr char kSucceeded[] = R"(id: "op-1" description: "Creating disk"
                                 created_at { seconds: 995 } finished_at { seconds: 1007 }
                                 status { code: 0 })";
constexpr char kFailed[] = R"(id: "op-1" description: "Creating disk"
                              created_at { seconds: 995 } finished_at { seconds: 1007 }
                              status { code: 9 message: "quota exceeded" })";
// Tracker started 5 s before the clock's time, estimate 20 s after it.
constexpr char kTracked[] = R"(id: "op-1" description: "Creating disk" created_at { seconds: 990 }
    progress_tracker { description: "Creating disk" started_at { seconds: 995 }
                       estimated_finished_at { seconds: 1020 }
                       work_done { total_tick_count: 10 done_tick_count: 3 } })";

class WaitModelTest : public ::testing::Test {
 protected:
  WaitModel Model(const std::string& text, bool styled = false) {
    return WaitModel({}, MakeOperation(text, service_), styled, DefaultRenderConstants(), clock_);
  }
  // Feeds one poll result; the operation reads the next scripted message.
  term::Cmds PollOnce(WaitModel& m, std::chrono::nanoseconds took = 100ms) {
    const term::Cmds init = m.Init();
    EXPECT_EQ(init.size(), 2u);
    term::Msg msg = init[1].Run();  // the first poll, run here
    auto* poll = std::any_cast<PollResultMsg>(&msg);
    EXPECT_TRUE(poll != nullptr);
    poll->duration = took;
    return m.Update(msg);
  }

  term::FakeClock clock_{Timestamp(1000s)};
  std::shared_ptr<ScriptedOperationService> service_ = std::make_shared<ScriptedOperationService>();
};

TEST_F(WaitModelTest, InitStartsTheSpinnerAndPollsAtOnce) {
  WaitModel m = Model(kRunning);
  const term::Cmds cmds = m.Init();
  ASSERT_EQ(cmds.size(), 2u);
  EXPECT_TRUE(cmds[0].IsTick());
  EXPECT_EQ(cmds[0].delay(), 300ms);
  EXPECT_TRUE(cmds[1].IsTask());
  EXPECT_EQ(cmds[1].delay(), 0ms);
}

TEST_F(WaitModelTest, BeforeTheWindowSizeTheViewIsOneLineOf80Columns) {
  WaitModel m = Model(kRunning);
  EXPECT_EQ(m.View(), "Creating disk ⠈⠁\n");
  const std::string long_desc(100, 'x');
  std::string text = R"(id: "op-1" created_at { seconds: 1 } description: ")";
  text.append(long_desc).append("\"");
  WaitModel wide = Model(text);
  std::string want(76, 'x');
  want.append("… ⠈⠁\n");  // 80 columns with the frame
  EXPECT_EQ(wide.View(), want);
}

TEST_F(WaitModelTest, WithoutATrackerWaitingAndSucceeding) {
  service_->PushText(kSucceeded);
  WaitModel m = Model(kRunning);
  m.Update(term::Msg(term::WindowSizeMsg{60, 20}));
  EXPECT_EQ(m.View(), "Waiting for operation op-1\nCreating disk ⠈⠁\n");
  const term::Cmds after = PollOnce(m);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_TRUE(after[0].IsQuit());
  EXPECT_TRUE(m.done());
  EXPECT_FALSE(m.done_err());
  EXPECT_EQ(m.View(),
            "Operation completed successfully: op-1\ncompleted successfully: Creating disk\n");
}

TEST_F(WaitModelTest, AFailedOperationEndsWithItsError) {
  service_->PushText(kFailed);
  WaitModel m = Model(kRunning);
  m.Update(term::Msg(term::WindowSizeMsg{60, 20}));
  PollOnce(m);
  ASSERT_TRUE(m.done_err());
  EXPECT_THAT(*m.done_err(),
              IsErrorWithMessage("operation failed [id=op-1, code=9]: quota exceeded"));
  EXPECT_EQ(m.View(), "Operation failed: op-1\nfailed: Creating disk\n");
}

TEST_F(WaitModelTest, HeaderWithoutAnID) {
  WaitModel m = Model(kRunning);
  m.Update(term::Msg(term::WindowSizeMsg{60, 20}));
  EXPECT_EQ(m.HeaderLine(60), "Waiting for operation op-1");
  EXPECT_EQ(m.HeaderLine(10), "Waiting f…");
}

TEST_F(WaitModelTest, NarrowWindowsShowTheFrameAlone) {
  WaitModel m = Model(kRunning);
  EXPECT_EQ(m.RenderSpinnerLine(3), "⠈⠁");
  EXPECT_EQ(m.RenderSpinnerLine(5), "C… ⠈⠁");
  EXPECT_EQ(m.RenderDoneLine(4), "Cre…");
}

TEST_F(WaitModelTest, DescriptionsAreOneLine) {
  WaitModel m = Model(R"(id: "op-1" created_at { seconds: 1 } description: "\nsecret\rmore")");
  EXPECT_EQ(m.RenderSpinnerLine(40), "… ⠈⠁");
  WaitModel cr =
      Model(R"(id: "op-1" created_at { seconds: 1 } description: "Creating\r disk\nnext")");
  EXPECT_EQ(cr.RenderSpinnerLine(40), "Creating disk… ⠈⠁");
}

TEST_F(WaitModelTest, NextPollAboutASecondAfterThePreviousBegan) {
  for (const auto& [took, wait] :
       std::vector<std::pair<std::chrono::nanoseconds, std::chrono::nanoseconds>>{
           {200ms, 800ms}, {900ms, 300ms}, {1500ms, 300ms}, {0ms, 1000ms}}) {
    auto service = std::make_shared<ScriptedOperationService>();
    service->PushText(kRunning);
    WaitModel m({}, MakeOperation(kRunning, service), false, DefaultRenderConstants(), clock_);
    const term::Cmds next = m.Update(term::Msg(PollResultMsg{.duration = took}));
    ASSERT_EQ(next.size(), 1u);
    EXPECT_TRUE(next[0].IsTask());
    EXPECT_EQ(next[0].delay(), wait) << took.count();
    EXPECT_FALSE(m.done());
  }
}

TEST_F(WaitModelTest, APollErrorNotRetriedEndsTheWaitButTheSdkTimeOutDoesNot) {
  service_->Push(Fail(vosdk::conn::NewTimeoutError(Error("deadline exceeded"))));
  WaitModel m = Model(kRunning);
  term::Cmds cmds = m.Init();
  term::Msg first = cmds[1].Run();
  EXPECT_TRUE(std::any_cast<PollResultMsg>(&first)->err);
  EXPECT_FALSE(m.Update(first).front().IsQuit());

  auto failing = std::make_shared<ScriptedOperationService>();
  failing->Push(Fail("connection refused"));
  WaitModel f({}, MakeOperation(kRunning, failing), false, DefaultRenderConstants(), clock_);
  term::Msg msg = f.Init()[1].Run();
  ASSERT_TRUE(std::any_cast<PollResultMsg>(&msg)->err);
  const term::Cmds end = f.Update(msg);
  ASSERT_EQ(end.size(), 1u);
  EXPECT_TRUE(end[0].IsQuit());
  EXPECT_THAT(*f.err(), IsErrorWithMessage("can't get operation: connection refused"));
}

// The display asks the one retry rule of every wait: time-outs and unreachable services
// are tried again after the back-off, and the view says so, until they have gone on for
// the limit; a poll that succeeds starts the count again.
TEST_F(WaitModelTest, FailedPollsAreRetriedByTheWaitRuleUntilTheUnreachableLimit) {
  const auto timeout = [] {
    return Fail(vosdk::conn::NewTimeoutError(Error("deadline exceeded")));
  };
  const auto unavailable = [] {
    return Fail(Error::Of(vosdk::conn::RpcStatus(grpc::StatusCode::UNAVAILABLE, "refused"),
                          Error("connection refused")));
  };
  // Failures, an answer that starts the count again, then failures only.
  service_->Push(timeout());
  service_->Push(unavailable());
  service_->PushText(kRunning);
  for (int i = 0; i < 3; ++i) service_->Push(unavailable());
  vosdk::operations::testing::FakePollClock poll_clock;
  WaitModel m = Model(kRunning);
  m.Update(term::Msg(term::WindowSizeMsg{120, 20}));
  m.SetPollRetry({.backoff = [](const vosdk::conn::CallContext&,
                                unsigned n) { return std::chrono::nanoseconds(n * 2s); },
                  .limit = 5s,
                  .clock = &poll_clock});
  term::Cmds next = m.Init();
  next.erase(next.begin());  // the spinner
  // Each step: time passing before the poll, the delay of the poll after it.
  struct Step {
    std::chrono::seconds before;
    std::chrono::nanoseconds delay;
    bool notice;
  };
  const std::vector<Step> steps = {
      {0s, 2s, true},      // time-out, the first failure
      {2s, 3s, true},      // unreachable: 4 s of back-off, cut to the 3 s left of the limit
      {3s, 900ms, false},  // the answer, which took 100 ms: a second after it began
      {1s, 2s, true},      // unreachable again, the count from 1
      {2s, 3s, true},      //   4 s cut to the 3 s left
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.before.count());
    poll_clock.SleepFor({}, step.before);
    ASSERT_EQ(next.size(), 1u);
    term::Msg polled = next[0].Run();
    std::any_cast<PollResultMsg>(&polled)->duration = 100ms;
    next = m.Update(polled);
    ASSERT_FALSE(m.done());
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].delay(), step.delay);
    EXPECT_EQ(!m.notice().empty(), step.notice);
  }
  EXPECT_THAT(m.View(), HasSubstr("\noperation op-1: the service cannot be reached "
                                  "(can't get operation: connection refused); next try in 3s\n"));
  poll_clock.SleepFor({}, 3s);
  next = m.Update(next[0].Run());
  ASSERT_EQ(next.size(), 1u);
  EXPECT_TRUE(next[0].IsQuit());
  ASSERT_TRUE(m.err());
  EXPECT_TRUE(m.err()->Is<vosdk::operations::PollRetryLimitError>());
  EXPECT_THAT(*m.err(), IsErrorWithMessage("can't get operation: connection refused"));
  EXPECT_FALSE(m.done_err());
  EXPECT_THAT(m.View(), Not(HasSubstr("cannot be reached")));
}

// The wait's context bounds a retry as it bounds the operation's own wait: the back-off
// ends at its deadline, and a context that ended makes no poll but ends the wait with its
// error.
TEST_F(WaitModelTest, TheEndOfTheWaitsContextCutsARetryShort) {
  service_->Push(Fail(Error::Of(vosdk::conn::RpcStatus(grpc::StatusCode::UNAVAILABLE, "refused"),
                                Error("connection refused"))));
  service_->PushText(kSucceeded);
  auto [ctx, end] = vosdk::conn::CallContext().WithTimeout(10s);
  WaitModel m(ctx, MakeOperation(kRunning, service_), false, DefaultRenderConstants(), clock_);
  m.SetPollRetry({.backoff = [](const vosdk::conn::CallContext&, unsigned) {
    return std::chrono::nanoseconds(30s);
  }});
  term::Cmds next = PollOnce(m);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_GT(next[0].delay(), 5s);
  EXPECT_LE(next[0].delay(), 10s);
  end();
  const term::Msg ended = next[0].Run();
  EXPECT_TRUE(std::any_cast<PollResultMsg>(&ended)->ended);
  next = m.Update(ended);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_TRUE(next[0].IsQuit());
  ASSERT_TRUE(m.err());
  EXPECT_TRUE(m.err()->Is<vosdk::conn::ContextCanceledError>());
  EXPECT_EQ(service_->calls(), 1) << "a poll was made after the end";
}

TEST_F(WaitModelTest, CtrlCStopsTheWaitWithoutClaimingSuccess) {
  WaitModel m = Model(kRunning);
  m.Update(term::Msg(term::WindowSizeMsg{60, 20}));
  const term::Cmds cmds =
      m.Update(term::Msg(term::KeyMsg{term::SpecialKey(term::KeyType::kCtrlC)}));
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_TRUE(cmds[0].IsQuit());
  EXPECT_THAT(*m.err(), IsErrorWithMessage("cancelled by user"));
  EXPECT_FALSE(m.done_err());
  EXPECT_EQ(m.View(), "Stopped waiting for operation op-1\nCreating disk ⠈⠁\n");
  // Other keys change nothing.
  WaitModel other = Model(kRunning);
  EXPECT_TRUE(other.Update(term::Msg(term::KeyMsg{term::RuneKey(U'q')})).empty());
  EXPECT_FALSE(other.done());
}

TEST_F(WaitModelTest, SpinnerTicksTurnTheFrameAndTheClock) {
  WaitModel m = Model(kRunning);
  for (int i = 0; i < 16; ++i) {
    clock_.Advance(300ms);
    const term::Cmds next = m.Update(term::Msg(SpinnerTickMsg{}));
    ASSERT_EQ(next.size(), 1u);
    EXPECT_TRUE(next[0].IsTick());
  }
  EXPECT_EQ(m.spinner(), 1);  // 16 ticks over 15 frames
  EXPECT_EQ(m.now(), Timestamp(1000s) + 16 * 300ms);
}

TEST_F(WaitModelTest, MainProgressLineWithWorkCountsBarAndTimes) {
  WaitModel m = Model(kTracked);
  m.Update(term::Msg(term::WindowSizeMsg{80, 5}));
  for (int i = 0; i < 8; ++i) m.Update(term::Msg(SpinnerTickMsg{}));  // frame ⢎⡱
  EXPECT_EQ(m.View(),
            "Waiting for operation op-1\n"
            "⢎⡱ 3/10 30%:▕███       ▏Creating disk elapsed 5s, eta 20s\n");
  EXPECT_EQ(m.RenderMainProgress(30, clock_.Now()), "⢎⡱ 3/10 30%:▕█▌   ▏ elapsed 5…");
  EXPECT_EQ(m.RenderMainProgress(19, clock_.Now()), "⢎⡱ 3/10 30%:▕▉  ▏ …");
}

TEST_F(WaitModelTest, MainProgressLineOnceFinished) {
  service_->PushText(R"(id: "op-1" created_at { seconds: 990 } finished_at { seconds: 1007 }
      status { code: 0 }
      progress_tracker { description: "Creating disk" started_at { seconds: 995 }
                         finished_at { seconds: 1007 }
                         work_done { total_tick_count: 10 done_tick_count: 10 } })");
  WaitModel m = Model(kTracked);
  m.Update(term::Msg(term::WindowSizeMsg{80, 5}));
  for (int i = 0; i < 8; ++i) m.Update(term::Msg(SpinnerTickMsg{}));
  clock_.Set(Timestamp(1007s));
  PollOnce(m);
  EXPECT_EQ(m.View(),
            "Operation completed successfully: op-1\n"
            "✓  10/10 100%: Creating disk elapsed 12s\n");
}

TEST_F(WaitModelTest, MainProgressLineWithoutCounts) {
  WaitModel m = Model(R"(id: "op-1" created_at { seconds: 990 }
      progress_tracker { description: "Creating disk" started_at { seconds: 995 } })");
  for (int i = 0; i < 8; ++i) m.Update(term::Msg(SpinnerTickMsg{}));
  EXPECT_EQ(m.RenderMainProgress(80, clock_.Now()), "⢎⡱: Creating disk elapsed 5s");
  // An estimate in the past shows eta 0s.
  WaitModel late = Model(R"(id: "op-1" created_at { seconds: 990 }
      progress_tracker { description: "Late" started_at { seconds: 995 }
                         estimated_finished_at { seconds: 999 } })");
  EXPECT_EQ(late.RenderMainProgress(80, clock_.Now()), "⠈⠁: Late elapsed 5s, eta 0s");
}

TEST_F(WaitModelTest, WorkCountsEdgeCases) {
  WaitModel zero = Model(R"(id: "op-1" created_at { seconds: 990 }
      progress_tracker { description: "d" started_at { seconds: 995 }
                         work_done { total_tick_count: 0 done_tick_count: 3 } })");
  EXPECT_FALSE(zero.snapshot().work_done);
  EXPECT_EQ(zero.RenderMainProgress(80, clock_.Now()), "⠈⠁: d elapsed 5s");
  WaitModel over = Model(R"(id: "op-1" created_at { seconds: 990 }
      progress_tracker { description: "d" started_at { seconds: 995 }
                         work_done { total_tick_count: 10 done_tick_count: 12 } })");
  EXPECT_EQ(over.RenderMainProgress(80, clock_.Now()), "⠈⠁ 12/10 100%:▕██████████▏d elapsed 5s");
}

constexpr char kSteps[] = R"(id: "op-1" created_at { seconds: 990 }
    progress_tracker { description: "Creating disk" started_at { seconds: 990 }
      steps { description: "Allocating resources" started_at { seconds: 991 }
              finished_at { seconds: 993 } }
      steps { description: "Copying data" started_at { seconds: 993 }
              work_done { total_tick_count: 5 done_tick_count: 2 } }
      steps { description: "Attaching" started_at { seconds: 994 } } })";

TEST_F(WaitModelTest, StepLinesFitTheTerminalHeight) {
  WaitModel m = Model(kSteps);
  for (int i = 0; i < 8; ++i) m.Update(term::Msg(SpinnerTickMsg{}));
  m.Update(term::Msg(term::WindowSizeMsg{60, 5}));
  EXPECT_EQ(m.View(), "Waiting for operation op-1\n⢎⡱: Creating disk elapsed 10s\n");
  m.Update(term::Msg(term::WindowSizeMsg{60, 6}));
  EXPECT_EQ(m.View(),
            "Waiting for operation op-1\n"
            "⢎⡱ - 2/5 40%:▕████      ▏Copying data\n"
            "⢎⡱: Creating disk elapsed 10s\n");
  m.Update(term::Msg(term::WindowSizeMsg{60, 24}));
  EXPECT_EQ(m.View(),
            "Waiting for operation op-1\n"
            "✓  - Allocating resources\n"
            "⢎⡱ - 2/5 40%:▕████      ▏Copying data\n"
            "⢎⡱ - Attaching\n"
            "⢎⡱: Creating disk elapsed 10s\n");
}

// A retry's notice is shown whole, its next try included, on as many lines of the width as
// it needs (three at most); the step list gives up the rows they take.
TEST_F(WaitModelTest, ARetrysNoticeWrapsBelowTheDisplayInRowsTheStepsGiveUp) {
  service_->Push(Fail(Error::Of(vosdk::conn::RpcStatus(grpc::StatusCode::UNAVAILABLE, "refused"),
                                Error("connection refused"))));
  WaitModel m = Model(kSteps);
  for (int i = 0; i < 8; ++i) m.Update(term::Msg(SpinnerTickMsg{}));
  m.Update(term::Msg(term::WindowSizeMsg{40, 10}));
  m.SetPollRetry({.backoff = [](const vosdk::conn::CallContext&, unsigned) {
    return std::chrono::nanoseconds(3s);
  }});
  const term::Cmds next = PollOnce(m);
  ASSERT_EQ(next.size(), 1u);
  EXPECT_EQ(next[0].delay(), 3s);
  EXPECT_EQ(m.View(),
            "Waiting for operation op-1\n"
            "⢎⡱ - 2/5 40%:▕████      ▏Copying data\n"
            "⢎⡱ - Attaching\n"
            "⢎⡱: Creating disk elapsed 10s\n"
            "operation op-1: the service cannot be re\n"
            "ached (can't get operation: connection r\n"
            "efused); next try in 3s\n");
}

TEST_F(WaitModelTest, ColourStylesFramesBarsAndTicksAndPadsStepLines) {
  WaitModel m = Model(kSteps, /*styled=*/true);
  m.Update(term::Msg(term::WindowSizeMsg{40, 24}));
  const std::vector<std::string> lines = m.RenderSteps(40, 24);
  ASSERT_EQ(lines.size(), 3u);
  std::string first = "\x1b[32m✓\x1b[0m  - Allocating resources";
  first.append(15, ' ');
  std::string second = "\x1b[33m⠈⠁\x1b[0m - 2/5 40%:\x1b[33m▕████      ▏\x1b[0mCopying data";
  second.append(3, ' ');
  EXPECT_EQ(lines[0], first);
  EXPECT_EQ(lines[1], second);
  EXPECT_EQ(m.RenderSpinnerLine(40), "Creating disk \x1b[33m⠈⠁\x1b[0m");
  for (const std::string& l : lines) EXPECT_EQ(VisibleLen(l), 40u);

  // Colour off, or a styling that does not answer views: plain and unpadded.
  WaitModel plain = Model(kSteps, /*styled=*/false);
  EXPECT_EQ(plain.RenderSteps(40, 24)[0], "✓  - Allocating resources");
  WaitModel muted = Model(kSteps, DisplayStyled(ResolveOptions({}, {WithColoring(true)})));
  EXPECT_EQ(muted.RenderSteps(40, 24)[0], "✓  - Allocating resources");
}

TEST_F(WaitModelTest, ATrackerThatDisappearsKeepsTheLastSnapshot) {
  service_->PushText(kRunning);  // the next poll carries no tracker
  WaitModel m = Model(kTracked);
  ASSERT_TRUE(m.tracker_seen());
  PollOnce(m);
  EXPECT_TRUE(m.tracker_seen());
  ASSERT_TRUE(m.snapshot().work_done);
  EXPECT_EQ(m.snapshot().work_done->done, 3);
}

}  // namespace
}  // namespace quorix::cli::operationwait
