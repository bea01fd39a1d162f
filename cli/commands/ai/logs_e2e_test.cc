// `ai logs`, `ai job logs` and `ai endpoint logs` through the real binary: the project of
// the workload from the fake platform, the lines from a loopback HTTPS log server that the
// log host setting points at. One page, follow mode with lines arriving later over several
// pages, the answers that end a reading, and the IDs each command refuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/lines.h"
#include "quorix/ai/v1/duzezo_service.pb.h"
#include "quorix/ai/v1/endpoint_service.pb.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakelogs/fake_log_server.h"
#include "tests/pty/pty_session.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::ai::logs_e2e {
namespace {

using ::quorix::tests::fakelogs::FakeLogServer;
using ::quorix::tests::fakelogs::Fault;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
namespace pb = ::quorix::ai::v1;

constexpr char kProject[] = "project-e00own0001";
constexpr char kJob[] = "aijob-e00job1";
constexpr char kEndpoint[] = "aiendpoint-e00ep1";
constexpr char kDuzezo[] = "duzezo-e00dz1";
// 2024-01-31T12:00:00Z, inside the window of kSince and kUntil.
constexpr int64_t kBase = 1706702400'000000000;
constexpr char kSince[] = "2024-01-31T11:00:00Z";
constexpr char kUntil[] = "2024-01-31T13:00:00Z";

template <typename R>
R Owned(const std::string& id) {
  R r;
  r.mutable_metadata()->set_id(id);
  r.mutable_metadata()->set_parent_id(kProject);
  return r;
}

int64_t NowNanos() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::string_view line : quorix::Lines(text)) lines.emplace_back(line);
  return lines;
}

Fault Answer(int status, std::string body) {
  Fault f;
  f.status = status;
  f.body = std::move(body);
  return f;
}

class AiLogsE2ETest : public e2e::FakePlatformTest {
 protected:
  AiLogsE2ETest()
      : logs_({.cert_pem = ::quorix::testing::TestCA().server_cert_pem,
               .key_pem = ::quorix::testing::TestCA().server_key_pem}) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform("project-e00profile"));
    platform_->Put(Owned<pb::Job>(kJob));
    platform_->Put(Owned<pb::Endpoint>(kEndpoint));
    platform_->Put(Owned<pb::Duzezo>(kDuzezo));
    cli_.SetEnv("QUORIX_AI_LOGS_HOST", logs_.HostPort());
    cli_.SetEnv("QUORIX_AI_LOGS_POLL_INTERVAL", "20ms");
    cli_.SetEnv("SSL_CERT_FILE", ::quorix::testing::TestCA().ca_path);
  }

  void Add(const std::string& id, int64_t nanos, std::string line) {
    logs_.AddEntry({{"__bucket__", "default"}, {"vmapp_id", id}}, nanos, std::move(line));
  }

  // Waits (polling the server, never the command's pause) until it has had `n` requests.
  bool WaitForRequests(int n) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (logs_.RequestCount() < n) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  FakeLogServer logs_;
};

TEST_F(AiLogsE2ETest, EachCommandReadsOnePageOfItsKindsFromTheProjectOfTheWorkload) {
  struct Case {
    std::vector<std::string> command;
    std::string id;
  };
  const std::vector<Case> cases = {
      {{"ai", "logs"}, kJob},
      {{"ai", "logs"}, kEndpoint},
      {{"ai", "logs"}, kDuzezo},
      {{"ai", "job", "logs"}, kJob},
      {{"ai", "endpoint", "logs"}, kEndpoint},
  };
  for (const char* id : {kJob, kEndpoint, kDuzezo}) {
    Add(id, kBase + 1, std::string(id) + " first");
    Add(id, kBase + 2, std::string(id) + " second\n");
    Add(id, kBase + 3, std::string(id) + " third");
  }
  Add("aijob-e00other", kBase + 4, "another job");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.back() + " " + c.id);
    const int before = logs_.RequestCount();
    e2e::RunResult r = cli_.Run(
        e2e::Words(c.command, {c.id, "--since", kSince, "--until", kUntil, "--tail", "2"}));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.id + " second\n" + c.id + " third\n");
    EXPECT_THAT(r.err, IsEmpty());
    const auto requests = logs_.Requests();
    ASSERT_EQ(requests.size(), static_cast<size_t>(before + 1));
    const auto& sent = requests.back();
    EXPECT_EQ(sent.path, std::string("/projects/") + kProject + "/loki/api/v1/query_range");
    EXPECT_EQ(sent.Header("Authorization"), "Bearer v1.test-token");
    EXPECT_THAT(sent.Header("User-Agent"), HasSubstr("quorix-cli/"));
    EXPECT_EQ(sent.Param("query"), "{__bucket__=\"default\", vmapp_id=\"" + c.id + "\"}");
    EXPECT_EQ(sent.Param("direction"), "backward");
    EXPECT_EQ(sent.Param("limit"), "2");
    EXPECT_EQ(sent.Param("start"), "1706698800000000000");
    EXPECT_EQ(sent.Param("end"), "1706706000000000000");
  }
}

