// The workload log reader against a loopback HTTPS log server of the test: the request it
// sends, one page, follow mode's pages and polls (the pause between polls is a function of
// the test that adds the lines that "arrive later"), the answers it refuses, and the time
// texts, answer bodies and printed lines on their own.
#include "cli/commands/common/msp/logs_impl.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/duration_parse.h"
#include "base/lines.h"
#include "base/testing/error_matchers.h"
#include "cli/app/errors/exit_code.h"
#include "cli/core/output_failure.h"
#include "cli/runtime/errors/errors.h"
#include "tests/fakelogs/fake_log_server.h"
#include "tests/tlsserver/raw_servers.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/auth/testing/log_capture.h"
#include "vosdk/http/transport.h"

namespace quorix::cli::msp::logs_impl_test {
namespace {

using ::quorix::tests::fakelogs::FakeLogServer;
using ::quorix::tests::fakelogs::Fault;
using ::quorix::tests::fakelogs::Labels;
using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::nanoseconds;
using std::chrono::seconds;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

// 2024-01-31T12:00:00Z.
const Timestamp kNow = Timestamp(seconds(1706702400));
constexpr char kJob[] = "aijob-e00job1";
constexpr char kProject[] = "project-e00own";

vosdk::vrid::Vrid Id(std::string_view text) { return vosdk::vrid::Parse(text).value(); }

int64_t Nanos(Timestamp t) { return t.time_since_epoch().count(); }

Labels Stream(std::string_view id, std::string_view stream = "stdout") {
  return {
      {"__bucket__", "default"}, {"vmapp_id", std::string(id)}, {"stream", std::string(stream)}};
}

Fault Answer(int status, std::string body) {
  Fault f;
  f.status = status;
  f.body = std::move(body);
  return f;
}

class LogsImplTest : public ::testing::Test {
 protected:
  LogsImplTest()
      : server_({.cert_pem = ::quorix::testing::TestCA().server_cert_pem,
                 .key_pem = ::quorix::testing::TestCA().server_key_pem}) {
    auto [logger, capture] = vosdk::auth::testing::LogCapture::Make();
    capture_ = capture;
    deps_.now = [this] { return now_; };
    deps_.logger = logger;
    deps_.token = [](const vosdk::conn::CallContext&) -> Result<std::string> { return "tok-1"; };
    deps_.transport = vosdk::http::NewTransport(
        vosdk::conn::ProxyRule(Environment()),
        vosdk::http::WebServiceOptions(::quorix::testing::TestCA().ca_path));
    deps_.sleep = [this](const vosdk::conn::CallContext&, nanoseconds d) {
      pauses_.push_back(d);
      if (on_pause_) on_pause_(static_cast<int>(pauses_.size()));
      return true;
    };
    deps_.settings = DefaultLogReadSettings();
    deps_.settings.production_host = server_.HostPort();
    deps_.settings.testing_host = "testing.invalid";
    deps_.user_agent = "quorix-cli/test";
    deps_.out = &out_;
  }

  // A reading of kJob in kProject, printed to out_.
  LogsImpl Reading() {
    LogsImpl r;
    r.id = Id(kJob);
    r.parent_id = kProject;
    r.bucket = "default";
    r.label = "vmapp_id";
    return r;
  }

  Status InitAndRun(LogsImpl& r) {
    if (Status s = r.Init(deps_); !s) return s;
    return r.Run(deps_);
  }

  void Add(Timestamp t, std::string line, std::string_view stream = "stdout") {
    server_.AddEntry(Stream(kJob, stream), Nanos(t), std::move(line));
  }

  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    const std::string out = out_.str();
    for (std::string_view line : quorix::Lines(out)) lines.emplace_back(line);
    return lines;
  }

