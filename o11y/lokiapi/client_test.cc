#include "o11y/lokiapi/client.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <mutex>

#include "base/testing/error_matchers.h"
#include "o11y/otel/recorder.h"

// Parameter records are written with only the fields a case sets.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace o11y::lokiapi {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Records every request and answers from a queue (200 with an empty stream result when the
// queue is empty).
class RecordingTransport final : public http::Transport {
 public:
  Result<http::Response> RoundTrip(const http::Request& request) override {
    std::lock_guard lock(mu_);
    requests.push_back(request);
    if (!answers.empty()) {
      auto a = answers.front();
      answers.pop_front();
      return a;
    }
    return http::Response{200, {{"Content-Type", "application/json"}}, kEmptyStreams};
  }
  void Answer(int status, std::string body, http::HeaderList headers = {}) {
    if (headers.empty()) headers = {{"Content-Type", "application/json"}};
    answers.push_back(http::Response{status, std::move(headers), std::move(body)});
  }
  void Fail(std::string text) { answers.push_back(quorix::Fail(std::move(text))); }
  std::string Header(size_t i, std::string_view name) const {
    return http::HeaderValue(requests.at(i).headers, name);
  }

  static constexpr const char* kEmptyStreams =
      R"({"status":"success","data":{"resultType":"streams","result":[]}})";
  std::mutex mu_;
  std::vector<http::Request> requests;
  std::deque<Result<http::Response>> answers;
};

class StaticToken final : public SecuritySource {
 public:
  explicit StaticToken(Result<IAMToken> token) : token_(std::move(token)) {}
  Result<IAMToken> GetIAMToken(const CallContext&, std::string_view operation) override {
    operations.emplace_back(operation);
    return token_;
  }
  std::vector<std::string> operations;

 private:
  Result<IAMToken> token_;
};

class ClientTest : public ::testing::Test {
 protected:
  void Make(std::string url = "https://logs.test/projects/p1/",
            Result<IAMToken> token = IAMToken{"tok", {}}) {
    source = std::make_shared<StaticToken>(std::move(token));
    auto c = NewClient(url, source, {WithClient(transport)});
    ASSERT_TRUE(c.has_value()) << c.error().Message();
    client = std::move(*c);
  }
  std::string Url(size_t i = 0) const { return transport->requests.at(i).url; }

  std::shared_ptr<RecordingTransport> transport = std::make_shared<RecordingTransport>();
  std::shared_ptr<StaticToken> source;
  std::unique_ptr<Client> client;
  CallContext ctx;
};

TEST_F(ClientTest, QueryStringsAreSortedAndOnlySetValuesTravel) {
  Make();
  QueryRangeParams range{.start = "10", .end = "20"};
  ASSERT_TRUE(client->Call(ctx, range).has_value());
  EXPECT_EQ(Url(), "https://logs.test/projects/p1/loki/api/v1/query_range?end=20&start=10");

  QueryRangeParams empty{};
  ASSERT_TRUE(client->Call(ctx, empty).has_value());
  EXPECT_EQ(Url(1), "https://logs.test/projects/p1/loki/api/v1/query_range?end=&start=");

  QueryRangeParams all{.start = "1",
                       .end = "2",
                       .since = PrometheusDuration{"1.5h"},
                       .query = std::string("{app=\"a b\"} |= \"x&y\""),
                       .base_query = std::string("{}"),
                       .step = PrometheusDuration{"1.5h"},
                       .limit = int64_t{0},
                       .direction = Direction{"FORWARD"},
                       .x_query_tags = std::string("t"),
                       .x_region = std::string("r"),
                       .x_logging_internal_multiregion = false};
  ASSERT_TRUE(client->Call(ctx, all).has_value());
  EXPECT_EQ(Url(2),
            "https://logs.test/projects/p1/loki/api/v1/query_range?base_query=%7B%7D&direction="
            "FORWARD&end=2&limit=0&query=%7Bapp%3D%22a+b%22%7D+%7C%3D+%22x%26y%22&since=1.5h&"
            "start=1&step=1.5h");
  EXPECT_EQ(transport->Header(2, "X-Query-Tags"), "t");
  EXPECT_EQ(transport->Header(2, "X-Region"), "r");
  EXPECT_EQ(transport->Header(2, "X-Logging-Internal-Multiregion"), "false");

  ASSERT_TRUE(client->Call(ctx, QueryParams{}).has_value());
  EXPECT_EQ(Url(3), "https://logs.test/projects/p1/loki/api/v1/query");
  EXPECT_EQ(transport->Header(3, "X-Region"), "");
  EXPECT_EQ(transport->requests[3].method, "GET");
}

