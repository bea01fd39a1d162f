// Log reading against the loopback log server, in process: parameters and their window,
// the base selector and bucket choice, follow mode under a fake clock, label texts and
// metric steps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "base/lines.h"
#include "base/testing/error_matchers.h"
#include "cli/app/errors/exit_code.h"
#include "cli/commands/common/logs/client.h"
#include "cli/commands/common/logs/metrics.h"
#include "cli/commands/common/logs/params.h"
#include "cli/commands/common/logs/print.h"
#include "cli/core/output_failure.h"
#include "cli/core/testing/fake_prompter.h"
#include "cli/runtime/errors/errors.h"
#include "tests/fakelogs/fake_log_server.h"

namespace quorix::cli::logs {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using tests::fakelogs::FakeLogServer;
using tests::fakelogs::Fault;

Fault MakeFault(int status, std::string body, tests::fakelogs::Headers headers = {}) {
  Fault f;
  f.status = status;
  f.body = std::move(body);
  f.headers = std::move(headers);
  return f;
}

constexpr int64_t kBase = 1706702400'000000000;  // 2024-01-31T12:00:00Z

class LogsTest : public ::testing::Test {
 protected:
  LogsTest() {
    auto client = ::o11y::lokiapi::NewClient(server_.BaseUrl() + "/projects/p", nullptr);
    deps_.client = std::move(*client);
    deps_.io.out = &out_;
    deps_.io.err = &err_;
    deps_.io.now = [] { return *ParseRFC3339("2024-01-31T12:00:00Z"); };
    deps_.io.prompter = prompter_;
  }
  FakeLogServer server_;
  std::shared_ptr<FakePrompter> prompter_ = std::make_shared<FakePrompter>();
  ReadDeps deps_;
  std::ostringstream out_, err_;
};

TEST_F(LogsTest, TheWindowIsResolvedOnceInTheZoneTheTextsName) {
  auto [params, flag_set] = NewParams();
  const Timestamp now = *ParseRFC3339("2024-01-31T12:00:00Z");
  ASSERT_THAT(flag_set->Parse(std::vector<std::string>{"--since", "90m", "--until",
                                                       "2024-01-31T13:00:00+05:30"}),
              IsOk());
  ASSERT_THAT(params->Init(now), IsOk());
  EXPECT_EQ(FormatRFC3339(params->from_time), "2024-01-31T10:30:00Z");
  EXPECT_EQ(FormatRFC3339(params->to_time), "2024-01-31T07:30:00Z");
  EXPECT_EQ(params->location, o11y::Zone::Fixed(19800));
  params->from = "garbage";
  EXPECT_THAT(params->Init(now), IsOk());

  auto [bad, bad_flags] = NewLabelsParams();
  bad->project_id = "instance-e00abc";
  EXPECT_THAT(bad->Init(now), IsErrorKind<errors::InvalidArgumentError>());
}

TEST_F(LogsTest, BucketFlagByPresetBuckets) {
  EXPECT_NE(NewParams().flags->Lookup("bucket"), nullptr);
  auto one = NewParams({WithBuckets({"sp_serial"})});
  EXPECT_EQ(one.flags->Lookup("bucket"), nullptr);
  EXPECT_EQ(one.params->SelectedBucket(), "sp_serial");
  auto two = NewParams({WithBuckets({"a", "b"})});
  EXPECT_EQ(two.params->SelectedBucket(), "a");
  ASSERT_THAT(two.flags->Parse(std::vector<std::string>{"--bucket", "b"}), IsOk());
  EXPECT_EQ(two.params->SelectedBucket(), "b");
  EXPECT_FALSE(two.flags->Parse(std::vector<std::string>{"--bucket", "c"}));
  EXPECT_THAT(std::string(NewMetricsParams({WithSince("24h")}).flags->Lookup("since")->Usage()),
              HasSubstr("Default is 24h."));
}

TEST_F(LogsTest, BaseSelectorAndBucketChoice) {
  auto base = BuildBaseQuery(deps_, "", "b", "inst-1");
  ASSERT_THAT(base, IsOk());
  EXPECT_EQ(base->selector, "{__bucket__=\"b\",sp_resource_id=\"inst-1\"}");
  // A query naming the bucket itself lists nothing.
  base = BuildBaseQuery(deps_, "{__bucket__=\"x\"}", "", "");
  ASSERT_THAT(base, IsOk());
  EXPECT_EQ(base->selector, "{}");
  EXPECT_EQ(server_.RequestCount(), 0);

  EXPECT_THAT(ChooseBucket(deps_), IsErrorWithMessage("no buckets found"));
  server_.AddEntry({{"__bucket__", "only"}}, kBase, "x");
  EXPECT_EQ(*ChooseBucket(deps_), "only");
  EXPECT_EQ(server_.Requests().back().path, "/projects/p/loki/api/v1/label/__bucket__/values");
}

TEST_F(LogsTest, PrintLogsTextAndSummary) {
  server_.AddEntry({{"__bucket__", "b"}, {"level", "warn"}}, kBase + 5'000000, "line\ntwo");
  auto [params, flag_set] = NewParams();
  params->from = "2024-01-31T11:00:00Z";
  params->to = "2024-01-31T13:00:00Z";
  params->bucket = "b";
  ASSERT_THAT(RunQuery({.params = *params}, deps_), IsOk());
  EXPECT_EQ(out_.str(), "  2024-01-31 12:00:00.005 | line\ntwo\nTotal: 1\n");

  server_.ScriptFault(server_.RequestCount() + 1,
                      MakeFault(400, "\"parse error at 1\"", {{"Trace-Id", "t-1"}}));
  auto [again, again_flags] = NewParams();
  again->bucket = "b";
  Status s = RunQuery({.params = *again, .query = "{"}, deps_);
  EXPECT_THAT(s, IsErrorWithMessage("parse error at 1"));
  EXPECT_THAT(s, IsErrorKind<errors::InternalError>());
}

TEST_F(LogsTest, FollowPollsFromTheNewestEntryPrinted) {
  server_.AddEntry({{"__bucket__", "b"}}, kBase + 10, "a");
  auto [params, flag_set] = NewParams();
  params->bucket = "b";
  params->from = "2024-01-31T12:00:00Z";
  params->follow = true;
  Timestamp now = *ParseRFC3339("2024-01-31T12:00:01Z");
  deps_.io.now = [&] { return now; };
  int polls = 0;
  auto [ctx, cancel] = vosdk::conn::CallContext().WithCancel();
  deps_.ctx = ctx;
  deps_.sleep = [&](const vosdk::conn::CallContext&, std::chrono::nanoseconds d) {
    EXPECT_EQ(d, 5s);
    ++polls;
    if (polls == 1) server_.AddEntry({{"__bucket__", "b"}}, kBase + 500'000000, "b");
    if (polls == 2) now += 5s;  // nothing new: the next window starts at the last end
    if (polls == 3) cancel();
    return polls < 3;
  };
  ASSERT_THAT(RunQuery({.params = *params}, deps_), IsOk());
  EXPECT_EQ(out_.str(), "  2024-01-31 12:00:00.000 | a\n  2024-01-31 12:00:00.500 | b\n");
  // Each poll pages through its window; its first request starts where the poll starts.
  std::vector<std::string> starts = {std::to_string(kBase)};
  for (const auto& req : server_.Requests()) {
    if (starts.empty() || req.Param("start") < starts.back()) continue;
    if (std::find(starts.begin(), starts.end(), req.Param("start")) == starts.end()) {
      starts.push_back(req.Param("start"));
    }
  }
  const auto requests = server_.Requests();
  EXPECT_EQ(requests.front().Param("start"), std::to_string(kBase));
  EXPECT_THAT(starts, ::testing::IsSupersetOf(
                          {std::to_string(kBase + 11), std::to_string(kBase + 500'000001)}));
  EXPECT_EQ(requests.back().Param("start"), std::to_string(kBase + 500'000001));
  EXPECT_EQ(requests.back().Param("end"), std::to_string(kBase + 6'000000000));
}

TEST_F(LogsTest, AnOutputThatFailsEndsTheReadingAtItsFirstPage) {
  server_.AddEntry({{"__bucket__", "b"}}, kBase - 1'000000000, "a");
  for (const bool follow : {false, true}) {
    SCOPED_TRACE(follow ? "follow" : "once");
    auto [params, flag_set] = NewParams();
    params->bucket = "b";
    params->from = "2024-01-31T11:00:00Z";
    params->follow = follow;
    int polls = 0;
    deps_.sleep = [&](const vosdk::conn::CallContext&, std::chrono::nanoseconds) {
      return ++polls < 3;
    };
    const int requests = server_.RequestCount();
    std::ostringstream broken;
    broken.setstate(std::ios::badbit);
    deps_.io.out = &broken;
    Status s = RunQuery({.params = *params}, deps_);
    EXPECT_THAT(s, IsErrorKind<OutputWriteError>());
    EXPECT_THAT(s, IsErrorWithMessage("write output: write failed"));
    EXPECT_EQ(server_.RequestCount(), requests + 1);
    EXPECT_EQ(polls, 0);
  }
}

// Reads through the Run functions, as the commands make them: the window against the run's
// clock, the limit, the prompter's bucket choice, the colour check and the exit codes of
// failed reads.
TEST_F(LogsTest, TheWindowIsRelativeToTheRunsClock) {
  struct Case {
    std::string since, until;
    int64_t start_back_ns, end_back_ns;  // before the clock's now
  };
  constexpr int64_t kMinute = 60'000000000, kHour = 60 * kMinute, kDay = 24 * kHour;
  const std::vector<Case> cases = {
      {"", "", kHour, 0},
      {"15m", "", 15 * kMinute, 0},
      {"2d", "1d", 2 * kDay, kDay},
      {"90m", "30m", 90 * kMinute, 30 * kMinute},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.since + " " + c.until);
    auto [params, flag_set] = NewParams();
    params->bucket = "b";
    params->from = c.since;
    params->to = c.until;
    const int before = server_.RequestCount();
    ASSERT_THAT(RunQuery({.params = *params}, deps_), IsOk());
    const auto requests = server_.Requests();
    ASSERT_GT(static_cast<int>(requests.size()), before);
    EXPECT_EQ(requests[before].Param("start"), std::to_string(kBase - c.start_back_ns));
    EXPECT_EQ(requests[before].Param("end"), std::to_string(kBase - c.end_back_ns));
  }
  // The labels and metric reads take the same clock.
  auto [labels, labels_flags] = NewLabelsParams();
  labels->bucket = "b";
  labels->from = "30m";
  ASSERT_THAT(RunLabels({.params = *labels}, deps_), IsOk());
  EXPECT_EQ(server_.Requests().back().Param("start"), std::to_string(kBase - 30 * kMinute));
  EXPECT_EQ(server_.Requests().back().Param("end"), std::to_string(kBase));
}

TEST_F(LogsTest, PagingStopsAtTheLimit) {
  // 2,500 entries a millisecond apart, the newest at the clock's now.
  for (int i = 0; i < 2500; ++i) {
    server_.AddEntry({{"__bucket__", "b"}}, kBase - i * 1'000000, "m" + std::to_string(i));
  }
  auto [params, flag_set] = NewParams();
  params->bucket = "b";
  params->limit = 1200;
  ASSERT_THAT(RunQuery({.params = *params}, deps_), IsOk());
  const std::string out = out_.str();
  std::vector<std::string> printed;
  for (std::string_view line : quorix::Lines(out)) printed.emplace_back(line);
  ASSERT_EQ(printed.size(), 1201u);
  EXPECT_THAT(printed.front(), ::testing::EndsWith("| m0"));
  EXPECT_THAT(printed[1199], ::testing::EndsWith("| m1199"));
  EXPECT_EQ(printed.back(), "Total: 1200");
  // A full page, then never more than what the limit leaves.
  const auto requests = server_.Requests();
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(requests[0].Param("limit"), "1000");
  EXPECT_EQ(requests[1].Param("limit"), "200");
  for (size_t i = 1; i < requests.size(); ++i)
    EXPECT_LE(std::stoi(requests[i].Param("limit")), 200);
}

TEST_F(LogsTest, TheBucketIsChosenThroughThePrompter) {
  server_.AddEntry({{"__bucket__", "first"}}, kBase - 1, "x");
  server_.AddEntry({{"__bucket__", "second"}}, kBase - 2, "y");
  auto [params, flag_set] = NewParams();
  prompter_->Answer("second");
  ASSERT_THAT(RunQuery({.params = *params}, deps_), IsOk());
  EXPECT_THAT(prompter_->questions(), ::testing::ElementsAre("Choose bucket []"));
  EXPECT_EQ(server_.Requests().back().Param("base_query"), "{__bucket__=\"second\"}");
  EXPECT_EQ(out_.str(), "  2024-01-31 11:59:59.999 | y\nTotal: 1\n");

  // The prompter's script has run out: the user broke the choice off.
  Status s = RunQuery({.params = *params}, deps_);
  EXPECT_THAT(s, IsErrorKind<errors::CancelledByUserError>());
  EXPECT_EQ(errors::ExitCode(s), 6);
}

TEST_F(LogsTest, LevelMarksAreColouredOnlyWhenColourIsOn) {
  server_.AddEntry({{"__bucket__", "b"}, {"level", "error"}}, kBase - 1'000000, "bad");
  auto [params, flag_set] = NewParams();
  params->bucket = "b";
  ASSERT_THAT(RunQuery({.params = *params}, deps_), IsOk());
  EXPECT_EQ(out_.str(), "  2024-01-31 11:59:59.999 | bad\nTotal: 1\n");

  out_.str("");
  deps_.styling.stdout_terminal = true;  // output on standard output is coloured
  ASSERT_THAT(RunQuery({.params = *params}, deps_), IsOk());
  EXPECT_EQ(out_.str(), "\x1b[41m \x1b[0m 2024-01-31 11:59:59.999 | bad\nTotal: 1\n");
}

// The output form of `text` ("table(message)"), printed to a terminal or to a pipe.
OutputOptions Output(std::string_view text, bool terminal) {
  OutputOptions output;
  EXPECT_THAT(output.format.Set(text), IsOk());
  output.format.SetToTerminal(terminal);
  output.form = output.format.Kind();
  return output;
}

// A line with a clipboard write, a screen clear, a line overwritten by a carriage return
// and backspaces, a C1 control sequence and the application's own colour, in a stream
// whose label sets a window title.
TEST_F(LogsTest, TheServicesControlsShowAsTextOnATerminalAndAsSentToAPipe) {
  const std::string line =
      "line\x1b]52;c;SGVsbG8=\x07 \x1b[2J over\rx\b\b \xc2\x9b"
      "31m \x1b[32mgreen\x1b[0m";
  const std::string line_shown = R"(line\x1b]52;c;SGVsbG8=\a \x1b[2J over\rx\b\b \u009b31m )"
                                 "\x1b[32mgreen\x1b[0m\x1b[0m";
  const std::string line_escaped =
      R"(line\x1b]52;c;SGVsbG8=\a \x1b[2J over\rx\b\b \u009b31m \x1b[32mgreen\x1b[0m)";
  const std::string app = "web\x1b]0;T\x07";
  const std::string app_shown = R"(web\x1b]0;T\a)";
  server_.AddEntry({{"__bucket__", "b"}, {"app", app}}, kBase, line);
  auto [params, flag_set] = NewParams();
  params->bucket = "b";
  auto [labels, labels_flags] = NewLabelsParams();
  labels->bucket = "b";
  const auto query = [&](const OutputOptions& o) {
    return RunQuery({.params = *params, .output = o}, deps_);
  };
  const auto values = [&](const OutputOptions& o) {
    return RunLabelValues({.params = *labels, .label = "app", .output = o}, deps_);
  };
  struct Case {
    std::string format;
    bool terminal;
    std::function<Status(const OutputOptions&)> run;
    std::string contains;
  };
  const Case cases[] = {
      {"text", true, query, " | " + line_shown + "\nTotal: 1\n"},
      {"text", false, query, " | " + line + "\nTotal: 1\n"},
      {"table(message,labels.app)", true, query, app_shown},
      {"table(message,labels.app)", false, query, app},
      {"jsonpath={.message}", true, query, line_escaped + "\n"},
      {"jsonpath={.message}", false, query, line + "\n"},
      {"json", true, query, R"(line\u001b]52;c;SGVsbG8=\u0007 \u001b[2J over\rx\b\b)"},
      {"text", true, values, app_shown + "\n"},
      {"text", false, values, app + "\n"},
      {"table", true, values, app_shown},
      {"table", false, values, app},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format + (c.terminal ? " to a terminal" : " to a pipe"));
    out_.str("");
    ASSERT_THAT(c.run(Output(c.format, c.terminal)), IsOk());
    EXPECT_THAT(out_.str(), HasSubstr(c.contains));
    if (c.terminal) {
      // Nothing but the kept colour reaches the terminal as a control.
      std::string rest = out_.str();
      for (const std::string_view sgr : {"\x1b[32m", "\x1b[0m"}) {
        for (size_t at; (at = rest.find(sgr)) != std::string::npos;) rest.erase(at, sgr.size());
      }
      for (const char c : {'\x1b', '\x07', '\r', '\b'}) EXPECT_EQ(rest.find(c), rest.npos);
      EXPECT_EQ(rest.find("\xc2\x9b"), rest.npos);
    }
  }
}

TEST_F(LogsTest, AMetricsValueShowsItsControlsAsTextOnATerminal) {
  server_.SetMetricBodies("", R"({"status":"success","data":{"resultType":"scalar",)"
                              R"("result":[1706702400,"7\u001b]0;T\u0007"]}})");
  auto [params, flag_set] = NewMetricsParams({WithSince("24h")});
  params->bucket = "b";
  params->instant = true;
  const std::string raw = "7\x1b]0;T\x07", shown = R"(7\x1b]0;T\a)";
  for (const std::string format : {"text", "table", "jsonpath={[0].values[0].value}"}) {
    for (const bool terminal : {true, false}) {
      SCOPED_TRACE(format + (terminal ? " to a terminal" : " to a pipe"));
      out_.str("");
      ASSERT_THAT(
          RunMetrics({.params = *params, .query = "x", .output = Output(format, terminal)}, deps_),
          IsOk());
      EXPECT_THAT(out_.str(), HasSubstr(terminal ? shown : raw));
      if (terminal) EXPECT_EQ(out_.str().find('\x1b'), std::string::npos) << out_.str();
    }
  }
}

TEST_F(LogsTest, FailedReadsAndTheirExitCodes) {
  struct Case {
    std::string name;
    std::function<Status()> run;
    int code;
  };
  auto [params, flag_set] = NewParams();
  params->bucket = "b";
  auto [labels, labels_flags] = NewLabelsParams();
  labels->bucket = "b";
  auto [metrics, metrics_flags] = NewMetricsParams();
  metrics->bucket = "b";
  auto [no_bucket, no_bucket_flags] = NewParams();
  const std::vector<Case> cases = {
      // A log or metric read that fails is an internal error.
      {"query", [&] { return RunQuery({.params = *params}, deps_); }, 5},
      {"metrics", [&] { return RunMetrics({.params = *metrics, .query = "rate({}[1m])"}, deps_); },
       5},
      // A label read's failure is a plain error.
      {"labels", [&] { return RunLabels({.params = *labels}, deps_); }, 1},
      {"label-values", [&] { return RunLabelValues({.params = *labels, .label = "app"}, deps_); },
       1},
      // Listing the buckets is an auxiliary call, and no retry saves a refused read when
      // the run allows none.
      {"bucket list", [&] { return RunQuery({.params = *no_bucket}, deps_); }, 1},
      {"no retries", [&] { return RunQuery({.params = *params, .retries = 0}, deps_); }, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool refused = c.name == "no retries";
    server_.ScriptFault(server_.RequestCount() + 1,
                        MakeFault(refused ? 429 : 400, "\"bad request\""));
    Status s = c.run();
    EXPECT_THAT(s, IsErrorWithMessage(c.name == "bucket list"
                                          ? "get buckets error: decode response: error: code "
                                            "400: bad request"
                                          : "bad request"));
    EXPECT_EQ(errors::ExitCode(s), c.code);
    EXPECT_EQ(out_.str(), "");
  }
}

TEST(MetricTextsTest, LabelsStepsAndTimes) {
  EXPECT_EQ(LabelsToString({}), "{}");
  EXPECT_EQ(LabelsToString({{"b", "2"}, {"a", "x\"y"}}), "{a=\"x\\\"y\", b=\"2\"}");
  EXPECT_EQ(LabelsToMultilineString({{"a", "1"}}), "{a=\"1\"}");
  EXPECT_EQ(LabelsToMultilineString({{"b", "2"}, {"a", "1"}}), "{\n  a=\"1\",\n  b=\"2\"\n}");
  const Timestamp t = *ParseRFC3339("2024-01-31T12:00:00Z");
  EXPECT_EQ(DefaultStepText(t, t + 24h), "14m24s");
  EXPECT_EQ(DefaultStepText(t, t + 1h), "36s");
  EXPECT_EQ(DefaultStepText(t, t + 100ms), "2ms");
  EXPECT_EQ(DefaultStepText(t + 1h, t), "2ms");
  EXPECT_EQ(FormatTimestamp(o11y::Zone::UTC(), 1706702436.5), "2024-01-31 12:00:36.500");
}

TEST(ClientTest, ProjectURLAndAddress) {
  EXPECT_EQ(*ProjectURL("http://127.0.0.1:9/base/", "project-1"),
            "http://127.0.0.1:9/base/projects/project-1");
  EXPECT_EQ(*ProjectURL("https://h", "a/b"), "https://h/projects/a%2Fb");
  EXPECT_THAT(ProjectURL("http://[::1", "p"), IsErrorKind<errors::InvalidArgumentError>());
  const std::string variable(kLoggingEndpointEnv);
  EXPECT_EQ(LogServerAddress("api.example", Environment()), "https://read.logging.api.example");
  EXPECT_EQ(LogServerAddress("api.example", Environment::Of({{variable, ""}})),
            "https://read.logging.api.example");
  EXPECT_EQ(LogServerAddress("api.example", Environment::Of({{variable, "http://127.0.0.1:9"}})),
            "http://127.0.0.1:9");
}

}  // namespace
}  // namespace quorix::cli::logs