  FakeLogServer server_;
  std::shared_ptr<vosdk::auth::testing::LogCapture> capture_;
  LogReadDeps deps_;
  Timestamp now_ = kNow;
  std::ostringstream out_;
  std::vector<nanoseconds> pauses_;
  std::function<void(int pause)> on_pause_;
};

TEST_F(LogsImplTest, OnePageIsTheNewestLinesOfTheWindowOldestFirst) {
  for (int i = 1; i <= 5; ++i) Add(kNow - minutes(10 - i), "line " + std::to_string(i));
  Add(kNow - hours(2), "before the window");
  server_.AddEntry(Stream("aijob-e00other"), Nanos(kNow - minutes(1)), "another job");
  LogsImpl r = Reading();
  r.limit = 3;
  ASSERT_THAT(InitAndRun(r), IsOk());
  EXPECT_THAT(Lines(), ElementsAre("line 3", "line 4", "line 5"));

  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  // The path, and the parameters form-encoded in the order of their names.
  EXPECT_EQ(requests[0].target,
            "/projects/project-e00own/loki/api/v1/query_range?direction=backward&end=" +
                std::to_string(Nanos(kNow)) +
                "&limit=3&query=%7B__bucket__%3D%22default%22%2C+vmapp_id%3D%22aijob-e00job1%22%7D"
                "&start=" +
                std::to_string(Nanos(kNow - hours(1))));
  EXPECT_EQ(requests[0].Param("query"), "{__bucket__=\"default\", vmapp_id=\"aijob-e00job1\"}");
  EXPECT_EQ(requests[0].Header("Authorization"), "Bearer tok-1");
  EXPECT_EQ(requests[0].Header("User-Agent"), "quorix-cli/test");
  EXPECT_THAT(pauses_, IsEmpty());
  EXPECT_THAT(capture_->Matching("logs response"), ElementsAre(HasSubstr("status=\"200 OK\"")));
}

TEST_F(LogsImplTest, TheWholeIDTextSelectsTheStreamAndTheProjectIsOnePathSegment) {
  server_.AddEntry(Stream("duzezo-e00dz1--r1"), Nanos(kNow - minutes(1)), "dev box");
  LogsImpl r = Reading();
  r.id = Id("duzezo-e00dz1--r1");
  r.parent_id = "project/../x?y";
  ASSERT_THAT(InitAndRun(r), IsOk());
  EXPECT_THAT(Lines(), ElementsAre("dev box"));
  const auto requests = server_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_THAT(requests[0].target,
              StartsWith("/projects/project%2F..%2Fx%3Fy/loki/api/v1/query_range?"));
  EXPECT_EQ(requests[0].Param("query"), "{__bucket__=\"default\", vmapp_id=\"duzezo-e00dz1--r1\"}");
}

TEST_F(LogsImplTest, AnIDOfTheTestingDomainIsReadFromItsHost) {
  server_.AddEntry(Stream("aijob-e0tjob1"), Nanos(kNow - minutes(1)), "from testing");
  deps_.settings.testing_host = server_.HostPort();
  deps_.settings.production_host = "127.0.0.1:" + std::to_string(::quorix::testing::UnusedPort());
  LogsImpl r = Reading();
  r.id = Id("aijob-e0tjob1");
  ASSERT_THAT(InitAndRun(r), IsOk());
  EXPECT_THAT(Lines(), ElementsAre("from testing"));

  LogsImpl production = Reading();
  Status s = InitAndRun(production);
  ASSERT_THAT(s, IsErrorKind<errors::ExtraCallError>());
  EXPECT_THAT(s.error().Message(), StartsWith("failed to send request: "));
}

TEST_F(LogsImplTest, LinesOfSeveralStreamsMergeByTimeAndOneInstantKeepsItsOrder) {
  Add(kNow - seconds(30), "out b");
  Add(kNow - seconds(10), "out d");
  Add(kNow - seconds(20), "err c", "stderr");
  Add(kNow - seconds(40), "err a", "stderr");
  // Three lines of one instant, in two streams: none lost, in the answer's order.
  Add(kNow - seconds(5), "same 1");
  Add(kNow - seconds(5), "same 2");
  Add(kNow - seconds(5), "same 3", "stderr");
  LogsImpl r = Reading();
  ASSERT_THAT(InitAndRun(r), IsOk());
  EXPECT_THAT(Lines(),
              ElementsAre("err a", "out b", "err c", "out d", "same 1", "same 2", "same 3"));
}

TEST_F(LogsImplTest, FollowingPrintsEveryLineOnceAcrossPagesPollsAndOneInstant) {
  const Timestamp t1 = kNow - seconds(3), t2 = kNow - seconds(2), t3 = kNow - seconds(1);
  Add(t1, "one");
  Add(t2, "two");
  Add(t3, "three");
  on_pause_ = [&](int pause) {
    if (pause != 1) return;
    now_ = kNow + seconds(10);
    // Arrives later at the instant of the newest line printed, then newer lines, two of
    // them at one instant.
    Add(t3, "three, later");
    Add(kNow + seconds(1), "four");
    Add(kNow + seconds(2), "five a");
    Add(kNow + seconds(2), "five b");
    Add(kNow + seconds(3), "six");
  };
  LogsImpl r = Reading();
  r.follow = true;
  r.limit = 2;
  int asked = 0;
  r.until = [&](const vosdk::conn::CallContext&) -> Result<bool> { return ++asked == 2; };
  ASSERT_THAT(InitAndRun(r), IsOk());
  EXPECT_THAT(Lines(),
              ElementsAre("two", "three", "three, later", "four", "five a", "five b", "six"));
  EXPECT_THAT(pauses_, ElementsAre(seconds(2)));

  const auto requests = server_.Requests();
  std::vector<std::string> shape;
  for (const auto& req : requests) {
    shape.push_back(req.Param("direction") + " " +
                    std::to_string((std::stoll(req.Param("start")) - Nanos(kNow)) / 1'000'000) +
                    "ms");
  }
  EXPECT_THAT(shape, ElementsAre(
                         // The newest two lines of the last hour: a full page, so at once on.
                         "backward -3600000ms",
                         // From the newest line printed; it comes back alone: a poll.
                         "forward -1000ms",
                         // After the pause: the later line of that instant is new.
                         "forward -1000ms",
                         // The same full page again: the next one starts after that instant.
                         "forward -1000ms", "forward -999ms",
                         // Two lines at one instant end a page: the same again there.
                         "forward 2000ms", "forward 2000ms", "forward 2000ms"));
  for (const auto& req : requests) EXPECT_EQ(req.Param("limit"), "2");
  EXPECT_EQ(requests.back().Param("end"), std::to_string(Nanos(kNow + seconds(10))));
}

TEST_F(LogsImplTest, MoreLinesAtOneInstantThanAPageDoNotRepeatThePageForEver) {
  for (int i = 0; i < 5; ++i) Add(kNow - seconds(1), "burst " + std::to_string(i));
  Add(kNow - seconds(2), "older");
  on_pause_ = [&](int) {
    now_ = kNow + seconds(10);
    Add(kNow + seconds(1), "after");
  };
  LogsImpl r = Reading();
  r.follow = true;
  r.limit = 2;
  r.until = [&](const vosdk::conn::CallContext&) -> Result<bool> { return pauses_.size() == 1; };
  ASSERT_THAT(InitAndRun(r), IsOk());
  // The newest two of the burst, then the two that a page from that instant brings; when
  // that page comes again the reading moves past the instant.
  EXPECT_THAT(Lines(), ElementsAre("burst 3", "burst 4", "burst 0", "burst 1", "after"));
  EXPECT_EQ(server_.RequestCount(), 5);
  EXPECT_THAT(capture_->Matching("full page of lines already printed"), ::testing::SizeIs(1));
}

TEST_F(LogsImplTest, NotFoundIsNoLinesYet) {
  struct Case {
    std::string name;
    bool follow;
    int requests;
  };
  for (const Case& c : {Case{"once", false, 1}, Case{"following", true, 3}}) {
    SCOPED_TRACE(c.name);
    const int before = server_.RequestCount();
    for (int n = before + 1; n <= before + 3; ++n) {
      server_.ScriptFault(n, Answer(404, "\"no such stream\""));
    }
    pauses_.clear();
    LogsImpl r = Reading();
    r.follow = c.follow;
    r.until = [&](const vosdk::conn::CallContext&) -> Result<bool> { return pauses_.size() == 2; };
    ASSERT_THAT(InitAndRun(r), IsOk());
    EXPECT_EQ(out_.str(), "");
    EXPECT_EQ(server_.RequestCount() - before, c.requests);
  }
  EXPECT_THAT(capture_->Matching("got 404 from logs endpoint, assuming logs are pending or empty"),
              ::testing::SizeIs(4));
}

TEST_F(LogsImplTest, FailedReadsEndTheReadingWithTheirKindAndText) {
  struct Case {
    std::string name;
    std::optional<Fault> answer;
    std::string host;
    std::string message;
    int exit_code;
  };
  const std::string unused = "127.0.0.1:" + std::to_string(::quorix::testing::UnusedPort());
  const std::vector<Case> cases = {
      {"server error", Answer(500, "\"boom\""), "",
       "failed to get logs: status - 500 Internal Server Error, body - \"boom\"", 1},
      {"refused", Answer(403, "denied"), "",
       "failed to get logs: status - 403 Forbidden, body - denied", 1},
      {"status without a reason", Answer(599, ""), "", "failed to get logs: status - 599, body - ",
       1},
      {"not JSON", Answer(200, "{"), "",
       "failed to parse logs: failed to unmarshal logs response:", 5},
      {"no server", std::nullopt, unused, "failed to send request: ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.answer) server_.ScriptFault(server_.RequestCount() + 1, *c.answer);
    deps_.settings.production_host = c.host.empty() ? server_.HostPort() : c.host;
    LogsImpl r = Reading();
    Status s = InitAndRun(r);
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error().Message(), StartsWith(c.message));
    EXPECT_EQ(errors::ExitCode(s.error()), c.exit_code);
    if (c.exit_code == 1) EXPECT_TRUE(s.error().Is<errors::ExtraCallError>());
  }
}

TEST_F(LogsImplTest, LinesPrintedBeforeAnErrorStayPrinted) {
  Add(kNow - seconds(5), "first");
  server_.ScriptFault(2, Answer(502, "gateway"));
  LogsImpl r = Reading();
  r.follow = true;
  Status s = InitAndRun(r);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Message(), "failed to get logs: status - 502 Bad Gateway, body - gateway");
  EXPECT_THAT(Lines(), ElementsAre("first"));
}

