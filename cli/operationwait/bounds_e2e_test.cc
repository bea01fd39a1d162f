// The bounds of an operation wait in the real binary, against the fake platform whose
// operation service stops answering: the retries are told on standard error with the next
// try, the wait gives up after --operation-unreachable-timeout with the last poll error
// and the command that resumes it, and --timeout ends the whole wait. Each road of a wait
// (off a terminal, on one with --no-progress, the progress display) keeps to the same
// bound, and outlasts a platform that goes away and comes back on the same port.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/e2e/run_on_terminal.h"
#include "tests/e2e/slow_connect.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/testmain/sanitized.h"

namespace quorix::cli::operationwait::bounds_e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using Clock = std::chrono::steady_clock;

constexpr char kOpGet[] = "/quorix.common.v1.OperationService/Get";
constexpr char kProject[] = "project-e00one0001";
constexpr char kResume[] = "quorix compute disk operation wait";

class WaitBoundsTest : public e2e::FakePlatformTest {
 protected:
  // --timeout bounds each call as well as the whole wait, the read before the wait too: a
  // program under ThreadSanitizer on a loaded machine can take longer than 3 s to connect
  // and make that first call, which then ends on its own bound instead of the wait's.
  static std::chrono::seconds Bound() {
    return std::chrono::seconds(quorix::testing::ThreadSanitized() ? 10 : 3);
  }
  static std::string BoundText() { return std::to_string(Bound().count()) + "s"; }

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    platform_->SetOperationPolls(1000);  // runs for as long as the tests look
  }

  // How long a run takes past its bound is the machine's (a sanitized program starts and
  // polls far slower): only the bound from below is timed. A wait that its bound did not
  // end is cut off at the run's limit, its exit code then the kill's (137), not the bound's.
  e2e::RunResult Run(const std::vector<std::string>& args) {
    const auto start = Clock::now();
    e2e::RunResult r =
        cli_.Run(e2e::Words({"compute", "disk"}, args), "", std::chrono::seconds(50));
    took_ = Clock::now() - start;
    return r;
  }

  // Run after `before`, again while the run's --timeout passed before its read of the
  // operation came back, so that the wait never began (a slow connect, slow_connect.h): the
  // bound the test looks at is the wait's.
  e2e::RunResult RunWait(const std::vector<std::string>& args,
                         const std::function<void()>& before = nullptr) {
    return e2e::RunPastSlowConnects(
        [&] {
          if (before) before();
          return Run(args);
        },
        [](const e2e::RunResult& r) {
          return e2e::EndedOnADeadline(r) &&
                 r.err.find("waiting for operation") == std::string::npos;
        });
  }

  std::vector<std::string> Create(const std::string& name) {
    return {"create", "--name", name, "--size-gibibytes", "1", "--type", "network_ssd"};
  }

  std::string StartCreate(const std::string& name) {
    std::vector<std::string> args = Create(name);
    args.push_back("--async");
    e2e::RunResult r = Run(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return r.out.empty() ? "" : r.out.substr(0, r.out.size() - 1);
  }

  // From now on the operation service answers "unavailable", except for the first read of
  // operation `id` (the one `operation wait` makes before it waits), when one is given.
  void Unreachable(const std::string& id = "") {
    std::shared_ptr<const google::protobuf::Message> first;
    if (!id.empty()) first = platform_->Operation(id);
    auto answered = std::make_shared<std::atomic<bool>>(first == nullptr);
    platform_->Handle(kOpGet, [first, answered](const fakeplatform::RecordedCall&,
                                                google::protobuf::Message* response) {
      if (!answered->exchange(true)) {
        response->CopyFrom(*first);
        return grpc::Status::OK;
      }
      return grpc::Status(grpc::StatusCode::UNAVAILABLE, "connection refused");
    });
  }

  // How a wait is run: on a pipe, or on a terminal with or without the progress display.
  struct Road {
    std::string name;
    bool terminal;
    std::vector<std::string> extra;
  };
  static std::vector<Road> Roads() {
    return {{"on a terminal with the progress display", true, {}},
            {"off a terminal", false, {}},
            {"on a terminal without progress", true, {"--no-progress"}}};
  }
  // Runs `args` on `road`; a terminal's output, both streams, is in `out` and `err` alike.
  e2e::RunResult RunOn(const Road& road, std::vector<std::string> args) {
    args.insert(args.end(), road.extra.begin(), road.extra.end());
    if (!road.terminal) return Run(args);
    const auto start = Clock::now();
    e2e::RunResult r = e2e::RunOnTerminal(cli_, e2e::Words({"compute", "disk"}, args));
    took_ = Clock::now() - start;
    r.err = r.out;
    return r;
  }

  // Runs `args` on `road` through an outage of the platform: it stops serving once the
  // wait's first poll has been answered, and serves again on the same port `length` later
  // or when the run ends, whichever comes first. `outage_` is how long the run went on
  // after the platform stopped.
  e2e::RunResult RunThroughOutage(const Road& road, const std::vector<std::string>& args,
                                  Clock::duration length) {
    // gRPC sees to a connection made while no call is out only at its backup poll, every
    // 5 s by default (polls failing at once meanwhile do not move it on): 100 ms keeps
    // the return of the platform from taking several of those.
    cli_.SetEnv("GRPC_CLIENT_CHANNEL_BACKUP_POLL_INTERVAL_MS", "100");
    // Polls a second apart on every road, as the progress display's are, so that the
    // platform stops between the first two.
    cli_.SetEnv("QUORIX_TEST_OPERATION_POLL_INTERVAL", "1s");
    platform_->ClearCalls();
    std::atomic<bool> ended{false};
    Clock::time_point stopped{};
    std::thread outage([&] {
      const auto give_up = Clock::now() + std::chrono::seconds(30);
      while (platform_->Calls(kOpGet).empty() && !ended && Clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      if (ended) return;
      // That poll's answer on its way before the connection goes.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      platform_->Stop();
      stopped = Clock::now();
      const auto back = stopped + length;
      while (!ended && Clock::now() < back) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      EXPECT_TRUE(platform_->Restart()) << "the port was taken meanwhile";
    });
    e2e::RunResult r = RunOn(road, args);
    const auto end = Clock::now();
    ended = true;
    outage.join();
    EXPECT_NE(stopped, Clock::time_point{}) << "the platform never stopped";
    outage_ = stopped == Clock::time_point{} ? Clock::duration{} : end - stopped;
    return r;
  }

  Clock::duration took_{};
  Clock::duration outage_{};
};

// The platform goes away after the wait's first poll and comes back on the same port while
// the operation still runs: every road says it retries and ends with the operation's
// success, however far off the unreachable bound is.
TEST_F(WaitBoundsTest, AWaitOutlastsAnOutageOfThePlatformOnEveryRoad) {
  platform_->SetOperationPolls(2);  // done at the first read after the outage
  const std::vector<Road> roads = Roads();
  for (size_t i = 0; i < roads.size(); ++i) {
    SCOPED_TRACE(roads[i].name);
    std::vector<std::string> args = Create("outage-" + std::to_string(i));
    args.insert(args.end(), {"--operation-unreachable-timeout", "5m"});
    e2e::RunResult r = RunThroughOutage(roads[i], args, std::chrono::milliseconds(1500));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr(": the service cannot be reached (can't get operation: "));
    EXPECT_THAT(r.err, HasSubstr("next try in "));
    EXPECT_THAT(r.err, Not(HasSubstr("stopped waiting")));
    EXPECT_GE(platform_->Calls(kOpGet).size(), 2u) << "no poll after the platform came back";
    EXPECT_GE(outage_, std::chrono::milliseconds(1500));
  }
}