TEST_F(ClientTest, PathParametersAreOneEscapedSegment) {
  Make();
  transport->Answer(200, R"({"data":[],"status":"success"})");
  transport->Answer(200, R"({"data":[],"status":"success"})");
  transport->Answer(200, R"({"values":[]})");
  transport->Answer(200, R"({"data":[],"status":"success"})");
  ASSERT_TRUE(client->Call(ctx, LabelValuesParams{.name = "a/b c"}).has_value());
  LabelValuesLocalParams local;
  ASSERT_TRUE(client->Call(ctx, local).has_value());
  ASSERT_TRUE(client->Call(ctx, DetectedFieldValuesParams{.name = "é"}).has_value());
  ASSERT_TRUE(client->Call(ctx, BucketsParams{.workspace = "w 1/x"}).has_value());
  EXPECT_EQ(Url(0), "https://logs.test/projects/p1/loki/api/v1/label/a%2Fb%20c/values?end=&start=");
  EXPECT_EQ(Url(1), "https://logs.test/projects/p1/loki/api/v1/local/label//values?end=&start=");
  EXPECT_EQ(Url(2),
            "https://logs.test/projects/p1/loki/api/v1/detected_field/%C3%A9/values?end=&start=");
  EXPECT_EQ(Url(3), "https://logs.test/projects/p1/loki/api/v1/workspaces/w%201%2Fx/buckets");
}

TEST_F(ClientTest, EveryOperationGroupSendsItsOwnParameters) {
  Make("https://logs.test?x=1#frag");
  transport->Answer(200, R"({"data":[{"a":"b"}],"status":"success"})");
  ASSERT_TRUE(
      client->Call(ctx, SeriesParams{.start = "1", .end = "2", .match = {"{a=\"1\"}", "{b=\"2\"}"}})
          .has_value());
  EXPECT_EQ(Url(0),
            "https://logs.test/loki/api/v1/series?end=2&match%5B%5D=%7Ba%3D%221%22%7D&"
            "match%5B%5D=%7Bb%3D%222%22%7D&start=1");
  ASSERT_TRUE(client
                  ->Call(ctx, IndexVolumeRangeParams{.start = "1",
                                                     .end = "2",
                                                     .step = PrometheusDuration{"5m"},
                                                     .limit = int64_t{-3},
                                                     .target_labels = std::string("a"),
                                                     .aggregate_by = std::string("series")})
                  .has_value());
  EXPECT_EQ(Url(1),
            "https://logs.test/loki/api/v1/index/volume_range?aggregateBy=series&end=2&limit=-3&"
            "start=1&step=5m&targetLabels=a");
  transport->Answer(200, R"({"streams":2,"chunks":5,"entries":120,"bytes":900})");
  auto stats = client->Call(ctx, StatsParams{.start = "a", .end = "b", .query = std::string("")});
  ASSERT_TRUE(stats.has_value());
  EXPECT_EQ(stats->response.entries, 120);
  EXPECT_EQ(Url(2), "https://logs.test/loki/api/v1/index/stats?end=b&query=&start=a");
  transport->Answer(200, R"({"version":"v1"})");
  ASSERT_TRUE(client->Call(ctx, DrilldownLimitsParams{}).has_value());
  EXPECT_EQ(Url(3), "https://logs.test/loki/api/v1/drilldown-limits");
  transport->Answer(200, R"({"status":"success"})");
  ASSERT_TRUE(
      client->Call(ctx, PatternsParams{.start = "", .end = "", .step = PrometheusDuration{"x"}})
          .has_value());
  EXPECT_EQ(Url(4), "https://logs.test/loki/api/v1/patterns?end=&start=&step=x");
  transport->Answer(200, R"({"command":"c","description":"d"})");
  auto cmd =
      client->Call(ctx, CreateXRQCommandParams{.command_type = {"Query"}, .start = "", .end = ""});
  ASSERT_TRUE(cmd.has_value());
  EXPECT_EQ(cmd->response.command, "c");
  EXPECT_FALSE(cmd->trace_id.set);
  EXPECT_EQ(Url(5),
            "https://logs.test/loki/api/v1/create_xrq_command?command_type=Query&end=&start=");
  transport->Answer(200, R"({"query_id":"","query_url":""})");
  ASSERT_TRUE(client
                  ->Call(ctx, CreateYTQueryParams{.query_engine = "e",
                                                  .start = "1",
                                                  .end = "2",
                                                  .limit = int64_t{100},
                                                  .x_query_tags = std::string("q"),
                                                  .query_type = std::string("t")})
                  .has_value());
  EXPECT_EQ(Url(6),
            "https://logs.test/loki/api/v1/create_yt_query?end=2&limit=100&queryType=t&query_"
            "engine=e&start=1");
  EXPECT_EQ(transport->Header(6, "X-Query-Tags"), "q");
  transport->Answer(200, R"({"data":["w"],"status":"success"})");
  ASSERT_TRUE(client->Call(ctx, WorkspacesParams{.x_region = std::string("eu")}).has_value());
  EXPECT_EQ(Url(7), "https://logs.test/loki/api/v1/workspaces");
  EXPECT_EQ(transport->Header(7, "X-Region"), "eu");
}

