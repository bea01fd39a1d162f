#include "o11y/logssdk/fetch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>
#include <thread>

#include "base/testing/error_matchers.h"
#include "tests/fakelogs/fake_log_server.h"

// Scripted faults name only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace o11y::logssdk {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;
using quorix::tests::fakelogs::FakeLogServer;
using quorix::tests::fakelogs::Fault;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

Timestamp At(int64_t nanos) { return Timestamp(nanoseconds(nanos)); }

class FetchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto c = lokiapi::NewClient(server.BaseUrl() + "/projects/p1", nullptr);
    ASSERT_TRUE(c.has_value());
    client = std::move(*c);
  }
  // Fetches everything, returning the messages in delivery order and the page sizes.
  Status Fetch(std::vector<FetchOption> options, std::vector<std::string>* messages,
               std::vector<size_t>* pages = nullptr, Timestamp start = At(1),
               Timestamp end = At(1'000'000'000)) {
    options.insert(options.begin(), WithBaseQuery("{app=\"web\"}"));
    options.push_back(WithRetry(3, milliseconds(1), milliseconds(4)));
    auto params = NewFetchParams(client.get(), start, end, options);
    if (!params) return quorix::Fail(params.error());
    return FetchStream(ctx, *params, [&](std::vector<Entry> page) {
      if (pages) pages->push_back(page.size());
      for (Entry& e : page) messages->push_back(e.message);
      return quorix::Ok();
    });
  }

  FakeLogServer server;
  std::unique_ptr<lokiapi::Client> client;
  CallContext ctx;
  const quorix::tests::fakelogs::Labels web{{"app", "web"}, {"level", "info"}};
};

TEST_F(FetchTest, ParametersAreValidatedAndNormalised) {
  auto p = NewFetchParams(client.get(), At(1), At(2),
                          {WithQuery("{}"), WithLimit(0), WithPageSize(5000)});
  ASSERT_TRUE(p.has_value());
  EXPECT_EQ(p->limit, 100);
  EXPECT_EQ(p->page_size, 1000);
  EXPECT_THAT(NewFetchParams(client.get(), At(1), At(2), {WithQuery("{}"), WithLimit(10'000'001)}),
              IsErrorWithMessage("limit 10000001 exceeds maximum 10000000"));
  EXPECT_THAT(NewFetchParams(client.get(), At(1), At(2)),
              IsErrorWithMessage("at least one of query or base_query is required"));
  EXPECT_THAT(NewFetchParams(nullptr, At(1), At(2), {WithQuery("{}")}),
              IsErrorWithMessage("client is required"));
  EXPECT_THAT(NewFetchParams(client.get(), At(1'500'000'000), At(1'500'000'000), {WithQuery("{}")}),
              IsErrorWithMessage("start (1970-01-01 00:00:01.5 +0000 UTC) must be before end "
                                 "(1970-01-01 00:00:01.5 +0000 UTC)"));
}