// An outage longer than --operation-unreachable-timeout ends the wait on every road at
// the bound, with the bound's message, the command that resumes the wait and the last
// poll's error and exit code.
TEST_F(WaitBoundsTest, AnOutageLongerThanTheBoundEndsTheWaitOnEveryRoad) {
  for (const Road& road : Roads()) {
    SCOPED_TRACE(road.name);
    std::vector<std::string> args = Create("gone");
    args.insert(args.end(), {"--operation-unreachable-timeout", "2s"});
    e2e::RunResult r = RunThroughOutage(road, args, std::chrono::seconds(60));
    // An auxiliary call: unavailable's code raised by 40.
    EXPECT_EQ(r.exit_code, 20 + 40) << r.err;
    EXPECT_THAT(r.err, HasSubstr(": the service cannot be reached (can't get operation: "));
    EXPECT_THAT(r.err, HasSubstr(": the service could not be reached for 2s; stopped waiting"));
    EXPECT_THAT(r.err, HasSubstr("the operation goes on; to wait for it again, run: " +
                                 std::string(kResume) + " operation-"));
    EXPECT_GE(outage_, std::chrono::seconds(2));
  }
}

// --timeout ends a wait that retries through an outage on every road, as it ends one that
// polls: the whole wait's bound, whatever the unreachable bound says.
TEST_F(WaitBoundsTest, TimeoutEndsAWaitThroughAnOutageOnEveryRoad) {
  for (const Road& road : Roads()) {
    SCOPED_TRACE(road.name);
    std::vector<std::string> args = Create("late");
    args.insert(args.end(), {"--operation-unreachable-timeout", "5m", "--timeout", "4s"});
    e2e::RunResult r = RunThroughOutage(road, args, std::chrono::seconds(60));
    EXPECT_EQ(r.exit_code, 12 + 40) << r.err;
    EXPECT_THAT(r.err, HasSubstr(": the service cannot be reached (can't get operation: "));
    EXPECT_THAT(r.err, HasSubstr("timed out after 4s"));
    EXPECT_THAT(r.err, HasSubstr("the operation goes on; to wait for it again, run: " +
                                 std::string(kResume) + " operation-"));
  }
}

