// Encoding the log API's answers into JSON: a page of log lines (the shape `logging query`
// reads most), a metric matrix, and a detected-fields answer, each written whole by
// MarshalJSON. Bytes per second count the JSON written.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "o11y/lokiapi/schemas.h"

namespace o11y::lokiapi {
namespace {

// 10 streams of 1,000 entries, each with three labels and a 60-byte line, and statistics.
QueryResponse StreamsPage() {
  std::vector<Stream> streams;
  for (int s = 0; s < 10; ++s) {
    Stream stream;
    stream.stream =
        LabelSet{{"app", "bench"}, {"level", "info"}, {"pod", "pod-" + std::to_string(s)}};
    std::vector<LogEntry> values;
    for (int i = 0; i < 1000; ++i) {
      values.push_back({1'700'000'000'000'000'000ULL + static_cast<uint64_t>(i),
                        "GET /api/v1/items?page=" + std::to_string(i) + " 200 0.0042s ua=bench"});
    }
    stream.values = std::move(values);
    streams.push_back(std::move(stream));
  }
  StatsSummary summary;
  summary.exec_time.SetTo(0.25);
  summary.total_lines_processed.SetTo(10'000);
  StreamsResult result;
  result.result = std::move(streams);
  result.stats.SetTo(Stats{.summary = summary});
  QueryResponse r;
  r.status = "success";
  r.data.SetStreamsResult(std::move(result));
  return r;
}

// 100 series of 100 points.
QueryResponse MatrixPage() {
  std::vector<Series> series;
  for (int s = 0; s < 100; ++s) {
    Series one;
    one.metric = LabelSet{{"app", "bench"}, {"pod", "pod-" + std::to_string(s)}};
    std::vector<FPoint> points;
    for (int i = 0; i < 100; ++i) points.push_back({1'700'000'000.5 + i, std::to_string(i * 3)});
    one.values = std::move(points);
    series.push_back(std::move(one));
  }
  MatrixResult result;
  result.result = std::move(series);
  QueryResponse r;
  r.status = "success";
  r.data.SetMatrixResult(std::move(result));
  return r;
}

// 1,000 detected fields, each with two parsers.
DetectedFieldsResponse DetectedFields() {
  std::vector<DetectedField> fields;
  for (int i = 0; i < 1000; ++i) {
    DetectedField f;
    f.label = "field_" + std::to_string(i);
    f.type = "string";
    f.cardinality = i;
    f.parsers.SetTo({"json", "logfmt"});
    fields.push_back(std::move(f));
  }
  DetectedFieldsResponse r;
  r.fields = std::move(fields);
  r.limit.SetTo(1000);
  return r;
}

template <typename T>
void Encode(benchmark::State& state, const T& value) {
  size_t bytes = 0;
  for (auto _ : state) {
    std::string json = MarshalJSON(value);
    bytes += json.size();
    benchmark::DoNotOptimize(json);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes));
}

void BM_EncodeStreams(benchmark::State& state) { Encode(state, StreamsPage()); }
void BM_EncodeMatrix(benchmark::State& state) { Encode(state, MatrixPage()); }
void BM_EncodeDetectedFields(benchmark::State& state) { Encode(state, DetectedFields()); }

BENCHMARK(BM_EncodeStreams)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeMatrix)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodeDetectedFields)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace o11y::lokiapi
