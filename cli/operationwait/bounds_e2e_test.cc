// The bounds of an operation wait in the real binary, against the fake platform whose
// operation service stops answering: the retries are told on standard error with the next
// try, the wait gives up after --operation-unreachable-timeout with the last poll error
// and the command that resumes it, and --timeout ends the whole wait.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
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

  Clock::duration took_{};
};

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