TEST_F(LogsImplTest, AnOutputThatFailsEndsFollowingAtItsFirstPage) {
  Add(kNow - seconds(5), "first");
  out_.setstate(std::ios::badbit);
  // Bounded, should the reading poll on.
  deps_.sleep = [this](const vosdk::conn::CallContext&, nanoseconds d) {
    pauses_.push_back(d);
    return pauses_.size() < 3;
  };
  LogsImpl r = Reading();
  r.follow = true;
  Status s = InitAndRun(r);
  ASSERT_THAT(s, IsErrorKind<OutputWriteError>());
  EXPECT_THAT(s, IsErrorKind<errors::InternalError>());
  EXPECT_EQ(s.error().Message(), "write output: write failed");
  EXPECT_EQ(server_.RequestCount(), 1);
  EXPECT_THAT(pauses_, IsEmpty());
}

TEST_F(LogsImplTest, TheTokenIsAskedForEachRequestAndItsFailureIsAnAuxiliaryCall) {
  deps_.token = [](const vosdk::conn::CallContext&) -> Result<std::string> {
    return Fail(Error("signed out"));
  };
  LogsImpl r = Reading();
  Status s = InitAndRun(r);
  ASSERT_THAT(s, IsErrorKind<errors::ExtraCallError>());
  EXPECT_EQ(s.error().Message(), "signed out");
  EXPECT_EQ(server_.RequestCount(), 0);
}

