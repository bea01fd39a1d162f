// The logging commands in a real program run as a child process against the loopback log
// server: paging, retries, every output form, follow mode ended by an interrupt, the label
// and metric reads, and the service's controls on a terminal and through a pipe.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <thread>

#include "base/lines.h"
#include "base/testing/error_matchers.h"
#include "base/text.h"
#include "base/utf8.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/hostile_text.h"
#include "tests/fakelogs/fake_log_server.h"
#include "tests/pty/pty_session.h"

namespace quorix::e2e {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using tests::fakelogs::FakeLogServer;
using tests::fakelogs::Fault;

constexpr char kConfig[] =
    "default: dev\n"
    "profiles:\n"
    "    dev:\n"
    "        endpoint: api.example.test\n"
    "        parent-id: project-e00test\n";

// 2024-01-31T12:00:00Z in nanoseconds.
Fault MakeFault(int status, std::string body, tests::fakelogs::Headers headers = {}) {
  Fault f;
  f.status = status;
  f.body = std::move(body);
  f.headers = std::move(headers);
  return f;
}

constexpr int64_t kBase = 1706702400'000000000;
constexpr char kSince[] = "2024-01-31T11:00:00Z";
constexpr char kUntil[] = "2024-01-31T13:00:00Z";

const tests::fakelogs::Labels kWeb = {{"__bucket__", "b"}, {"app", "web"}, {"level", "info"}};
const tests::fakelogs::Labels kDb = {{"__bucket__", "b"}, {"app", "db"}, {"level", "error"}};

class LoggingE2ETest : public ::testing::Test {
 protected:
  LoggingE2ETest() : cli_(QuorixBinary()) {
    cli_.WriteConfig(kConfig);
    cli_.SetEnv("QUORIX_IAM_TOKEN", "tok-123");
    cli_.SetEnv("QUORIX_LOGGING_ENDPOINT", server_.BaseUrl() + "/base/");
  }

  RunResult Query(std::vector<std::string> extra) {
    std::vector<std::string> args = {"logging", "query", "--bucket", "b",
                                     "--since", kSince,  "--until",  kUntil};
    args.insert(args.end(), extra.begin(), extra.end());
    return cli_.Run(args);
  }

