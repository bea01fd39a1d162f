#include "o11y/lokiapi/schemas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "base/testing/error_matchers.h"

namespace o11y::lokiapi {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;

template <typename T>
std::string DecodeError(std::string_view json) {
  T value;
  Status s = UnmarshalJSON(value, json);
  return s ? "ok" : s.error().Message();
}

TEST(QueryResponseCodec, FailureChainsNameEveryLayer) {
  struct Case {
    std::string json;
    std::string want;
  };
  const Case cases[] = {
      {R"({"status":"success","data":{"resultType":"table","result":[]}})",
       "decode QueryResponse: callback: decode field \"data\": capture: callback: unknown type "
       "table"},
      {R"({"status":"success","data":{"result":[]}})",
       "decode QueryResponse: callback: decode field \"data\": unable to detect sum type variant"},
      {R"({"status":"success","data":{"resultType":5}})",
       "decode QueryResponse: callback: decode field \"data\": capture: callback: unexpected byte "
       "53 '5' at 41"},
      {R"({"status":"success","data":[]})",
       "decode QueryResponse: callback: decode field \"data\": unexpected json type \"array\""},
      {R"({"status":"success","data":null})",
       "decode QueryResponse: callback: decode field \"data\": unexpected json type \"null\""},
      {R"({"status":"success","data":{"resultType":"streams","result":[{"stream":{}}]}})",
       "decode QueryResponse: callback: decode field \"data\": decode StreamsResult: callback: "
       "decode field \"result\": alias: callback: invalid: values (field required)"},
      {R"({"status":"success","data":{"resultType":"streams","result":[{"values":[["1","a","b"]]}]}})",
       "decode QueryResponse: callback: decode field \"data\": decode StreamsResult: callback: "
       "decode field \"result\": alias: callback: decode Stream: callback: decode field "
       "\"values\": callback: callback: expected 2 elements, got 3"},
      {R"({"data":{"resultType":"vector","result":[]}})", "invalid: status (field required)"},
      {R"({})", "invalid: status (field required), data (field required)"},
      {R"({"status":"x","data":{"resultType":"streams","result":[],"stats":null}})",
       "decode QueryResponse: callback: decode field \"data\": decode StreamsResult: callback: "
       "decode field \"stats\": decode Stats: \"{\" expected: unexpected byte 110 'n' at 65"},
      {R"({"status":"x","data":{"resultType":"vector","result":[{"metric":{"a":1},"value":[1,"2"]}]}})",
       "decode QueryResponse: callback: decode field \"data\": decode VectorResult: callback: "
       "decode field \"result\": alias: callback: decode Sample: callback: decode field "
       "\"metric\": decode LabelSet: callback: decode field \"a\": unexpected byte 49 '1' at 69"},
      {R"({"status":"x","data":{"resultType":"matrix","result":[],"stats":{"summary":{"bytesProcessedPerSecond":1.5}}}})",
       "decode QueryResponse: callback: decode field \"data\": decode MatrixResult: callback: "
       "decode field \"stats\": decode Stats: callback: decode field \"summary\": decode "
       "StatsSummary: callback: decode field \"bytesProcessedPerSecond\": unexpected floating "
       "point character"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DecodeError<QueryResponse>(c.json), c.want) << c.json;
  }
}

TEST(QueryResponseCodec, ReadsTheVariantWhereverTheTagStands) {
  QueryResponse a, b;
  ASSERT_THAT(UnmarshalJSON(a, R"({"status":"success","data":{"resultType":"streams",
      "result":[{"stream":{"app":"x","app":"y"},"values":[["18446744073709551615","line"]]}],
      "stats":{"summary":{"execTime":2,"other":[1]}},"resultType":"table"},"warnings":[]})"),
              IsOk());
  ASSERT_THAT(UnmarshalJSON(b, R"({"data":{"stats":{"summary":{"execTime":2,"other":[1]}},
      "result":[{"stream":{"app":"x","app":"y"},"values":[["18446744073709551615","line"]]}],
      "resultType":"streams"},"warnings":[],"status":"success"})"),
              IsOk());
  EXPECT_EQ(MarshalJSON(a), MarshalJSON(b));
  EXPECT_EQ(MarshalJSON(a),
            R"({"status":"success","data":{"resultType":"streams","result":[{"stream":{"app":"y"},)"
            R"("values":[["18446744073709551615","line"]]}],"stats":{"summary":{"execTime":2}}},)"
            R"("warnings":[]})");
  ASSERT_TRUE(a.data.IsStreamsResult());
  EXPECT_EQ((*a.data.streams_result.result)[0].values->at(0).t, 18446744073709551615ULL);
  EXPECT_THAT(a.Validate(), IsOk());
}