TEST_F(LogsImplTest, TheUntilFunctionAndTheContextEndFollowing) {
  // Until's error ends the reading.
  LogsImpl r = Reading();
  r.follow = true;
  r.until = [](const vosdk::conn::CallContext&) -> Result<bool> { return Fail(Error("job gone")); };
  Status s = InitAndRun(r);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Message(), "job gone");

  // A context that ends during the pause ends it with the context's cause.
  auto [ctx, cancel] = vosdk::conn::CallContext().WithCancel();
  deps_.ctx = ctx;
  deps_.sleep = [](const vosdk::conn::CallContext& c, nanoseconds d) { return c.SleepFor(d); };
  on_pause_ = nullptr;
  LogsImpl endless = Reading();
  endless.follow = true;
  endless.until = [&cancel](const vosdk::conn::CallContext&) -> Result<bool> {
    cancel();
    return false;
  };
  s = InitAndRun(endless);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Message(), "context canceled");
}

TEST_F(LogsImplTest, TheProjectIsFoundByTheGetterOfTheIDType) {
  std::vector<std::string> asked;
  ParentGetterMap getters = {
      {"aijob",
       [&](const std::shared_ptr<::vosdk::iface::SDK>&, const vosdk::conn::CallContext&,
           const vosdk::vrid::Vrid& id) -> Result<std::string> {
         asked.push_back(id.Serialize());
         return std::string(kProject);
       }},
      {"aiendpoint",
       [&](const std::shared_ptr<::vosdk::iface::SDK>&, const vosdk::conn::CallContext&,
           const vosdk::vrid::Vrid&) -> Result<std::string> {
         return Fail(errors::NewExtraCallError(Error("aiendpoint-e00ep1 not found")));
       }},
      {"duzezo",
       [&](const std::shared_ptr<::vosdk::iface::SDK>&, const vosdk::conn::CallContext&,
           const vosdk::vrid::Vrid&) -> Result<std::string> { return std::string(); }}};
  struct Case {
    std::string id;
    std::string error;  // empty: the reading goes on
    int exit_code;
  };
  const std::vector<Case> cases = {
      {kJob, "", 0},
      {"aiendpoint-e00ep1", "aiendpoint-e00ep1 not found", 1},
      {"duzezo-e00dz1", "no project found for duzezo-e00dz1", 3},
      {"computeinstance-e00vm1", "unsupported application id type: computeinstance", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    LogsImpl r = Reading();
    r.id = Id(c.id);
    r.parent_id.clear();
    r.getters = getters;
    Status s = r.Init(deps_);
    if (c.error.empty()) {
      ASSERT_THAT(s, IsOk());
      EXPECT_EQ(r.parent_id, kProject);
      continue;
    }
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().Message(), c.error);
    EXPECT_EQ(errors::ExitCode(s.error()), c.exit_code);
  }
  EXPECT_THAT(asked, ElementsAre(kJob));

  // A project given is used as it is.
  LogsImpl given = Reading();
  given.getters = getters;
  given.id = Id("duzezo-e00dz1");
  ASSERT_THAT(given.Init(deps_), IsOk());
  EXPECT_EQ(given.parent_id, kProject);
}