  FakeLogServer server_;
  CliRunner cli_;
};

TEST_F(LoggingE2ETest, PagesAreJoinedWithNothingLostOrDoubled) {
  // 2,400 entries; 600 share one timestamp across the boundary of the first two pages, and
  // two more groups straddle later boundaries.
  int n = 0;
  for (int i = 0; i < 700; ++i) server_.AddEntry(kWeb, kBase + i, "a" + std::to_string(n++));
  for (int i = 0; i < 600; ++i) server_.AddEntry(kWeb, kBase + 1000, "b" + std::to_string(n++));
  for (int i = 0; i < 500; ++i) server_.AddEntry(kDb, kBase + 2000 + i, "c" + std::to_string(n++));
  for (int i = 0; i < 600; ++i)
    server_.AddEntry(kDb, kBase + 3000 + i % 3, "d" + std::to_string(n++));

  RunResult r = Query({"--forward", "--limit", "100000", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::set<std::string> messages;
  Timestamp last_time{};
  int count = 0;
  for (std::string_view line : quorix::Lines(r.out)) {
    auto entry = nlohmann::json::parse(line);
    messages.insert(entry["message"].get<std::string>());
    const Timestamp t = *ParseRFC3339(entry["timestamp"].get<std::string>());
    EXPECT_GE(t, last_time);
    last_time = t;
    ++count;
  }
  EXPECT_EQ(count, n);
  EXPECT_EQ(messages.size(), static_cast<size_t>(n));

  const auto requests = server_.Requests();
  ASSERT_GE(requests.size(), 3u);
  for (const auto& req : requests) {
    EXPECT_EQ(req.path, "/base/projects/project-e00test/loki/api/v1/query_range");
    EXPECT_EQ(req.Header("Authorization"), "tok-123");
    EXPECT_THAT(req.Header("User-Agent"), HasSubstr("quorix-cli/"));
    EXPECT_EQ(req.Param("base_query"), "{__bucket__=\"b\"}");
    EXPECT_EQ(req.Param("direction"), "forward");
    EXPECT_FALSE(req.HasParam("query"));
  }
  EXPECT_EQ(requests[0].Param("limit"), "1000");
  EXPECT_EQ(requests[0].Param("start"), std::to_string(kBase - 3600'000000000));
}

TEST_F(LoggingE2ETest, OnlyTooManyRequestsAndUnavailableAreRetried) {
  server_.AddEntry(kWeb, kBase, "hello");
  server_.ScriptFault(1, MakeFault(429, "\"slow down\""));
  server_.ScriptFault(2, MakeFault(503, "\"busy\""));
  RunResult r = Query({"--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"message\":\"hello\""));
  // Two refused attempts, then the pages (the last two repeat and end the window).
  EXPECT_EQ(server_.RequestCount(), 5);
  EXPECT_EQ(server_.Requests()[2].target, server_.Requests()[0].target);

  server_.ScriptFault(6, MakeFault(500, "\"boom\"", {{"Trace-Id", "tr-9"}}));
  r = Query({});
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_THAT(r.err, ::testing::StartsWith("Error: boom\n\nThis issue may be linked"));
  EXPECT_THAT(r.err, HasSubstr("\n  Trace ID: tr-9\n"));
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_EQ(server_.RequestCount(), 6);

  // With no retries a 503 is final too.
  server_.ScriptFault(7, MakeFault(503, "\"busy\""));
  r = Query({"--retries", "0"});
  EXPECT_EQ(r.exit_code, 5);
  EXPECT_THAT(r.err, HasSubstr("Error: busy"));
  EXPECT_EQ(server_.RequestCount(), 7);
}

TEST_F(LoggingE2ETest, EveryOutputForm) {
  server_.AddEntry(kWeb, kBase + 42'000000, "first <line>");
  server_.AddEntry(kDb, kBase + 1'500000000, "second");

  RunResult r = Query({});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "  2024-01-31 12:00:01.500 | second\n"
            "  2024-01-31 12:00:00.042 | first <line>\n"
            "Total: 2\n");

  r = Query({"--forward", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{\"timestamp\":\"2024-01-31T12:00:00.042Z\",\"message\":\"first \\u003cline\\u003e\","
            "\"level\":\"info\",\"labels\":{\"__bucket__\":\"b\",\"app\":\"web\"}}\n"
            "{\"timestamp\":\"2024-01-31T12:00:01.5Z\",\"message\":\"second\",\"level\":\"error\","
            "\"labels\":{\"__bucket__\":\"b\",\"app\":\"db\"}}\n");

  r = Query({"--limit", "1", "--format", "yaml"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "timestamp: \"2024-01-31T12:00:01.5Z\"\n"
            "message: second\n"
            "level: error\n"
            "labels:\n"
            "    __bucket__: b\n"
            "    app: db\n"
            "\n");

  r = Query({"--format", "jsonpath={.level}/{.labels.app}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "error/db\ninfo/web\nTotal: 2\n");

  r = Query({"--forward", "--format", "table(timestamp,message,labels.app,labels.none)"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "┌─────────────────────────┬──────────────┬────────────┬─────────────┐\n"
            "│ TIMESTAMP               │ MESSAGE      │ LABELS.APP │ LABELS.NONE │\n"
            "├─────────────────────────┼──────────────┼────────────┼─────────────┤\n"
            "│ 2024-01-31 12:00:00.042 │ first <line> │ web        │             │\n"
            "│ 2024-01-31 12:00:01.500 │ second       │ db         │             │\n"
            "└─────────────────────────┴──────────────┴────────────┴─────────────┘\n"
            "\n"
            "Total: 2\n");

  r = Query({"--format", "table(level, message)"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "Total: 2\n");
  EXPECT_EQ(r.err,
            "Unsupported table field \" message\". Supported fields: \"level\", \"timestamp\", "
            "\"message\", \"labels.*\".\n");
}

TEST_F(LoggingE2ETest, AnEmptyWindowAndAMissingProject) {
  RunResult r = Query({});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "No logs found for the selected period in \"b\" bucket\n");
  r = Query({"--format", "json"});
  EXPECT_EQ(r.out, "");

  cli_.WriteConfig("default: dev\nprofiles:\n    dev:\n        endpoint: api.example.test\n");
  r = Query({});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("Error: ProjectID is not specified"));

  r = Query({"--project-id", "project-e00other", "--since", "-1h"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("Error: invalid time format: -1h"));
  EXPECT_EQ(server_.RequestCount(), 2);

  r = cli_.Run({"logging", "query", "a", "b"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 1 arg(s), received 2"));
}

// The epoch and the times before it are times like any other: the window is sent as
// given and the entries in it are printed (the service's entry times are unsigned).
TEST_F(LoggingE2ETest, TheEpochAndEarlierTimesBoundAWindow) {
  cli_.SetEnv("TZ", "UTC");
  server_.AddEntry(kWeb, 0, "at the epoch");
  struct Window {
    std::string since;
    std::string until;
    std::string start;  // as sent: nanoseconds since the epoch
    std::string end;
    std::string messages;
  };
  for (const Window& w : std::vector<Window>{
           {"1970-01-01T00:00:00Z", "1970-01-02", "0", "172799999999999",
            "1970-01-01T00:00:00Z at the epoch\nTotal: 1\n"},
           {"1969-12-31T23:59:59Z", "1970-01-01T00:00:00Z", "-1000000000", "0",
            "1970-01-01T00:00:00Z at the epoch\nTotal: 1\n"},
           {"1969-12-31T23:59:58Z", "1969-12-31T23:59:59Z", "-2000000000", "-1000000000",
            "No logs found for the selected period in \"b\" bucket\n"},
       }) {
    SCOPED_TRACE(w.since);
    const size_t before = server_.Requests().size();
    RunResult r = cli_.Run({"logging", "query", "--bucket", "b", "--since", w.since, "--until",
                            w.until, "--format", "jsonpath={.timestamp} {.message}"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, w.messages);
    const auto requests = server_.Requests();
    ASSERT_GT(requests.size(), before);
    EXPECT_EQ(requests[before].Param("start"), w.start);
    EXPECT_EQ(requests[before].Param("end"), w.end);
  }
}

TEST_F(LoggingE2ETest, LabelsLabelValuesAndMetrics) {
  server_.AddEntry(kWeb, kBase, "x");
  RunResult r = cli_.Run({"logging", "label-values", "app", "--bucket", "b", "--format", "table"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("│ APP │"));
  EXPECT_EQ(server_.Requests().back().path,
            "/base/projects/project-e00test/loki/api/v1/label/app/values");

  server_.SetMetricBodies(
      R"({"status":"success","data":{"resultType":"matrix","result":[{"metric":{"app":"web"},)"
      R"("values":[[1706702400,"3"],[1706702436.5,"4"]]}]}})",
      R"({"status":"success","data":{"resultType":"scalar","result":[1706702400,"7"]}})");
  r = cli_.Run({"logging", "metrics", "count_over_time({}[1m])", "--bucket", "b", "--since", kSince,
                "--until", "2024-01-31T12:00:00Z"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "{app=\"web\"}\n"
            "  2024-01-31 12:00:00.000  3\n"
            "  2024-01-31 12:00:36.500  4\n"
            "Total: 1 series, 2 points (step: 36s)\n");
  EXPECT_EQ(server_.Requests().back().Param("step"), "36s");

  r = cli_.Run({"logging", "metrics"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts 1 arg(s), received 0"));
}

// A child whose output the test reads while it runs.
struct Child {
  pid_t pid = -1;
  int out = -1;
  int err = -1;
};

Child Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<std::string> argv_text = {QuorixBinary()};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv, envp;
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = env;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The interrupt must reach the child with its default action.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGINT);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  Child child;
  const int rc =
      posix_spawn(&child.pid, argv_text[0].c_str(), &actions, &attr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(out[1]);
  ::close(err[1]);
  if (rc != 0) return {};
  child.out = out[0];
  child.err = err[0];
  return child;
}

// Reads the child's output until `done` holds for it or the time is up.
bool ReadUntil(const Child& child, std::string& out, std::string& err,
               const std::function<bool(const std::string&)>& done, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  char buf[4096];
  while (!done(out)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fds[2] = {{child.out, POLLIN, 0}, {child.err, POLLIN, 0}};
    if (::poll(fds, 2, static_cast<int>(left.count())) <= 0) continue;
    for (const pollfd& p : fds) {
      if (p.revents == 0) continue;
      const ssize_t n = ::read(p.fd, buf, sizeof buf);
      if (n <= 0) return done(out);
      (p.fd == child.out ? out : err).append(buf, static_cast<size_t>(n));
    }
  }
  return true;
}

TEST_F(LoggingE2ETest, FollowPrintsWhatArrivesAndEndsOnInterrupt) {
  const auto now_ns = [] {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
  };
  server_.AddEntry(kWeb, now_ns() - 60'000000000, "before the run");

  std::vector<std::string> env = {"HOME=" + cli_.Home(),
                                  "PATH=/usr/bin:/bin",
                                  "TERM=dumb",
                                  "QUORIX_CLI_TEST=1",
                                  "QUORIX_METADATA_HOST=127.0.0.1:1",
                                  "QUORIX_IAM_TOKEN=tok-123",
                                  "QUORIX_LOGGING_ENDPOINT=" + server_.BaseUrl()};
  Child child = Spawn({"logging", "query", "--bucket", "b", "--follow", "--format", "json"}, env);
  ASSERT_GT(child.pid, 0);
  std::string out, err;
  ASSERT_TRUE(ReadUntil(
      child, out, err, [](const std::string& o) { return o.find("before the run") != o.npos; },
      std::chrono::seconds(30)))
      << err;

  // Arrives after the first poll; the next poll prints it, and only it.
  server_.AddEntry(kDb, now_ns(), "during the run");
  ASSERT_TRUE(ReadUntil(
      child, out, err, [](const std::string& o) { return o.find("during the run") != o.npos; },
      std::chrono::seconds(30)))
      << err;

  ::kill(child.pid, SIGINT);
  ReadUntil(
      child, out, err, [](const std::string&) { return false; }, std::chrono::seconds(10));
  int status = 0;
  ASSERT_EQ(::waitpid(child.pid, &status, 0), child.pid);
  ::close(child.out);
  ::close(child.err);
  // No handler of its own: the interrupt ends the process.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT) << status;

  std::vector<std::string> messages;
  for (std::string_view line : quorix::Lines(out)) {
    messages.push_back(nlohmann::json::parse(line)["message"].get<std::string>());
  }
  EXPECT_THAT(messages, ::testing::ElementsAre("before the run", "during the run"));
  const auto requests = server_.Requests();
  ASSERT_GE(requests.size(), 2u);
  // Each poll starts 1 ns after the newest entry printed, or where the last window ended.
  EXPECT_GT(std::stoll(requests[1].Param("start")), std::stoll(requests[0].Param("start")));
  for (const auto& req : requests) EXPECT_EQ(req.Param("direction"), "forward");
}

// What the log service sends holding a terminal's controls: a line with a clipboard write,
// a screen clear, a line overwritten by a carriage return and backspaces, a C1 control
// sequence, a right-to-left override and the application's own colour; a label name that
// sets the window title and a label value that clears the screen and opens an isolate.
constexpr char kControlLine[] =
    "line\x1b]52;c;SGVsbG8=\x07 \x1b[2J over\rx\b\b \xc2\x9b"
    "31m evil\u202etxt.exe \x1b[32mgreen\x1b[0m";
constexpr char kControlLineShown[] =
    R"(line\x1b]52;c;SGVsbG8=\a \x1b[2J over\rx\b\b \u009b31m evil\u202etxt.exe )"
    "\x1b[32mgreen\x1b[0m\x1b[0m";
constexpr char kTitleLabel[] = "app\x1b]0;T\x07";
constexpr char kTitleLabelShown[] = R"(app\x1b]0;T\a)";
constexpr char kClearValue[] = "web\x1b[2J\u2067";
constexpr char kClearValueShown[] = R"(web\x1b[2J\u2067)";

// `out` as a terminal got it less its colours and line ends: what is left must hold no
// control a terminal acts on.
std::string ControlsLeft(const std::string& out) {
  const std::string plain = std::regex_replace(
      std::regex_replace(out, std::regex("\x1b\\[[0-9;:]*m"), ""), std::regex("\r\n"), "\n");
  std::string left;
  for (size_t i = 0; i < plain.size(); ++i) {
    const auto b = static_cast<unsigned char>(plain[i]);
    const bool c1 = b == 0xc2 && i + 1 < plain.size() &&
                    static_cast<unsigned char>(plain[i + 1]) >= 0x80 &&
                    static_cast<unsigned char>(plain[i + 1]) <= 0x9f;
    const Utf8Char u = DecodeUtf8(plain, i);
    const bool bidi = u.valid && (u.code == 0x202e || u.code == 0x2067);
    if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7f || c1 || bidi) {
      left += plain.substr(i, 12) + "|";
    }
  }
  return left;
}

class LoggingTerminalE2ETest : public LoggingE2ETest {
 protected:
  LoggingTerminalE2ETest() {
    server_.AddEntry(
        {{"__bucket__", "b"}, {kTitleLabel, "x"}, {"tier", kClearValue}, {"level", "info"}}, kBase,
        kControlLine);
  }

  // quorix with `args` on a terminal of its own, with the runner's home and environment.
  std::unique_ptr<quorix::testing::PtySession> OnTerminal(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {QuorixBinary()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = cli_.TerminalEnvironment("xterm-256color");
    auto s = quorix::testing::PtySession::Spawn(
        std::move(argv),
        {.cols = 200, .rows = 40, .env = env, .unset_env = {"NO_COLOR"}, .cwd = cli_.Home()});
    EXPECT_TRUE(s.has_value()) << s.error().Message();
    return s ? std::move(*s) : nullptr;
  }

  // The run of `args` on a terminal to its end: its exit code and every byte it wrote.
  std::pair<int, std::string> RunOnTerminal(const std::vector<std::string>& args) {
    auto s = OnTerminal(args);
    if (s == nullptr) return {-1, ""};
    auto status = s->Wait(std::chrono::seconds(30));
    EXPECT_TRUE(status.has_value());
    return {status && WIFEXITED(*status) ? WEXITSTATUS(*status) : -1, s->output()};
  }
};

TEST_F(LoggingTerminalE2ETest, ATerminalShowsTheServicesControlsAsTextButColours) {
  const std::vector<std::string> window = {"--bucket", "b", "--since", kSince, "--until", kUntil};
  const auto with_window = [&](std::vector<std::string> args) {
    args.insert(args.end(), window.begin(), window.end());
    return args;
  };
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> shown;
  };
  const std::vector<Case> cases = {
      {with_window({"logging", "query"}), {std::string(" | ") + kControlLineShown + "\r\n"}},
      {with_window({"logging", "query", "--format", "text"}),
       {std::string(" | ") + kControlLineShown + "\r\n"}},
      {with_window({"logging", "query", "--format", "table(level,message,labels.tier)"}),
       {R"(line\x1b]52;c;SGVsbG8=\a \x1b[2J over\rx\b\b \u009b31m evil\u202etxt.exe )"
        R"(\x1b[32mgreen\x1b[0m)",
        kClearValueShown}},
      {with_window({"logging", "query", "--format", "jsonpath={.message}"}),
       {R"(line\x1b]52;c;SGVsbG8=\a \x1b[2J over\rx\b\b \u009b31m evil\u202etxt.exe )"
        R"(\x1b[32mgreen\x1b[0m)"}},
      {with_window({"logging", "labels"}), {std::string(kTitleLabelShown) + "\r\n"}},
      {with_window({"logging", "label-values", "tier"}), {std::string(kClearValueShown) + "\r\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    auto [code, out] = RunOnTerminal(c.args);
    EXPECT_EQ(code, 0) << out;
    EXPECT_EQ(ControlsLeft(out), "") << out;
    for (const std::string& text : c.shown) EXPECT_THAT(out, HasSubstr(text));
  }
  // The application's colour reaches the terminal as it was sent.
  auto [code, out] = RunOnTerminal(with_window({"logging", "query"}));
  EXPECT_THAT(out, HasSubstr("\x1b[32mgreen\x1b[0m"));

  // A pipe gets them as the service sent them; JSON escapes them as its syntax does.
  RunResult r = Query({});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr(std::string(" | ") + kControlLine + "\n"));
  r = cli_.Run(with_window({"logging", "labels"}));
  EXPECT_THAT(r.out, HasSubstr(std::string(kTitleLabel) + "\n"));
  r = cli_.Run(with_window({"logging", "label-values", "tier"}));
  EXPECT_EQ(r.out, std::string(kClearValue) + "\n");
  auto [json_code, json] = RunOnTerminal(with_window({"logging", "query", "--format", "json"}));
  EXPECT_EQ(ControlsLeft(json), "") << json;
  EXPECT_THAT(json, HasSubstr(R"(line\u001b]52;c;SGVsbG8=\u0007 \u001b[2J over\rx\b\b)"));
  EXPECT_THAT(json, HasSubstr(R"(evil\u202etxt.exe)"));
}

TEST_F(LoggingTerminalE2ETest, FollowShowsTheServicesControlsAsTextOnATerminal) {
  const auto now_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  server_.AddEntry({{"__bucket__", "b"}, {"level", "warn"}}, now_ns - 60'000000000,
                   std::string("recent ") + kControlLine);
  auto s = OnTerminal({"logging", "query", "--bucket", "b", "--follow"});
  ASSERT_NE(s, nullptr);
  ASSERT_TRUE(
      s->WaitForOutput(std::string("recent ") + kControlLineShown, std::chrono::seconds(30)))
      << s->output();
  ASSERT_THAT(s->Signal(SIGINT), IsOk());
  (void)s->Wait(std::chrono::seconds(10));
  EXPECT_EQ(ControlsLeft(s->output()), "") << s->output();
}

// With no --bucket the query offers the buckets the service names: the list draws a name
// that sets the window title with its controls as text, on a terminal of each width, cuts
// a row or the chosen line too wide for it without splitting an escaped form, and the
// query asks for the bucket chosen (in the selector's own escapes).
TEST_F(LoggingTerminalE2ETest, TheBucketChoiceShowsTheServicesNamesWithTheirControlsAsText) {
  server_.AddEntry({{"__bucket__", kHostileBucket}, {"level", "info"}}, kBase, "from evil");
  // At 22 columns the chosen line's cut falls inside the first escaped form.
  for (const int cols : {9, 22, 80}) {
    SCOPED_TRACE(std::to_string(cols) + " columns");
    std::vector<std::string> argv = {QuorixBinary(), "logging", "query", "--since",
                                     kSince,         "--until", kUntil};
    auto s = quorix::testing::PtySession::Spawn(std::move(argv),
                                                {.cols = cols,
                                                 .rows = 20,
                                                 .env = cli_.TerminalEnvironment("xterm-256color"),
                                                 .unset_env = {"NO_COLOR"},
                                                 .cwd = cli_.Home()});
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    ASSERT_TRUE((*s)->WaitForOutput("evil")) << (*s)->output();
    // "b" comes first; the hostile name is the second row.
    ASSERT_THAT((*s)->Send("\x1b[B"), IsOk());
    (*s)->Pump();
    ASSERT_THAT((*s)->Send("\r"), IsOk());
    auto status = (*s)->Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value());
    const std::string& out = (*s)->output();
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << out;
    EXPECT_EQ(HostileControlsIn(out), "") << out;
    EXPECT_EQ(CutEscapesIn(out), "") << out;
    if (cols == 80) {
      EXPECT_THAT(out, HasSubstr(R"(evil\x1b]0;pwned\aname)"));
    } else {
      EXPECT_THAT(out, HasSubstr("evil…"));
    }
    EXPECT_THAT(out, HasSubstr(R"(in "evil\x1b]0;pwned\aname" bucket)"));
    const std::vector<tests::fakelogs::RecordedRequest> requests = server_.Requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests.back().Param("base_query"), R"({__bucket__="evil\x1b]0;pwned\aname"})");
  }
}

// A failed answer of the log API ends the report with its trace ID ("Trace-Id", else
// "X-Trace-Id"), for every command that reads logs and whether or not its body could be
// read; the run's own trace ID and one the transport recorded are earlier ones.
TEST_F(LoggingE2ETest, AFailedAnswerEndsTheReportWithItsTraceID) {
  const std::vector<std::string> window = {"--bucket", "b", "--since", kSince, "--until", kUntil};
  const std::vector<std::string> query = {"logging", "query", "x"};
  const std::vector<std::string> labels = {"logging", "labels"};
  const std::string text = "\"bad query text here\"";
  auto fault = [](int status, std::string body, tests::fakelogs::Headers headers,
                  std::string content_type = "application/json") {
    Fault f = MakeFault(status, std::move(body), std::move(headers));
    f.content_type = std::move(content_type);
    return f;
  };
  struct Case {
    std::string name;
    std::vector<std::string> args;
    Fault fault;
    int exit_code;
    std::string message;
    std::string trace;
    std::string earlier;  // a trace ID among the previous ones, besides the run's own
  };
  const std::vector<Case> cases = {
      {"query", query, fault(400, text, {{"Trace-Id", "trace-abc-123"}}), 5, "bad query text here",
       "trace-abc-123", ""},
      {"query, X-Trace-Id", query, fault(400, text, {{"X-Trace-Id", "x-trace-1"}}), 5,
       "bad query text here", "x-trace-1", ""},
      {"query, both", query, fault(400, text, {{"Trace-Id", "t-2"}, {"X-Trace-Id", "x-2"}}), 5,
       "bad query text here", "t-2", "x-2"},
      {"query, no retries",
       {"logging", "query", "x", "--retries", "0"},
       fault(500, text, {{"Trace-Id", "t-3"}}),
       5,
       "bad query text here",
       "t-3",
       ""},
      {"metrics",
       {"logging", "metrics", "count_over_time({}[1m])"},
       fault(400, text, {{"Trace-Id", "t-4"}}),
       5,
       "bad query text here",
       "t-4",
       ""},
      {"labels", labels, fault(500, text, {{"Trace-Id", "trace-777"}}), 1, "bad query text here",
       "trace-777", ""},
      {"labels, both", labels, fault(500, text, {{"Trace-Id", "t-5"}, {"X-Trace-Id", "x-5"}}), 1,
       "bad query text here", "t-5", "x-5"},
      {"label-values",
       {"logging", "label-values", "app"},
       fault(400, text, {{"X-Trace-Id", "x-6"}}),
       1,
       "bad query text here",
       "x-6",
       ""},
      {"labels, a plain-text body", labels,
       fault(500, "internal", {{"Trace-Id", "t-7"}, {"X-Trace-Id", "x-7"}}, "text/plain"), 1,
       "decode response: default (code 500): unexpected Content-Type: text/plain", "t-7", "x-7"},
      {"query, a body that is no JSON string", query,
       fault(502, R"({"error":"x"})", {{"Trace-Id", "t-8"}}), 5, R"({"error":"x"})", "t-8", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server_.ScriptFault(server_.RequestCount() + 1, c.fault);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), window.begin(), window.end());
    RunResult r = cli_.Run(args);
    EXPECT_EQ(r.exit_code, c.exit_code);
    EXPECT_THAT(r.out, IsEmpty());
    EXPECT_THAT(r.err, ::testing::StartsWith(
                           "Error: " + c.message +
                           "\n\nThis issue may be linked to API request calls. The following "
                           "information may be helpful while debugging the issue:\n  Trace ID: " +
                           c.trace + "\n  Previous Trace IDs: "));
    EXPECT_THAT(r.err, ::testing::ContainsRegex("Previous Trace IDs: [0-9a-f]{32}"));
    if (!c.earlier.empty()) EXPECT_THAT(r.err, HasSubstr(", " + c.earlier + "\n"));
  }
}

}  // namespace
}  // namespace quorix::e2e