TEST(QueryResponseCodec, LogEntryTimesAreStringsOfDigits) {
  EXPECT_NE(DecodeError<LogEntry>(R"(["18446744073709551616","x"])"), "ok");
  EXPECT_NE(DecodeError<LogEntry>(R"([1,"x"])"), "ok");
  EXPECT_NE(DecodeError<LogEntry>(R"(["","x"])"), "ok");
  EXPECT_EQ(DecodeError<LogEntry>(R"([])"), "expected 2 elements, got 0");
  EXPECT_EQ(DecodeError<LogEntry>(R"(["1"])"), "expected 2 elements, got 1");
  EXPECT_EQ(DecodeError<FPoint>(R"(["1","x"])"), "callback: unexpected byte 34 '\"' at 1");
  FPoint p;
  ASSERT_THAT(UnmarshalJSON(p, R"([1.25,"3.5"])"), IsOk());
  EXPECT_EQ(p.t, 1.25);
  EXPECT_EQ(p.v, "3.5");
}

TEST(QueryResponseValidation, NestsFailuresAlongThePath) {
  QueryResponse r;
  VectorResult v;
  Sample s;
  s.value.t = std::numeric_limits<double>::infinity();
  v.result = std::vector<Sample>{s};
  r.data.SetVectorResult(v);
  EXPECT_THAT(r.Validate(),
              IsErrorWithMessage("invalid: data (invalid: result (invalid: [0] (invalid: value "
                                 "(invalid: T (float: value +Inf is infinite)))))"));
  QueryResponseData empty;
  EXPECT_EQ(MarshalJSON(empty), "{}");
  EXPECT_THAT(empty.Validate(), IsErrorWithMessage("invalid type \"\""));
  StreamsResult absent;
  EXPECT_THAT(absent.Validate(), IsErrorWithMessage("invalid: result (nil is invalid value)"));
  Series series;
  EXPECT_THAT(series.Validate(), IsOk());
  EXPECT_EQ(MarshalJSON(series), "{}");
  StatsSummary nan;
  nan.queue_time.SetTo(std::nan(""));
  EXPECT_THAT(nan.Validate(),
              IsErrorWithMessage("invalid: queueTime (float: value NaN is not a number)"));
}

TEST(SchemaCodec, RequiredKeysAndDuplicatesFollowDeclarationOrder) {
  EXPECT_EQ(DecodeError<CreateXRQCommandOK>("{}"),
            "invalid: command (field required), description (field required)");
  CreateXRQCommandOK c;
  ASSERT_THAT(
      UnmarshalJSON(c, R"({"description":"d","command":"a","x":{"y":[1,2]},"command":"b"} z)"),
      IsOk());
  EXPECT_EQ(c.command, "b");
  EXPECT_EQ(c.description, "d");
  EXPECT_EQ(DecodeError<CreateXRQCommandOK>(R"({"command":null,"description":""})"),
            "decode CreateXRQCommandOK: callback: decode field \"command\": unexpected byte 110 "
            "'n' at 11");
  EXPECT_EQ(DecodeError<Maps>(R"({"status":"success"})"), "invalid: data (field required)");
  EXPECT_EQ(DecodeError<Maps>(R"({"data":null,"status":"success"})"),
            "decode Maps: callback: decode field \"data\": \"[\" expected: unexpected byte 110 "
            "'n' at 8");
  EXPECT_EQ(DecodeError<Labels>(R"({"data":["a",1],"status":"success"})"),
            "decode Labels: callback: decode field \"data\": callback: unexpected byte 49 '1' at "
            "13");
  EXPECT_EQ(DecodeError<IndexStats>(R"({"streams":1,"entries":2})"),
            "invalid: chunks (field required), bytes (field required)");
  EXPECT_EQ(DecodeError<IndexStats>(R"({"entries":1.5})"),
            "decode IndexStats: callback: decode field \"entries\": unexpected floating point "
            "character");
  EXPECT_EQ(DecodeError<DrilldownLimitsResponse>(R"({"limits":{}})"),
            "invalid: version (field required)");
  EXPECT_EQ(DecodeError<PatternSample>("[1,2,3]"), "callback: expected 2 elements, got 3");
  EXPECT_EQ(DecodeError<DetectedFieldsResponse>(R"({"limit":-1})"),
            "decode DetectedFieldsResponse: callback: decode field \"limit\": unexpected byte 45 "
            "'-' at 9");
  EXPECT_EQ(DecodeError<Buckets>(R"({"data":["a",2],"status":"s"})"),
            "decode Buckets: callback: decode field \"data\": callback: alias: unexpected byte 50 "
            "'2' at 13");
}