TEST_F(LogsImplTest, TheWindowComesFromSinceAndUntil) {
  const Timestamp jan1 = Timestamp(seconds(1704067200));  // 2024-01-01T00:00:00Z
  struct Case {
    std::string since, until;
    bool follow;
    Timestamp start, end;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"", "", false, kNow - hours(1), kNow, ""},
      {"30m", "", false, kNow - minutes(30), kNow, ""},
      {"0s", "", false, kNow, kNow, ""},
      {"2h", "1h", false, kNow - hours(2), kNow - hours(1), ""},
      {"2024-01-01", "2024-01-01", false, jan1, jan1 + hours(24) - nanoseconds(1), ""},
      {"1h", "2h", false, {}, {}, "end time must be after start time"},
      // Following has no end: --until is not read.
      {"10m", "not a time", true, kNow - minutes(10), {}, ""},
      {"-5m", "", false, {}, {}, "invalid time format: -5m"},
      {"", "2d", false, {}, {}, "invalid time format: 2d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.since + " / " + c.until);
    LogsImpl r = Reading();
    r.start_raw = c.since;
    r.end_raw = c.until;
    r.follow = c.follow;
    Status s = r.Init(deps_);
    if (!c.error.empty()) {
      ASSERT_THAT(s, IsErrorKind<errors::InvalidArgumentError>());
      EXPECT_EQ(s.error().Message(), c.error);
      continue;
    }
    ASSERT_THAT(s, IsOk());
    EXPECT_EQ(r.start(), c.start);
    if (!c.follow) EXPECT_EQ(r.end(), c.end);
  }
}