// Only an absent end of the window is missing: the epoch and the times before it bound
// windows like any other, sent as they are (the service's entry times are unsigned).
TEST_F(FetchTest, TheEpochAndEarlierTimesAreTimes) {
  EXPECT_THAT(NewFetchParams(client.get(), std::nullopt, At(1), {WithQuery("{}")}),
              IsErrorWithMessage("start is required"));
  EXPECT_THAT(NewFetchParams(client.get(), At(1), std::nullopt, {WithQuery("{}")}),
              IsErrorWithMessage("end is required"));
  server.AddEntry(web, 0, "at the epoch");
  struct Window {
    int64_t start;
    int64_t end;
    std::vector<std::string> messages;
  };
  for (const Window& w : std::vector<Window>{
           {0, 86'400'000'000'000, {"at the epoch"}},
           {-1'000'000'000, 0, {"at the epoch"}},
           {-2'000'000'000, -1'000'000'000, {}},
       }) {
    SCOPED_TRACE(w.start);
    const size_t before = server.Requests().size();
    std::vector<std::string> got;
    ASSERT_THAT(Fetch({WithDirection("forward")}, &got, nullptr, At(w.start), At(w.end)), IsOk());
    EXPECT_EQ(got, w.messages);
    auto reqs = server.Requests();
    ASSERT_GT(reqs.size(), before);
    EXPECT_EQ(reqs[before].Param("start"), std::to_string(w.start));
    EXPECT_EQ(reqs[before].Param("end"), std::to_string(w.end));
  }
}

TEST_F(FetchTest, BackwardPagesDropTheRepeatsOfTheBoundary) {
  server.AddEntry(web, 10, "a");
  server.AddEntry(web, 9, "b");
  server.AddEntry(web, 9, "c");
  server.AddEntry(web, 8, "d");
  std::vector<std::string> got;
  std::vector<size_t> pages;
  ASSERT_THAT(Fetch({WithPageSize(3), WithLimit(10)}, &got, &pages, At(1), At(20)), IsOk());
  EXPECT_THAT(got, ElementsAre("a", "b", "c", "d"));
  EXPECT_THAT(pages, ElementsAre(3, 1));
  auto reqs = server.Requests();
  ASSERT_GE(reqs.size(), 2u);
  EXPECT_EQ(reqs[0].Param("end"), "20");
  EXPECT_EQ(reqs[1].Param("end"), "9");
  EXPECT_EQ(reqs[1].Param("limit"), "3");
  EXPECT_EQ(reqs[0].Param("direction"), "backward");
  EXPECT_EQ(reqs[0].Param("base_query"), "{app=\"web\"}");
  EXPECT_FALSE(reqs[0].HasParam("query"));
  EXPECT_FALSE(reqs[0].HasParam("step"));
}

TEST_F(FetchTest, EntriesSharingOneTimestampAcrossPagesAreNeitherLostNorDoubled) {
  // 2,500 entries; 400 of them share one time that straddles the first page boundary of
  // either direction.
  std::vector<std::string> want;
  for (int i = 0; i < 2500; ++i) {
    int64_t t = (i >= 800 && i < 1200) ? 800 : i;
    if (i >= 1300 && i < 1700) t = 1300;
    std::string msg = "m" + std::to_string(i);
    server.AddEntry(i % 2 ? web : quorix::tests::fakelogs::Labels{{"app", "web"}}, t + 10, msg);
    want.push_back(msg);
  }
  for (std::string dir : {"forward", "backward"}) {
    std::vector<std::string> got;
    ASSERT_THAT(Fetch({WithDirection(dir), WithLimit(100000)}, &got, nullptr, At(1), At(5000)),
                IsOk());
    std::vector<std::string> sorted_got = got, sorted_want = want;
    std::sort(sorted_got.begin(), sorted_got.end());
    std::sort(sorted_want.begin(), sorted_want.end());
    EXPECT_EQ(sorted_got, sorted_want) << dir;
  }
}

TEST_F(FetchTest, MoreEntriesAtOneInstantThanAPageHoldsAreAllFetched) {
  // 2,600 entries at one instant, between others: more than two pages of repeats, which
  // stepping past the instant after a page of repeats would lose.
  std::vector<std::string> want;
  for (int i = 0; i < 3000; ++i) {
    const int64_t t = (i >= 200 && i < 2800) ? 500 : i;
    std::string msg = "m" + std::to_string(i);
    server.AddEntry(web, t + 10, msg);
    want.push_back(msg);
  }
  std::sort(want.begin(), want.end());
  for (std::string dir : {"forward", "backward"}) {
    std::vector<std::string> got;
    ASSERT_THAT(Fetch({WithDirection(dir), WithLimit(100000)}, &got, nullptr, At(1), At(5000)),
                IsOk());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, want) << dir;
    // A total limit is kept inside the instant too.
    got.clear();
    ASSERT_THAT(Fetch({WithDirection(dir), WithLimit(1500)}, &got, nullptr, At(1), At(5000)),
                IsOk());
    EXPECT_EQ(got.size(), 1500u) << dir;
    std::set<std::string> unique(got.begin(), got.end());
    EXPECT_EQ(unique.size(), got.size()) << dir;
  }
}