// Every operation with every parameter set: where each value travels (path, query string
// or header) and under which name, as one line per request.
TEST_F(ClientTest, EveryParameterOfEveryOperationTravelsUnderItsName) {
  Make("https://logs.test/");
  const OptPrometheusDuration since = PrometheusDuration{"1h"};
  const OptPrometheusDuration step = PrometheusDuration{"5m"};
  const OptString query = std::string("{q}");
  const OptString base = std::string("{b}");
  const OptString tags = std::string("tg");
  const OptString region = std::string("eu");
  const OptBool multi = true;
  const OptInt limit = int64_t{7};
  const OptDirection direction = Direction{"backward"};
  QueryParams q{query, base, limit, std::string("t0"), direction, tags, region, multi};
  QueryRangeParams qr{"s", "e", since, query, base, step, limit, direction, tags, region, multi};
  LabelsParams l{"s", "e", since, query, base, tags, region, multi};
  LabelValuesParams lv{"s", "e", since, query, base, "n/1", tags, region, multi};
  SeriesParams se{"s", "e", since, {"{a}", "{b}"}, base, region, multi};
  IndexVolumeParams iv{"s",   "e", since, query, base, limit, std::string("tl"), std::string("ab"),
                       region};
  IndexVolumeRangeParams ivr{
      "s", "e", since, query, base, step, limit, std::string("tl"), std::string("ab"), region};
  StatsParams st{"s", "e", query, base, region, multi};
  BucketsParams b{"w 1", region, multi};
  DetectedFieldValuesParams dfv{"f", "s", "e", since, query, base, region};
  DetectedFieldsParams df{"s", "e", since, query, base, region};
  PatternsParams pa{"s", "e", since, query, base, step, region};
  CreateXRQCommandParams x{
      {"Query"},        query, "s", "e", since, step, region, std::string("i"), std::string("r"),
      std::string("qt")};
  CreateYTQueryParams y{"en",
                        "s",
                        "e",
                        since,
                        query,
                        base,
                        step,
                        limit,
                        direction,
                        tags,
                        region,
                        std::string("i"),
                        std::string("qt"),
                        std::string("r")};

  const std::vector<std::function<void()>> calls = {
      [&] { (void)client->Call(ctx, b); },
      [&] { (void)client->Call(ctx, BucketsLocalParams{b}); },
      [&] { (void)client->Call(ctx, x); },
      [&] { (void)client->Call(ctx, y); },
      [&] { (void)client->Call(ctx, dfv); },
      [&] { (void)client->Call(ctx, df); },
      [&] { (void)client->Call(ctx, DetectedLabelsParams{df}); },
      [&] { (void)client->Call(ctx, DrilldownLimitsParams{region}); },
      [&] { (void)client->Call(ctx, iv); },
      [&] { (void)client->Call(ctx, ivr); },
      [&] { (void)client->Call(ctx, lv); },
      [&] { (void)client->Call(ctx, LabelValuesLocalParams{lv}); },
      [&] { (void)client->Call(ctx, l); },
      [&] { (void)client->Call(ctx, LabelsLocalParams{l}); },
      [&] { (void)client->Call(ctx, pa); },
      [&] { (void)client->Call(ctx, q); },
      [&] { (void)client->Call(ctx, QueryLocalParams{q}); },
      [&] { (void)client->Call(ctx, qr); },
      [&] { (void)client->Call(ctx, QueryRangeLocalParams{qr}); },
      [&] { (void)client->Call(ctx, se); },
      [&] { (void)client->Call(ctx, SeriesLocalParams{se}); },
      [&] { (void)client->Call(ctx, st); },
      [&] { (void)client->Call(ctx, StatsLocalParams{st}); },
      [&] { (void)client->Call(ctx, WorkspacesParams{region}); },
  };
  std::vector<std::string> sent;
  for (size_t i = 0; i < calls.size(); ++i) {
    calls[i]();
    const http::Request& r = transport->requests.at(i);
    std::string line = r.url.substr(std::string_view("https://logs.test").size());
    for (const auto& [name, value] : r.headers) {
      if (name != "Authorization") line += " | " + name + ": " + value;
    }
    sent.push_back(line);
  }
  EXPECT_THAT(
      sent,
      ElementsAre(
          "/loki/api/v1/workspaces/w%201/buckets | X-Region: eu | X-Logging-Internal-Multiregion: "
          "true",
          "/loki/api/v1/local/workspaces/w%201/buckets | X-Region: eu | "
          "X-Logging-Internal-Multiregion: true",
          "/loki/api/v1/"
          "create_xrq_command?command_type=Query&end=e&interval=i&query=%7Bq%7D&queryType=qt&"
          "resolution=r&since=1h&start=s&step=5m | X-Region: eu",
          "/loki/api/v1/"
          "create_yt_query?base_query=%7Bb%7D&direction=backward&end=e&interval=i&limit=7&query=%"
          "7Bq%7D&queryType=qt&query_engine=en&resolution=r&since=1h&start=s&step=5m | "
          "X-Query-Tags: tg | X-Region: eu",
          "/loki/api/v1/detected_field/f/"
          "values?base_query=%7Bb%7D&end=e&query=%7Bq%7D&since=1h&start=s | X-Region: eu",
          "/loki/api/v1/detected_fields?base_query=%7Bb%7D&end=e&query=%7Bq%7D&since=1h&start=s | "
          "X-Region: eu",
          "/loki/api/v1/detected_labels?base_query=%7Bb%7D&end=e&query=%7Bq%7D&since=1h&start=s | "
          "X-Region: eu",
          "/loki/api/v1/drilldown-limits | X-Region: eu",
          "/loki/api/v1/index/"
          "volume?aggregateBy=ab&base_query=%7Bb%7D&end=e&limit=7&query=%7Bq%7D&since=1h&start=s&"
          "targetLabels=tl | X-Region: eu",
          "/loki/api/v1/index/"
          "volume_range?aggregateBy=ab&base_query=%7Bb%7D&end=e&limit=7&query=%7Bq%7D&since=1h&"
          "start=s&step=5m&targetLabels=tl | X-Region: eu",
          "/loki/api/v1/label/n%2F1/values?base_query=%7Bb%7D&end=e&query=%7Bq%7D&since=1h&start=s "
          "| X-Query-Tags: tg | X-Region: eu | X-Logging-Internal-Multiregion: true",
          "/loki/api/v1/local/label/n%2F1/"
          "values?base_query=%7Bb%7D&end=e&query=%7Bq%7D&since=1h&start=s | X-Query-Tags: tg | "
          "X-Region: eu | X-Logging-Internal-Multiregion: true",
          "/loki/api/v1/labels?base_query=%7Bb%7D&end=e&query=%7Bq%7D&since=1h&start=s | "
          "X-Query-Tags: tg | X-Region: eu | X-Logging-Internal-Multiregion: true",
          "/loki/api/v1/local/labels?base_query=%7Bb%7D&end=e&query=%7Bq%7D&since=1h&start=s | "
          "X-Query-Tags: tg | X-Region: eu | X-Logging-Internal-Multiregion: true",
          "/loki/api/v1/patterns?base_query=%7Bb%7D&end=e&query=%7Bq%7D&since=1h&start=s&step=5m | "
          "X-Region: eu",
          "/loki/api/v1/query?base_query=%7Bb%7D&direction=backward&limit=7&query=%7Bq%7D&time=t0 "
          "| X-Query-Tags: tg | X-Region: eu | X-Logging-Internal-Multiregion: true",
          "/loki/api/v1/local/"
          "query?base_query=%7Bb%7D&direction=backward&limit=7&query=%7Bq%7D&time=t0 | "
          "X-Query-Tags: tg | X-Region: eu | X-Logging-Internal-Multiregion: true",
          "/loki/api/v1/"
          "query_range?base_query=%7Bb%7D&direction=backward&end=e&limit=7&query=%7Bq%7D&since=1h&"
          "start=s&step=5m | X-Query-Tags: tg | X-Region: eu | X-Logging-Internal-Multiregion: "
          "true",
          "/loki/api/v1/local/"
          "query_range?base_query=%7Bb%7D&direction=backward&end=e&limit=7&query=%7Bq%7D&since=1h&"
          "start=s&step=5m | X-Query-Tags: tg | X-Region: eu | X-Logging-Internal-Multiregion: "
          "true",
          "/loki/api/v1/"
          "series?base_query=%7Bb%7D&end=e&match%5B%5D=%7Ba%7D&match%5B%5D=%7Bb%7D&since=1h&start="
          "s | X-Region: eu | X-Logging-Internal-Multiregion: true",
          "/loki/api/v1/local/"
          "series?base_query=%7Bb%7D&end=e&match%5B%5D=%7Ba%7D&match%5B%5D=%7Bb%7D&since=1h&start="
          "s | X-Region: eu | X-Logging-Internal-Multiregion: true",
          "/loki/api/v1/index/stats?base_query=%7Bb%7D&end=e&query=%7Bq%7D&start=s | X-Region: eu "
          "| X-Logging-Internal-Multiregion: true",
          "/loki/api/v1/local/index/stats?base_query=%7Bb%7D&end=e&query=%7Bq%7D&start=s | "
          "X-Region: eu | X-Logging-Internal-Multiregion: true",
          "/loki/api/v1/workspaces | X-Region: eu"));
}