TEST(ParseLogTimeTest, ReadsEachFormInOrder) {
  auto [logger, capture] = vosdk::auth::testing::LogCapture::Make();
  const Timestamp def = kNow - hours(5);
  struct Case {
    std::string text;
    bool is_end;
    std::optional<Timestamp> want;  // nullopt: refused
  };
  const std::vector<Case> cases = {
      {"", false, def},
      {"2024-01-31T10:00:00Z", false, kNow - hours(2)},
      {"2024-01-31T12:00:00+02:00", false, kNow - hours(2)},
      {"2024-01-31T10:00:00.25Z", false, kNow - hours(2) + std::chrono::milliseconds(250)},
      {"2024-01-31 10:00:00", false, kNow - hours(2)},
      {"2024-01-31 10:00:00", true, kNow - hours(2)},
      {"2024-01-31", false, kNow - hours(12)},
      {"2024-01-31", true, kNow + hours(12) - nanoseconds(1)},
      {"1h30m", false, kNow - minutes(90)},
      {"1.5h", false, kNow - minutes(90)},
      {"0", false, kNow},
      {"-1s", false, std::nullopt},
      {"1d", false, std::nullopt},
      {"2024-1-31", false, std::nullopt},
      {"2024-01-31T10:00:00", false, std::nullopt},
      {"yesterday", false, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto t = ParseLogTime(c.text, def, c.is_end, kNow, logger);
    if (!c.want) {
      ASSERT_THAT(t, IsErrorKind<errors::InvalidArgumentError>());
      EXPECT_EQ(t.error().Message(), "invalid time format: " + c.text);
      continue;
    }
    ASSERT_THAT(t, IsOk());
    EXPECT_EQ(*t, *c.want);
  }
  EXPECT_THAT(capture->Matching("invalid duration"), ElementsAre(HasSubstr("input_time=-1s")));
  EXPECT_THAT(capture->Matching("time parse attempt succeeded"), ::testing::SizeIs(7));
}

TEST(LogsFromJSONTest, ReadsEveryStreamAndRefusesMalformedAnswers) {
  struct Case {
    std::string name;
    std::string body;
    std::vector<std::string> lines;  // "<nanos> <text>"
    std::string error;
  };
  const std::vector<Case> cases = {
      {"streams merged",
       R"({"status":"success","data":{"resultType":"streams","result":[
           {"stream":{"a":"1"},"values":[["30","c"],["10","a"]]},
           {"stream":{"a":"2"},"values":[["20","b"],["10","a2"]]}],"stats":{}}})",
       {"10 a", "10 a2", "20 b", "30 c"},
       ""},
      {"negative and signed times",
       R"({"data":{"result":[{"values":[["+5","p"],["-5","n"]]}]}})",
       {"-5 n", "5 p"},
       ""},
      {"null members", R"({"data":{"result":[null,{"values":null},{}]}})", {}, ""},
      {"no data", R"({"status":"success"})", {}, ""},
      {"null", "null", {}, ""},
      {"not JSON", "<html>", {}, "failed to unmarshal logs response: "},
      {"trailing text", R"({} {})", {}, "failed to unmarshal logs response: "},
      {"result not a list",
       R"({"data":{"result":{}}})",
       {},
       "failed to unmarshal logs response: cannot unmarshal object into data.result"},
      {"pair not a list",
       R"({"data":{"result":[{"values":["1"]}]}})",
       {},
       "failed to unmarshal logs response: cannot unmarshal string into data.result.values"},
      {"one element",
       R"({"data":{"result":[{"values":[["1"]]}]}})",
       {},
       "invalid log value format"},
      {"time not a string",
       R"({"data":{"result":[{"values":[[1,"a"]]}]}})",
       {},
       "invalid log timestamp format: number is not a string"},
      {"time not a number",
       R"({"data":{"result":[{"values":[["1.5","a"]]}]}})",
       {},
       "invalid log timestamp format: parsing \"1.5\": invalid syntax"},
      {"time too large",
       R"({"data":{"result":[{"values":[["99999999999999999999","a"]]}]}})",
       {},
       "invalid log timestamp format: parsing \"99999999999999999999\": value out of range"},
      {"message not a string",
       R"({"data":{"result":[{"values":[["1",{"m":1}]]}]}})",
       {},
       "invalid log message format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto entries = LogsFromJSON(c.body);
    if (!c.error.empty()) {
      ASSERT_FALSE(entries);
      EXPECT_THAT(entries.error().Message(), StartsWith(c.error));
      continue;
    }
    ASSERT_THAT(entries, IsOk());
    std::vector<std::string> lines;
    for (const LogEntry& e : *entries) {
      lines.push_back(std::to_string(Nanos(e.timestamp)) + " " + e.message);
    }
    EXPECT_EQ(lines, c.lines);
  }
}