TEST(SchemaCodec, NilStringArraysKeepTheirThreeStates) {
  struct Case {
    std::string json;
    bool set, null;
    std::string written;
  };
  const Case cases[] = {
      {R"({"label":"a","type":"t","cardinality":1})", false, false,
       R"({"label":"a","type":"t","cardinality":1})"},
      {R"({"label":"a","type":"t","cardinality":1,"parsers":null})", true, true,
       R"({"label":"a","type":"t","cardinality":1,"parsers":null})"},
      {R"({"label":"a","type":"t","cardinality":1,"parsers":[]})", true, false,
       R"({"label":"a","type":"t","cardinality":1,"parsers":[]})"},
      {R"({"label":"a","type":"t","cardinality":1,"parsers":["x","y"]})", true, false,
       R"({"label":"a","type":"t","cardinality":1,"parsers":["x","y"]})"},
  };
  for (const Case& c : cases) {
    DetectedField f;
    ASSERT_THAT(UnmarshalJSON(f, c.json), IsOk()) << c.json;
    EXPECT_EQ(f.parsers.set, c.set) << c.json;
    EXPECT_EQ(f.parsers.null, c.null) << c.json;
    EXPECT_EQ(MarshalJSON(f), c.written);
  }
  DetectedField bad;
  bad.parsers.set = true;
  DetectedFieldsResponse r;
  r.fields = std::vector<DetectedField>{DetectedField{}, bad};
  EXPECT_THAT(r.Validate(),
              IsErrorWithMessage("invalid: fields (invalid: [1] (invalid: parsers (nil is invalid "
                                 "value)))"));
  EXPECT_EQ(DecodeError<DetectedFieldsResponse>(R"({"fields":null})").substr(0, 56),
            "decode DetectedFieldsResponse: callback: decode field \"f");
}