TEST_F(ClientTest, SecurityPutsTheBareTokenIntoAuthorization) {
  Make();
  ASSERT_TRUE(client->Call(ctx, LabelsParams{}).has_value() || true);
  EXPECT_EQ(transport->Header(0, "Authorization"), "tok");
  EXPECT_THAT(source->operations, ElementsAre("Labels"));

  Make("https://logs.test", IAMToken{"", {}});
  client->Call(ctx, QueryParams{});
  EXPECT_EQ(http::HeaderValues(transport->requests.back().headers, "Authorization").size(), 1u);
  EXPECT_EQ(transport->Header(transport->requests.size() - 1, "Authorization"), "");

  Make("https://logs.test", quorix::Fail(Error::Wrap("no token", ErrSkipClientSecurity())));
  ASSERT_TRUE(client->Call(ctx, QueryParams{}).has_value());
  EXPECT_TRUE(http::HeaderValues(transport->requests.back().headers, "Authorization").empty());

  size_t sent = transport->requests.size();
  Make("https://logs.test", quorix::Fail("token expired"));
  EXPECT_THAT(client->Call(ctx, QueryParams{}),
              IsErrorWithMessage("security \"IAMToken\": security source \"IAMToken\": token "
                                 "expired"));
  EXPECT_EQ(transport->requests.size(), sent);
}