// Sets TZ for one test and restores it.
class ScopedTZ {
 public:
  explicit ScopedTZ(const char* tz) {
    if (const char* old = getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTZ() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

TEST(PrintLogsTest, WritesEachLineOnceWithItsLocalTimeWhenAsked) {
  const LogEntries entries = {{kNow, "hello"},
                              {kNow + seconds(1), "empty message"},
                              {kNow + std::chrono::milliseconds(2500), "ends with newline\n"},
                              {kNow + seconds(3), "two newlines\n\n"},
                              {kNow + seconds(4), ""}};
  std::ostringstream plain;
  PrintLogs(entries, plain, false, false);
  EXPECT_EQ(plain.str(), "hello\nends with newline\ntwo newlines\n\n\n");

  struct Case {
    const char* tz;
    std::string first, second;
  };
  for (const Case& c :
       {Case{"UTC0", "[2024-01-31T12:00:00Z] hello", "[2024-01-31T12:00:02Z] ends with newline"},
        Case{"EET-2", "[2024-01-31T14:00:00+02:00] hello",
             "[2024-01-31T14:00:02+02:00] ends with newline"},
        Case{"NST+3:30", "[2024-01-31T08:30:00-03:30] hello",
             "[2024-01-31T08:30:02-03:30] ends with newline"}}) {
    SCOPED_TRACE(c.tz);
    ScopedTZ tz(c.tz);
    std::ostringstream stamped;
    PrintLogs(entries, stamped, true, false);
    std::istringstream lines(stamped.str());
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_EQ(first, c.first);
    // To the second: the fraction is dropped.
    EXPECT_EQ(second, c.second);
  }
}

// On a terminal a workload's line shows its controls as text but keeps its colours, with a
// reset after a line that set one; a pipe gets the line as the service sent it.
TEST(PrintLogsTest, ATerminalShowsTheControlsAsTextButColours) {
  const LogEntries entries = {{kNow, "title\x1b]0;t\x07 clear\x1b[2J \x1b[31mred\n"},
                              {kNow, "plain\tline"},
                              {kNow,
                               "c1\xc2\x9b"
                               "31m bad\xff"}};
  struct Case {
    bool escape;
    std::string want;
  };
  for (const Case& c : {Case{true,
                             "title\\x1b]0;t\\a clear\\x1b[2J \x1b[31mred\x1b[0m\n"
                             "plain\tline\n"
                             "c1\\u009b31m bad\\xff\n"},
                        Case{false,
                             "title\x1b]0;t\x07 clear\x1b[2J \x1b[31mred\n"
                             "plain\tline\n"
                             "c1\xc2\x9b"
                             "31m bad\xff\n"}}) {
    SCOPED_TRACE(c.escape);
    std::ostringstream out;
    PrintLogs(entries, out, false, c.escape);
    EXPECT_EQ(out.str(), c.want);
  }
}

TEST(LogReadSettingsTest, HostsByRoutingCodeAndTheirReplacements) {
  LogReadSettings settings = DefaultLogReadSettings();
  EXPECT_THAT(settings.production_host, StartsWith("read.logging."));
  EXPECT_THAT(settings.testing_host, StartsWith("read.logging."));
  EXPECT_NE(settings.production_host, settings.testing_host);
  EXPECT_EQ(settings.poll_interval, seconds(2));
  EXPECT_EQ(settings.request_timeout, seconds(30));
  EXPECT_EQ(LogReadHost(Id("aijob-e0tjob1"), settings), settings.testing_host);
  for (const char* id : {"aijob-e00job1", "aiendpoint-e01ep1", "duzezo-u00dz1"}) {
    EXPECT_EQ(LogReadHost(Id(id), settings), settings.production_host) << id;
  }

  struct Case {
    std::string host, interval;
    std::string error;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {"127.0.0.1:8443", "50ms", ""},
      {"[::1]:8443", "", ""},
      {"logs.example.test", "0s", ""},
      {"a/b", "", "QUORIX_AI_LOGS_HOST: \"a/b\" is not a host"},
      {"user@host", "", "QUORIX_AI_LOGS_HOST: \"user@host\" is not a host"},
      {"", "-1s", "QUORIX_AI_LOGS_POLL_INTERVAL: \"-1s\" is negative"},
      {"", "soon", "QUORIX_AI_LOGS_POLL_INTERVAL: invalid duration \"soon\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.host + " " + c.interval);
    auto got = LogReadSettingsFromEnv(Environment::Of(
        {{"QUORIX_AI_LOGS_HOST", c.host}, {"QUORIX_AI_LOGS_POLL_INTERVAL", c.interval}}));
    if (!c.error.empty()) {
      ASSERT_THAT(got, IsErrorKind<errors::InvalidArgumentError>());
      EXPECT_EQ(got.error().Message(), c.error);
      continue;
    }
    ASSERT_THAT(got, IsOk());
    if (!c.host.empty()) {
      EXPECT_EQ(got->production_host, c.host);
      EXPECT_EQ(got->testing_host, c.host);
    }
    if (!c.interval.empty()) EXPECT_EQ(got->poll_interval, ParseDuration(c.interval).value());
  }
}

}  // namespace
}  // namespace quorix::cli::msp::logs_impl_test