// Every answer type written with nothing set and with every field set: keys in declaration
// order, optionals only when set, lists that may be absent either left out or written as
// "[]" as each type has it, and the three tuple types as arrays.
TEST(SchemaEncoding, EveryTypeWritesItsFieldsAsDeclared) {
  StatsSummary summary;
  summary.bytes_processed_per_second.SetTo(-1);
  summary.exec_time.SetTo(0.5);
  summary.lines_processed_per_second.SetTo(2);
  summary.queue_time.SetTo(std::numeric_limits<double>::infinity());
  summary.total_bytes_processed.SetTo(3);
  summary.total_lines_processed.SetTo(4);
  const LabelSet labels{{"b", "2"}, {"a", "1"}};
  const FPoint point{1.5, "7"};
  Stats stats;
  stats.summary.SetTo(StatsSummary{});
  DetectedField field;
  field.label = "l";
  field.type = "int";
  field.cardinality = 9;
  DetectedFieldValuesResponse field_values;
  field_values.values.SetTo({"v"});
  field_values.limit.SetTo(18446744073709551615ULL);
  DetectedFieldValuesResponse null_values;
  null_values.values.SetToNull();
  DrilldownLimitsResponse limits;
  limits.limits.SetTo({.volume_enabled = false});
  limits.pattern_ingester_enabled.SetTo(true);
  limits.version = "v3";
  QueryResponse vector;
  vector.status = "success";
  VectorResult samples;
  samples.result = std::vector<Sample>{{.metric = labels, .value = point}};
  vector.data.SetVectorResult(samples);
  vector.warnings = std::vector<std::string>{"w\"1"};
  QueryResponse scalar;
  scalar.data.SetScalarResult({.result = point, .stats = stats});
  QueryResponse matrix;
  matrix.data.SetMatrixResult({});
  MatrixResult series;
  Series points;
  points.values = std::vector<FPoint>{point, {-0.0, ""}};
  series.result = std::vector<Series>{points, {}};

  struct Case {
    std::string_view name;
    std::string written;
    std::string_view want;
  };
  const Case cases[] = {
      {"FPoint", MarshalJSON(point), R"([1.5,"7"])"},
      {"LogEntry", MarshalJSON(LogEntry{18446744073709551615ULL, "a\nb"}),
       R"(["18446744073709551615","a\nb"])"},
      {"PatternSample", MarshalJSON(PatternSample{-3, 4}), "[-3,4]"},
      {"StatsSummary empty", MarshalJSON(StatsSummary{}), "{}"},
      {"StatsSummary", MarshalJSON(summary),
       R"({"bytesProcessedPerSecond":-1,"execTime":0.5,"linesProcessedPerSecond":2,)"
       R"("queueTime":null,"totalBytesProcessed":3,"totalLinesProcessed":4})"},
      {"Stats empty", MarshalJSON(Stats{}), "{}"},
      {"Stats", MarshalJSON(stats), R"({"summary":{}})"},
      {"Stream empty", MarshalJSON(Stream{}), R"({"values":[]})"},
      {"Sample empty", MarshalJSON(Sample{}), R"({"value":[0,""]})"},
      {"Sample", MarshalJSON(Sample{.metric = labels, .value = point}),
       R"({"metric":{"a":"1","b":"2"},"value":[1.5,"7"]})"},
      {"Series", MarshalJSON(series), R"({"result":[{"values":[[1.5,"7"],[-0,""]]},{}]})"},
      {"StreamsResult empty", MarshalJSON(StreamsResult{}), R"({"result":[]})"},
      {"ScalarResult", MarshalJSON(ScalarResult{.result = point, .stats = stats}),
       R"({"result":[1.5,"7"],"stats":{"summary":{}}})"},
      {"VectorResult empty", MarshalJSON(VectorResult{}), R"({"result":[]})"},
      {"QueryResponse empty", MarshalJSON(QueryResponse{}), R"({"status":"","data":{}})"},
      {"QueryResponse vector", MarshalJSON(vector),
       R"({"status":"success","data":{"resultType":"vector","result":[{"metric":{"a":"1",)"
       R"("b":"2"},"value":[1.5,"7"]}]},"warnings":["w\"1"]})"},
      {"QueryResponse scalar", MarshalJSON(scalar),
       R"({"status":"","data":{"resultType":"scalar","result":[1.5,"7"],"stats":{"summary":{}}}})"},
      {"QueryResponse matrix", MarshalJSON(matrix),
       R"({"status":"","data":{"resultType":"matrix","result":[]}})"},
      {"Labels empty", MarshalJSON(Labels{}), R"({"data":[],"status":""})"},
      {"Labels", MarshalJSON(Labels{.data = std::vector<std::string>{"a", "b"}, .status = "s"}),
       R"({"data":["a","b"],"status":"s"})"},
      {"Values", MarshalJSON(Values{.data = std::vector<std::string>{}, .status = "s"}),
       R"({"data":[],"status":"s"})"},
      {"Maps empty", MarshalJSON(Maps{}), R"({"data":[],"status":""})"},
      {"Maps", MarshalJSON(Maps{.data = std::vector<MapsDataItem>{{labels}, {}}, .status = "s"}),
       R"({"data":[{"a":"1","b":"2"},{}],"status":"s"})"},
      {"IndexStats", MarshalJSON(IndexStats{.streams = 1, .chunks = -2, .entries = 3, .bytes = 4}),
       R"({"streams":1,"chunks":-2,"entries":3,"bytes":4})"},
      {"Buckets", MarshalJSON(Buckets{.data = std::vector<Bucket>{{"x"}}, .status = "s"}),
       R"({"data":["x"],"status":"s"})"},
      {"Buckets empty", MarshalJSON(Buckets{}), R"({"data":[],"status":""})"},
      {"DetectedFieldsResponse empty", MarshalJSON(DetectedFieldsResponse{}), "{}"},
      {"DetectedFieldsResponse",
       MarshalJSON(DetectedFieldsResponse{.fields = std::vector<DetectedField>{field},
                                          .limit = uint64_t{0}}),
       R"({"fields":[{"label":"l","type":"int","cardinality":9}],"limit":0})"},
      {"DetectedFieldValuesResponse empty", MarshalJSON(DetectedFieldValuesResponse{}), "{}"},
      {"DetectedFieldValuesResponse", MarshalJSON(field_values),
       R"({"values":["v"],"limit":18446744073709551615})"},
      {"DetectedFieldValuesResponse null", MarshalJSON(null_values), R"({"values":null})"},
      {"DetectedLabel", MarshalJSON(DetectedLabel{.label = "app", .cardinality = 5}),
       R"({"label":"app","cardinality":5})"},
      {"DetectedLabelsResponse empty", MarshalJSON(DetectedLabelsResponse{}), "{}"},
      {"DetectedLabelsResponse",
       MarshalJSON(DetectedLabelsResponse{.detected_labels = std::vector<DetectedLabel>{{}},
                                          .limit = uint64_t{2}}),
       R"({"detectedLabels":[{"label":"","cardinality":0}],"limit":2})"},
      {"DrilldownLimitsResponse empty", MarshalJSON(DrilldownLimitsResponse{}),
       R"({"version":""})"},
      {"DrilldownLimitsResponse", MarshalJSON(limits),
       R"({"limits":{"volume_enabled":false},"pattern_ingester_enabled":true,"version":"v3"})"},
      {"PatternSeries empty", MarshalJSON(PatternSeries{}), R"({"pattern":"","level":""})"},
      {"PatternSeries",
       MarshalJSON(PatternSeries{
           .pattern = "<_>", .samples = std::vector<PatternSample>{{1, 2}}, .level = "info"}),
       R"({"pattern":"<_>","samples":[[1,2]],"level":"info"})"},
      {"PatternsResponse empty", MarshalJSON(PatternsResponse{}), R"({"status":""})"},
      {"PatternsResponse",
       MarshalJSON(PatternsResponse{.status = "s", .data = std::vector<PatternSeries>{}}),
       R"({"status":"s","data":[]})"},
      {"Workspaces", MarshalJSON(Workspaces{.data = std::vector<Workspace>{{"w"}}, .status = "s"}),
       R"({"data":["w"],"status":"s"})"},
      {"Workspaces empty", MarshalJSON(Workspaces{}), R"({"data":[],"status":""})"},
      {"CreateXRQCommandOK", MarshalJSON(CreateXRQCommandOK{.command = "c", .description = "d"}),
       R"({"command":"c","description":"d"})"},
      {"CreateYTQueryOK", MarshalJSON(CreateYTQueryOK{.query_id = "q", .query_url = "u"}),
       R"({"query_id":"q","query_url":"u"})"},
      {"ErrorBody", MarshalJSON(ErrorBody{"e"}), R"("e")"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.written, c.want) << c.name;
}

TEST(Enumerations, TextsAreExact) {
  EXPECT_THAT(Direction{"FORWARD"}.Validate(), IsOk());
  EXPECT_THAT(Direction::UnmarshalText("Forward"),
              IsErrorWithMessage("invalid value: \"Forward\""));
  EXPECT_EQ(Direction::AllValues().front(), "backward");
  EXPECT_EQ(Direction::AllValues().back(), "FORWARD");
  EXPECT_THAT(CreateXRQCommandCommandType::UnmarshalText("Query"),
              IsErrorWithMessage("invalid value: \"Query\""));
  EXPECT_THAT(CreateXRQCommandCommandType{"EXPORT"}.Validate(),
              IsErrorWithMessage("invalid value: EXPORT"));
  for (std::string ok : {"5m", "1h30m", "10ms"}) {
    EXPECT_THAT(PrometheusDuration{ok}.Validate(), IsOk()) << ok;
  }
  for (std::string bad : {"1.5h", "-5m", ""}) {
    EXPECT_THAT(PrometheusDuration{bad}.Validate(),
                IsErrorWithMessage("string: no regex match: ^[0-9smhdwy]+$"))
        << bad;
  }
}

}  // namespace
}  // namespace o11y::lokiapi