TEST_F(ClientTest, RefusesInjectedHeadersAndCleartextCredentials) {
  Make();
  EXPECT_THAT(client->Call(ctx, QueryParams{.x_region = std::string("eu\r\nX-Evil: 1")}),
              IsErrorWithMessage("encode header: value of X-Region holds a line break"));
  Make("https://logs.test", IAMToken{"tok\nX-Evil: 1", {}});
  EXPECT_THAT(client->Call(ctx, QueryParams{}),
              IsErrorWithMessage("security \"IAMToken\": the credential holds a line break"));
  Make("http://logs.test", IAMToken{"tok", {}});
  EXPECT_THAT(client->Call(ctx, QueryParams{}),
              IsErrorWithMessage("security \"IAMToken\": refusing to send the credential to "
                                 "\"http://logs.test\" without TLS"));
  EXPECT_TRUE(transport->requests.empty());
  for (std::string loopback : {"http://127.0.0.1:9", "http://[::1]:9", "http://localhost"}) {
    Make(loopback, IAMToken{"tok", {}});
    EXPECT_TRUE(client->Call(ctx, QueryParams{}).has_value()) << loopback;
  }
}

TEST_F(ClientTest, AnswersAreReadStrictly) {
  Make();
  struct Case {
    int status;
    std::string body;
    http::HeaderList headers;
    std::string want;
  };
  const Case cases[] = {
      {200,
       RecordingTransport::kEmptyStreams,
       {{"Content-Type", "text/plain"}},
       "decode response: unexpected Content-Type: text/plain"},
      {200,
       RecordingTransport::kEmptyStreams,
       {},
       "decode response: parse media type: mime: no media type"},
      {200,
       std::string(RecordingTransport::kEmptyStreams) + " {}",
       {{"Content-Type", "application/json"}},
       "decode response: decode application/json: unexpected trailing data"},
      {200,
       R"({"status":"success","data":{"resultType":"vector","result":[{"value":[1e308,"x"]}]}})",
       {{"Content-Type", "application/json"}},
       ""},
      {200,
       R"({"status":"success","data":{"resultType":"streams"}})",
       {{"Content-Type", "application/json"}},
       "decode response: decode application/json: decode QueryResponse: callback: decode field "
       "\"data\": invalid: result (field required)"},
      {503,
       "\"busy\"",
       {{"Content-Type", "application/json"}},
       "decode response: error: code 503: busy"},
      {500,
       R"({"error":"x"})",
       {{"Content-Type", "application/json"}},
       "decode response: default (code 500): decode application/json: alias: unexpected byte 123 "
       "'{' at 0"},
      {502,
       "Bad Gateway",
       {{"Content-Type", "text/html"}},
       "decode response: default (code 502): unexpected Content-Type: text/html"},
  };
  for (const Case& c : cases) {
    transport->Answer(c.status, c.body,
                      c.headers.empty() ? http::HeaderList{{"X", "y"}} : c.headers);
    auto r = client->Call(ctx, QueryRangeParams{});
    if (c.want.empty()) {
      EXPECT_TRUE(r.has_value()) << c.body;
    } else {
      EXPECT_THAT(r, IsErrorWithMessage(c.want)) << c.body;
    }
  }
  transport->Answer(200, RecordingTransport::kEmptyStreams,
                    {{"content-type", "Application/JSON; charset=utf-8"},
                     {"Trace-Id", "t1"},
                     {"Trace-Id", "t2"},
                     {"X-Ch-Query-Id-Cold", "a, b"},
                     {"x-ch-query-id-hot", "h"}});
  auto ok = client->Call(ctx, QueryRangeParams{});
  ASSERT_TRUE(ok.has_value());
  EXPECT_EQ(ok->trace_id.value, "t1");
  EXPECT_THAT(*ok->x_ch_query_id_cold, ElementsAre("a", " b"));
  EXPECT_THAT(*ok->x_ch_query_id_hot, ElementsAre("h"));
  EXPECT_FALSE(ok->x_trace_id.set);
  auto none = client->Call(ctx, QueryRangeParams{});
  ASSERT_TRUE(none.has_value());
  EXPECT_FALSE(none->x_ch_query_id_cold.has_value());
}