TEST_F(AiLogsE2ETest, TimestampsAreTheLocalTime) {
  Add(kJob, kBase, "hello");
  cli_.SetEnv("TZ", "EET-2");
  e2e::RunResult r =
      cli_.Run({"ai", "job", "logs", kJob, "--since", kSince, "--until", kUntil, "--timestamps"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "[2024-01-31T14:00:00+02:00] hello\n");
}

// A workload's line holding a window title, a screen clear and its own colour: a terminal
// shows the first two as text and keeps the colour, closing it with a reset; a pipe gets
// the line as the service sent it.
TEST_F(AiLogsE2ETest, ATerminalShowsTheWorkloadsControlsAsTextButColours) {
  constexpr char kLine[] = "title\x1b]0;t\x07 clear\x1b[2J \x1b[32mgreen";
  constexpr char kShown[] = R"(title\x1b]0;t\a clear\x1b[2J )"
                            "\x1b[32mgreen\x1b[0m\r\n";
  Add(kJob, kBase, kLine);
  Add(kEndpoint, kBase, kLine);
  const std::vector<std::vector<std::string>> commands = {
      {"ai", "job", "logs", kJob},
      {"ai", "endpoint", "logs", kEndpoint, "--timestamps"},
  };
  for (const std::vector<std::string>& command : commands) {
    SCOPED_TRACE(command[1]);
    const std::vector<std::string> args =
        e2e::Words(command, {"--since", kSince, "--until", kUntil});
    std::vector<std::string> argv = {e2e::QuorixBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    auto s = ::quorix::testing::PtySession::Spawn(
        std::move(argv), {.cols = 200,
                          .rows = 40,
                          .env = cli_.TerminalEnvironment("xterm-256color"),
                          .unset_env = {"NO_COLOR"},
                          .cwd = cli_.Home()});
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    auto status = (*s)->Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value());
    const std::string shown = (*s)->output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << shown;
    EXPECT_THAT(shown, HasSubstr(kShown));
    EXPECT_THAT(shown, Not(HasSubstr("\x1b]0;"))) << shown;
    EXPECT_THAT(shown, Not(HasSubstr("\x1b[2J"))) << shown;

    e2e::RunResult piped = cli_.Run(args);
    ASSERT_EQ(piped.exit_code, 0) << piped.err;
    EXPECT_THAT(piped.out, HasSubstr(std::string(kLine) + "\n"));
    EXPECT_THAT(piped.out, Not(HasSubstr("\\x1b")));
  }
}

TEST_F(AiLogsE2ETest, DebugLogsTellTheWindowAndTheAnswerButNeverTheToken) {
  Add(kJob, kBase, "hello");
  e2e::RunResult r = cli_.Run({"ai", "logs", kJob, "--since", kSince, "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "hello\n");
  EXPECT_THAT(r.err,
              HasSubstr("msg=\"time parse attempt succeeded\" input_time=" + std::string(kSince)));
  EXPECT_THAT(r.err, HasSubstr("msg=\"using default time\""));
  EXPECT_THAT(r.err, HasSubstr("msg=\"logs response\" status=\"200 OK\" body_size="));
  EXPECT_THAT(r.err, ::testing::Not(HasSubstr("v1.test-token")));
}

TEST_F(AiLogsE2ETest, FollowingPrintsLinesThatArriveLaterOverSeveralPagesUntilInterrupted) {
  const int64_t start = NowNanos();
  Add(kJob, start - 60'000000000, "a");
  Add(kJob, start - 59'000000000, "b");
  Add(kJob, start - 58'000000000, "c");
  auto child = cli_.Start({"ai", "logs", kJob, "--follow", "--tail", "2"});
  ASSERT_TRUE(child->ReadUntil([](const std::string& out) { return out == "b\nc\n"; }))
      << child->out() << child->err();
  ASSERT_TRUE(WaitForRequests(3));  // it polls on

  // Five lines at once: more than a page of two, so pages follow back to back.
  const int64_t later = NowNanos();
  for (int i = 1; i <= 5; ++i) Add(kJob, later + i, "d" + std::to_string(i));
  ASSERT_TRUE(child->ReadUntil([](const std::string& out) { return out.ends_with("d5\n"); }))
      << child->out() << child->err();
  e2e::RunResult r = child->Stop(SIGINT);
  EXPECT_EQ(r.exit_code, 128 + SIGINT) << r.err;
  EXPECT_THAT(LinesOf(r.out), ElementsAre("b", "c", "d1", "d2", "d3", "d4", "d5"));

  const auto requests = logs_.Requests();
  ASSERT_GE(requests.size(), 5u);
  EXPECT_EQ(requests[0].Param("direction"), "backward");
  int64_t last_start = 0;
  for (size_t i = 1; i < requests.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(requests[i].Param("direction"), "forward");
    EXPECT_EQ(requests[i].Param("limit"), "2");
    const int64_t s = std::stoll(requests[i].Param("start"));
    EXPECT_GE(s, last_start);
    last_start = s;
  }
  // The later lines took three pages, each starting at the newest line printed.
  const std::string d2 = std::to_string(later + 2), d4 = std::to_string(later + 4);
  int from_d2 = 0, from_d4 = 0;
  for (const auto& req : requests) {
    from_d2 += req.Param("start") == d2;
    from_d4 += req.Param("start") == d4;
  }
  EXPECT_GE(from_d2, 1);
  EXPECT_GE(from_d4, 1);
}

TEST_F(AiLogsE2ETest, NotFoundIsNoLinesAndFollowingGoesOnPolling) {
  for (int n = 1; n <= 200; ++n) logs_.ScriptFault(n, Answer(404, "\"no stream\""));
  e2e::RunResult r = cli_.Run({"ai", "logs", kEndpoint});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_THAT(r.err, IsEmpty());

  auto child = cli_.Start({"ai", "endpoint", "logs", kEndpoint, "--follow"});
  ASSERT_TRUE(WaitForRequests(4)) << child->err();
  r = child->Stop(SIGINT);
  EXPECT_EQ(r.exit_code, 128 + SIGINT) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
}

TEST_F(AiLogsE2ETest, AFailedReadEndsTheRunWithItsTextAndExitCode) {
  struct Case {
    Fault answer;
    std::string err;
    int exit_code;
  };
  const std::vector<Case> cases = {
      {Answer(500, "\"internal error\""),
       "Error: failed to get logs: status - 500 Internal Server Error, body - \"internal error\"\n",
       1},
      {Answer(401, "no token"),
       "Error: failed to get logs: status - 401 Unauthorized, body - no token\n", 1},
      {Answer(200, "[1,2"), "Error: failed to parse logs: failed to unmarshal logs response: ", 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    logs_.ScriptFault(logs_.RequestCount() + 1, c.answer);
    e2e::RunResult r = cli_.Run({"ai", "logs", kJob});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.err));
    EXPECT_THAT(r.out, IsEmpty());
  }
}

TEST_F(AiLogsE2ETest, RefusalsComeBeforeAnyLogRequest) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
    int exit_code;
  };
  const std::vector<Case> cases = {
      {{"ai", "job", "logs", kDuzezo}, "Error: unsupported application id type: duzezo\n", 3},
      {{"ai", "job", "logs", kEndpoint}, "Error: unsupported application id type: aiendpoint\n", 3},
      {{"ai", "endpoint", "logs", kJob}, "Error: unsupported application id type: aijob\n", 3},
      {{"ai", "logs", "computeinstance-e00vm1"},
       "Error: unsupported application id type: computeinstance\n",
       3},
      {{"ai", "logs", "nope"}, "Error: invalid id nope: vrid \"nope\" does not match to ", 3},
      // The platform does not know the job: its not-found, as an auxiliary call.
      {{"ai", "logs", "aijob-e00gone"}, "aijob-e00gone not found", 53},
      {{"ai", "logs", kJob, "--since", "2d"}, "Error: invalid time format: 2d\n", 3},
      {{"ai", "logs", kJob, "--since", "1h", "--until", "2h"},
       "Error: end time must be after start time\n",
       3},
      {{"ai", "logs", kJob, "--follow", "--until", "1h"},
       "if any flags in the group [follow until] are set none of the others can be",
       2},
      {{"ai", "logs"}, "Error: accepts 1 arg(s), received 0\n", 2},
      {{"ai", "job", "logs", kJob, kJob}, "Error: accepts 1 arg(s), received 2\n", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    e2e::RunResult r = cli_.Run(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.err));
    EXPECT_THAT(r.out, IsEmpty());
  }
  EXPECT_EQ(logs_.RequestCount(), 0);
}

TEST_F(AiLogsE2ETest, TheAiGroupsCommandHasItsOwnShortText) {
  struct Case {
    std::vector<std::string> command;
    std::string text;
  };
  for (const Case& c :
       {Case{{"ai", "logs"}, "Gets logs for the specified job, endpoint, or Duzezo."},
        Case{{"ai", "job", "logs"}, "Get logs for the specified application"},
        Case{{"ai", "endpoint", "logs"}, "Get logs for the specified application"}}) {
    SCOPED_TRACE(c.text);
    e2e::RunResult r = cli_.Run(e2e::Words(c.command, {"--help"}));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr(c.text));
    for (const char* flag : {"--tail", "--since", "--until", "--follow", "--timestamps"}) {
      EXPECT_THAT(r.out, HasSubstr(flag));
    }
  }
}

}  // namespace
}  // namespace quorix::cli::ai::logs_e2e