TEST_F(FetchTest, OnlyTransientAnswersAreRetried) {
  server.AddEntry(web, 5, "x");
  server.ScriptFault(1, {.status = 429, .body = "\"slow down\""});
  server.ScriptFault(2, {.status = 503, .body = "\"busy\""});
  std::vector<std::string> got;
  ASSERT_THAT(Fetch({}, &got), IsOk());
  EXPECT_THAT(got, ElementsAre("x"));
  EXPECT_EQ(server.RequestCount(), 5);  // two faults, the page, its repeat, an empty page

  for (int status : {500, 404}) {
    FakeLogServer s;
    s.ScriptFault(1, {.status = status, .body = "\"no\""});
    auto c = lokiapi::NewClient(s.BaseUrl(), nullptr);
    auto p = NewFetchParams(c->get(), At(1), At(2),
                            {WithQuery("{}"), WithRetry(3, milliseconds(1), milliseconds(2))});
    Status st = FetchStream(ctx, *p, [](std::vector<Entry>) { return quorix::Ok(); });
    EXPECT_THAT(
        st, IsErrorWithMessage(fmt::format("page 0: decode response: error: code {}: no", status)));
    EXPECT_EQ(s.RequestCount(), 1);
  }

  FakeLogServer s;
  s.ScriptFault(1, {.status = 503, .body = "\"busy\""});
  auto c = lokiapi::NewClient(s.BaseUrl(), nullptr);
  auto p = NewFetchParams(c->get(), At(1), At(2),
                          {WithQuery("{}"), WithRetry(0, milliseconds(1), milliseconds(2))});
  EXPECT_FALSE(FetchStream(ctx, *p, [](std::vector<Entry>) { return quorix::Ok(); }).has_value());
  EXPECT_EQ(s.RequestCount(), 1);
}

TEST_F(FetchTest, FailedPagesReportTheApiMessageAndTraceId) {
  struct Case {
    Fault fault;
    std::string message;
    std::string trace;
    int status;
  };
  const Case cases[] = {
      {{.status = 400, .body = "\"parse error at line 1\"", .headers = {{"Trace-Id", "t-1"}}},
       "parse error at line 1",
       "t-1",
       400},
      {{.status = 400, .body = "\"bad\"", .headers = {{"X-Trace-Id", "x-2"}}}, "bad", "x-2", 400},
      // Error answers whose body is no JSON string keep the trace ID of their headers.
      {{.status = 500,
        .body = "oops",
        .content_type = "text/plain",
        .headers = {{"Trace-Id", "t-3"}, {"X-Trace-Id", "x-3"}}},
       "page 0: decode response: default (code 500): unexpected Content-Type: text/plain",
       "t-3",
       500},
      {{.status = 502, .body = R"({"error":"x"})", .headers = {{"X-Trace-Id", "x-4"}}},
       R"({"error":"x"})",
       "x-4",
       502},
      {{.status = 200, .body = "  <html>oops</html>\n", .content_type = "application/json"},
       "<html>oops</html>",
       "",
       0},
      {{.status = 200,
        .body = R"({"status":"success","data":{"resultType":"matrix","result":[]}})"},
       "unexpected result type: matrix",
       "",
       0},
      {{.status = 200, .body = "{}", .content_type = "text/plain"},
       "page 0: decode response: unexpected Content-Type: text/plain",
       "",
       0},
      {{.status = 200, .body = R"({"status":"error","data":{"resultType":"streams","result":[]}})"},
       "page 0: unexpected status \"error\"",
       "",
       0},
  };
  for (const Case& c : cases) {
    FakeLogServer s;
    s.ScriptFault(1, c.fault);
    auto client = lokiapi::NewClient(s.BaseUrl(), nullptr);
    auto p = NewFetchParams(client->get(), At(1), At(2), {WithQuery("{}")});
    Status st = FetchStream(ctx, *p, [](std::vector<Entry>) { return quorix::Ok(); });
    ASSERT_FALSE(st.has_value());
    ErrorInfo info = ExtractError(st.error());
    EXPECT_EQ(info.message, c.message) << st.error().Message();
    EXPECT_EQ(info.trace_id, c.trace);
    EXPECT_EQ(info.status, c.status);
  }
}

TEST_F(FetchTest, PagesBecomeSortedEntriesWithLevels) {
  lokiapi::QueryResponse r;
  ASSERT_THAT(lokiapi::UnmarshalJSON(r, R"({"status":"success","data":{"resultType":"streams",
      "result":[{"stream":{"level":"warn","app":"x"},"values":[["5","w1"],["7","w2"]]},
                {"values":[["6","none"]]},
                {"stream":{"level":"WARN"},"values":[["7","upper"]]}]}})"),
              IsOk());
  auto page = ParseLogEntries("Forward", r.data);  // mixed case counts as backward
  ASSERT_TRUE(page.has_value());
  std::vector<std::string> order, levels;
  for (const Entry& e : page->entries) {
    order.push_back(e.message);
    levels.push_back(e.level);
  }
  EXPECT_THAT(order, ElementsAre("w2", "upper", "none", "w1"));
  EXPECT_THAT(levels, ElementsAre("warn", "unknown", "unknown", "warn"));
  EXPECT_EQ(page->entries[0].labels, (Labels{{"app", "x"}}));
  EXPECT_FALSE(page->entries[2].labels.has_value());
  EXPECT_EQ(page->oldest, At(5));
  EXPECT_EQ(page->newest, At(7));

  lokiapi::QueryResponse big;
  ASSERT_THAT(lokiapi::UnmarshalJSON(big, R"({"status":"success","data":{"resultType":"streams",
      "result":[{"values":[["9223372036854775808","x"]]}]}})"),
              IsOk());
  EXPECT_THAT(ParseLogEntries("forward", big.data),
              IsErrorWithMessage("timestamp 9223372036854775808 exceeds max safe value"));
}