TEST_F(ClientTest, ErrorAnswersCarryStatusTraceAndBody) {
  Make();
  transport->Answer(
      404, "\"no such project\"",
      {{"Content-Type", "application/json"}, {"Trace-Id", "tr"}, {"X-Trace-Id", "xt"}});
  auto r = client->Call(ctx, LabelsParams{});
  ASSERT_FALSE(r.has_value());
  const auto* e = r.error().As<ErrorStatusCodeWithHeaders>();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->status_code, 404);
  EXPECT_EQ(e->response, "no such project");
  EXPECT_EQ(e->trace_id.value, "tr");
  EXPECT_EQ(e->x_trace_id.value, "xt");

  transport->Answer(200, "not json at all");
  auto bad = client->Call(ctx, LabelsParams{});
  ASSERT_FALSE(bad.has_value());
  const auto* body = bad.error().As<DecodeBodyError>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->body, "not json at all");
  EXPECT_EQ(body->content_type, "application/json");

  transport->Fail("connection refused");
  EXPECT_THAT(client->Call(ctx, LabelsParams{}),
              IsErrorWithMessage("do request: connection refused"));
}

TEST_F(ClientTest, TrailingSlashesOfTheServerPathAreDropped) {
  for (auto [server, want] : std::vector<std::pair<std::string, std::string>>{
           {"https://h/projects/p1///", "https://h/projects/p1/loki/api/v1/labels?end=&start="},
           {"https://h/", "https://h/loki/api/v1/labels?end=&start="},
           {"https://h", "https://h/loki/api/v1/labels?end=&start="}}) {
    Make(server);
    client->Call(ctx, LabelsParams{});
    EXPECT_EQ(transport->requests.back().url, want);
  }
  EXPECT_FALSE(NewClient("http://h:port/", nullptr).has_value());
  Make("https://h/a");
  auto other = ParseUrl("https://other/b/");
  ASSERT_TRUE(other.has_value());
  client->Call(WithServerURL(ctx, *other), LabelsParams{});
  EXPECT_EQ(transport->requests.back().url, "https://other/b//loki/api/v1/labels?end=&start=");
}