TEST_F(WaitBoundsTest, AnUnreachableServiceEndsTheWaitAfterTheBoundWithTheResumeHint) {
  const std::string id = StartCreate("lost");
  ASSERT_FALSE(id.empty());
  Unreachable(id);
  e2e::RunResult r =
      Run({"operation", "wait", id, "--operation-unreachable-timeout", "4s", "--retries", "1"});
  // The last poll error, with the exit code of its status (unavailable).
  EXPECT_EQ(r.exit_code, 20) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_THAT(r.err,
              MatchesRegex("(.|\n)*operation " + id +
                           ": the service cannot be reached \\(can't get operation: "
                           "[^\n]*connection refused[^\n]*\\); next try in [0-9]+s\n(.|\n)*"));
  EXPECT_THAT(r.err, HasSubstr("operation " + id +
                               ": the service could not be reached for 4s; stopped waiting"));
  EXPECT_THAT(r.err, HasSubstr("to wait for it again, run: " + std::string(kResume) + " " + id));
  // The run's error, after the hint, is the last poll's.
  EXPECT_GT(r.err.rfind("can't get operation"), r.err.rfind("to wait for it again"));
  EXPECT_GE(took_, std::chrono::seconds(4));
  EXPECT_GE(platform_->Calls(kOpGet).size(), 3u);
}

TEST_F(WaitBoundsTest, TheWaitOfACreateGivesUpTooAndNamesTheOperationWaitCommand) {
  Unreachable();
  std::vector<std::string> args = Create("lost");
  for (const char* a : {"--operation-unreachable-timeout", "3s", "--retries", "1"})
    args.push_back(a);
  e2e::RunResult r = Run(args);
  // An auxiliary call: the status's code raised by 40.
  EXPECT_EQ(r.exit_code, 20 + 40) << r.err;
  EXPECT_THAT(r.err, HasSubstr("the service cannot be reached"));
  EXPECT_THAT(r.err, MatchesRegex("(.|\n)*to wait for it again, run: quorix compute disk "
                                  "operation wait [a-z0-9-]+\n(.|\n)*"));
  EXPECT_GE(took_, std::chrono::seconds(3));
}

TEST_F(WaitBoundsTest, TimeoutBoundsTheWholeWait) {
  const std::string id = StartCreate("slow");
  ASSERT_FALSE(id.empty());
  // Still answering: only --timeout ends the wait.
  e2e::RunResult r = RunWait({"operation", "wait", id, "--timeout", BoundText()});
  EXPECT_EQ(r.exit_code, 12) << r.err;  // as a call past its deadline
  EXPECT_THAT(r.err, HasSubstr("waiting for operation " + id + " timed out after " + BoundText()));
  EXPECT_THAT(r.err, HasSubstr("to wait for it again, run: " + std::string(kResume) + " " + id));
  EXPECT_GE(took_, Bound());

  // Unreachable, with the retries' own bound far off.
  r = RunWait({"operation", "wait", id, "--timeout", BoundText(), "--retries", "1"},
              [&] { Unreachable(id); });
  EXPECT_EQ(r.exit_code, 12) << r.err;
  EXPECT_THAT(r.err, HasSubstr("the service cannot be reached"));
  EXPECT_THAT(r.err, HasSubstr("waiting for operation " + id + " timed out after " + BoundText()));
}

// The bound passing while a poll is still out ends the wait as it does between polls: the
// poll's own deadline is the wait's, so its end reads as the wait's timeout, with the hint.
TEST_F(WaitBoundsTest, ATimeoutThatPassesDuringAPollEndsTheWaitTheSameWay) {
  const std::string id = StartCreate("stuck");
  ASSERT_FALSE(id.empty());
  // The read before the wait is answered at once; each poll only long after the bound.
  platform_->Delay(kOpGet, std::chrono::milliseconds(0), 1);
  platform_->Delay(kOpGet, std::chrono::seconds(40));
  e2e::RunResult r = RunWait({"operation", "wait", id, "--timeout", BoundText()});
  EXPECT_EQ(r.exit_code, 12) << r.err;
  EXPECT_THAT(r.err, HasSubstr("waiting for operation " + id + " timed out after " + BoundText()));
  EXPECT_THAT(r.err, HasSubstr("to wait for it again, run: " + std::string(kResume) + " " + id));
  EXPECT_THAT(r.err, Not(HasSubstr("vosdk request timeout")));
  EXPECT_GE(took_, Bound());
  EXPECT_GE(platform_->Calls(kOpGet).size(), 2u) << "a poll was out when the bound passed";
}

}  // namespace
}  // namespace quorix::cli::operationwait::bounds_e2e