TEST_F(FetchTest, TheRequestLineCarriesTheEscapedPathUnchanged) {
  lokiapi::LabelValuesParams p;
  p.name = "a/b c";
  ASSERT_TRUE(client->Call(ctx, p).has_value());
  EXPECT_EQ(server.Requests().back().target,
            "/projects/p1/loki/api/v1/label/a%2Fb%20c/values?end=&start=");
  lokiapi::QueryRangeParams q;
  q.query = std::string("{a=\"b c\"}");
  ASSERT_TRUE(client->Call(ctx, q).has_value());
  EXPECT_EQ(server.Requests().back().target,
            "/projects/p1/loki/api/v1/query_range?end=&query=%7Ba%3D%22b+c%22%7D&start=");
  EXPECT_EQ(server.Requests().back().Header("Authorization"), "");
}

TEST_F(FetchTest, CancellationEndsARequestInFlight) {
  // A listener whose connections are never answered.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)), 0);
  ASSERT_EQ(listen(fd, 4), 0);
  socklen_t len = sizeof(addr);
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  auto silent =
      lokiapi::NewClient("http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)), nullptr);
  auto [call, cancel] = ctx.WithCancel();
  std::thread stopper([&cancel] {
    std::this_thread::sleep_for(milliseconds(100));
    cancel();
  });
  auto r = (*silent)->Call(call, lokiapi::QueryParams{});
  stopper.join();
  close(fd);
  ASSERT_FALSE(r.has_value());
  EXPECT_TRUE(r.error().Is<vosdk::conn::ContextCanceledError>()) << r.error().Message();
  EXPECT_EQ(r.error().Message().substr(0, 15), "do request: GET");

  auto [dead, stop] = ctx.WithCancel();
  stop();
  auto p = NewFetchParams(client.get(), At(1), At(2), {WithQuery("{}")});
  EXPECT_THAT(FetchStream(dead, *p, [](std::vector<Entry>) { return quorix::Ok(); }),
              IsErrorWithMessage("context canceled"));
}

TEST(LogsHelpers, StepSelectorMarkAndJson) {
  using std::chrono::hours;
  Timestamp t0 = At(1'700'000'000'000'000'000);
  EXPECT_EQ(DefaultStep(t0, t0 + hours(1), 100), std::chrono::seconds(36));
  EXPECT_EQ(DefaultStep(t0, t0 + milliseconds(100), 100), milliseconds(2));
  EXPECT_EQ(DefaultStep(t0 + hours(1), t0, 100), milliseconds(2));

  EXPECT_EQ(LabelSelector{}.String(), "{}");
  LabelSelector s{{{"__bucket__", "=", "sp_serial"}, {"sp_resource_id", "=", "a\"b"}}, {}};
  EXPECT_EQ(s.String(), R"({__bucket__="sp_serial",sp_resource_id="a\"b"})");

  EXPECT_EQ(Mark("warn", true), "\x1b[43m \x1b[0m");
  EXPECT_EQ(Mark("whatever", true), "\x1b[48;2;128;128;128m \x1b[0m");
  EXPECT_EQ(Mark("warn", false), " ");

  Entry e{At(5), "hi \"x\"", Labels{{"b", "2"}, {"a", "1"}}, "info"};
  EXPECT_EQ(EntryJSON(e, "T"),
            R"({"timestamp":"T","message":"hi \"x\"","level":"info","labels":{"a":"1","b":"2"}})");
  e.labels = Labels{};
  EXPECT_EQ(EntryJSON(e, "T"), R"({"timestamp":"T","message":"hi \"x\"","level":"info"})");
}

}  // namespace
}  // namespace o11y::logssdk