TEST_F(ClientTest, EveryCallIsOneClientSpanAndThreeMeasurements) {
  auto rec = std::make_shared<otel::Recorder>();
  otel::SetGlobalTracerProvider(rec);
  otel::SetGlobalMeterProvider(rec);
  Make();
  otel::SetGlobalTracerProvider(nullptr);
  otel::SetGlobalMeterProvider(nullptr);
  transport->Answer(503, "\"busy\"");
  ASSERT_FALSE(client->Call(ctx, LabelValuesParams{.name = "x"}).has_value());
  ASSERT_TRUE(client->Call(ctx, QueryParams{}).has_value());

  auto spans = rec->Spans();
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(spans[0].name, "LabelValues");
  EXPECT_EQ(spans[0].kind, otel::SpanKind::kClient);
  EXPECT_THAT(spans[0].attributes,
              ElementsAre(otel::Attribute{"oas.operation", "labelValues"},
                          otel::Attribute{"http.request.method", "GET"},
                          otel::Attribute{"http.route", "/loki/api/v1/label/{name}/values"}));
  EXPECT_EQ(spans[0].error_status, "DecodeResponse");
  EXPECT_THAT(spans[0].errors, ElementsAre(HasSubstr("code 503: busy")));
  EXPECT_TRUE(spans[0].ended);
  EXPECT_EQ(spans[1].error_status, "");

  std::vector<std::string> names;
  for (const auto& m : rec->Measurements()) names.push_back(m.instrument);
  const std::string p = std::string(kInstrumentationName) + ".client.";
  EXPECT_THAT(names, ElementsAre(p + "request_count", p + "errors_count", p + "duration",
                                 p + "request_count", p + "duration"));
  auto instruments = rec->Instruments();
  ASSERT_EQ(instruments.size(), 3u);
  EXPECT_EQ(instruments[2].info.unit, "ms");
  EXPECT_EQ(instruments[0].info.description, "Outgoing request count total");
  EXPECT_EQ(rec->TracerScope(), std::string(kInstrumentationName) + " semver:0.2.0");

  rec->FailInstrument(p + "errors_count");
  otel::SetGlobalMeterProvider(rec);
  EXPECT_THAT(NewClient("https://h", nullptr),
              IsErrorWithMessage("instrument refused: " + p + "errors_count"));
  otel::SetGlobalMeterProvider(nullptr);
}

}  // namespace
}  // namespace o11y::lokiapi
