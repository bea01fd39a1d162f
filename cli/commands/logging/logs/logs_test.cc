// Log reading against the loopback log server, in process: parameters and their window,
// the base selector and bucket choice, follow mode under a fake clock, label texts and
// metric steps.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "base/error_matchers.h"
#include "cli/commands/logging/logs/client.h"
#include "cli/commands/logging/logs/metrics.h"
#include "cli/commands/logging/logs/params.h"
#include "cli/commands/logging/logs/print.h"
#include "cli/core/fake_prompter.h"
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
  unsetenv(std::string(kLoggingEndpointEnv).c_str());
  EXPECT_EQ(LogServerAddress("api.example"), "https://read.logging.api.example");
  setenv(std::string(kLoggingEndpointEnv).c_str(), "", 1);
  EXPECT_EQ(LogServerAddress("api.example"), "https://read.logging.api.example");
  unsetenv(std::string(kLoggingEndpointEnv).c_str());
}

}  // namespace
}  // namespace quorix::cli::logs
