// Encoding a list of 100,000 resources to JSON, YAML and a table, beside libprotobuf's own
// JSON printer on the same message; and an answer holding one long text in YAML and JSON.
#include <benchmark/benchmark.h>
#include <google/protobuf/util/json_util.h>
#include <sys/resource.h>

#include <algorithm>
#include <map>
#include <ostream>

#include "base/null_stream.h"
#include "base/testing/long_text.h"
#include "cli/output/list_output.h"
#include "cli/output/output.h"
#include "cli/output/table_output.h"
#include "cli/output/testing/test_messages.h"

namespace quorix::cli::io {
namespace {

const quorix::cli::iotest::ListResourcesResponse& List(int n) {
  static auto* lists = new std::map<int, quorix::cli::iotest::ListResourcesResponse>();
  auto [it, inserted] = lists->try_emplace(n);
  if (inserted) {
    for (int i = 0; i < n; ++i) {
      *it->second.add_items() = testmsg::SampleResource("disk-e00" + std::to_string(1000000 + i),
                                                        "data-" + std::to_string(i));
    }
    it->second.set_next_page_token("next");
  }
  return it->second;
}

// The growth of the peak resident set while the benchmark ran, in MiB.
double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

template <typename Encode>
void Run(benchmark::State& state, Encode encode) {
  const auto& list = List(static_cast<int>(state.range(0)));
  size_t bytes = 0;
  for (auto _ : state) {
    std::string text = encode(list);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
  state.counters["output_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}

void BM_QuorixJson(benchmark::State& state) {
  Run(state, [](const auto& list) { return MarshalJSON(list, false).value(); });
}

void BM_LibprotobufJson(benchmark::State& state) {
  google::protobuf::util::JsonPrintOptions options;
  options.add_whitespace = true;
  options.preserve_proto_field_names = true;
  Run(state, [&](const auto& list) {
    std::string out;
    (void)google::protobuf::util::MessageToJsonString(list, &out, options);
    return out;
  });
}

// Printing: the text written in pieces to a stream (one that discards it here), as a
// command prints a long listing.
template <typename Write>
void RunStream(benchmark::State& state, Write write) {
  const auto& list = List(static_cast<int>(state.range(0)));
  NullStream out;
  for (auto _ : state) write(out, list);
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}

void BM_QuorixJsonStream(benchmark::State& state) {
  io::OutputFormat json;
  (void)json.Set("json");
  RunStream(state, [&](std::ostream& out, const auto& list) {
    (void)WriteOutput(out, list, false, json);
  });
}

void BM_QuorixYamlStream(benchmark::State& state) {
  io::OutputFormat yaml;
  RunStream(state, [&](std::ostream& out, const auto& list) {
    (void)WriteOutput(out, list, false, yaml);
  });
}

// The same items as `list --all` prints them: ListOutput fed pages of 100.
void BM_QuorixJsonListPages(benchmark::State& state) {
  const auto& list = List(static_cast<int>(state.range(0)));
  std::vector<quorix::cli::iotest::ListResourcesResponse> pages((list.items_size() + 99) / 100);
  for (int i = 0; i < list.items_size(); ++i) *pages[i / 100].add_items() = list.items(i);
  io::OutputFormat json;
  (void)json.Set("json");
  const google::protobuf::FieldDescriptor* items = list.GetDescriptor()->FindFieldByName("items");
  NullStream out;
  for (auto _ : state) {
    ListOutput output(*list.GetDescriptor(), items, json);
    for (auto page : pages) output.Add(page);
    (void)output.Finish();
    output.WriteTo(out);
  }
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}

void BM_QuorixYaml(benchmark::State& state) {
  Run(state, [](const auto& list) { return MarshalYAML(list, false).value(); });
}

void BM_QuorixTable(benchmark::State& state) {
  Run(state, [](const auto& list) { return MarshalTable(list, nullptr).value(); });
}

// An answer holding one text of ten million bytes: lines of plain words (/0), which YAML
// writes as a literal block, or the same dense in controls and bidirectional marks (/1),
// which both formats escape in quotes. Written to a stream, as a command prints it.
void RunLongText(benchmark::State& state, std::string_view format) {
  quorix::cli::iotest::ListResourcesResponse answer;
  answer.set_next_page_token(quorix::testing::LongText(10'000'000, state.range(0) == 1));
  io::OutputFormat output;
  (void)output.Set(format);
  NullStream out;
  for (auto _ : state) (void)WriteOutput(out, answer, false, output);
  state.SetBytesProcessed(static_cast<int64_t>(answer.next_page_token().size()) *
                          state.iterations());
}

void BM_LongTextYaml(benchmark::State& state) { RunLongText(state, "yaml"); }
void BM_LongTextJson(benchmark::State& state) { RunLongText(state, "json"); }

// On a shared machine other work only ever adds time: the fastest repetition is the
// figure to compare (run with --benchmark_repetitions).
double Fastest(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }

#define QUORIX_OUTPUT_BENCHMARK(fn, n) \
  BENCHMARK(fn)->Arg(n)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", Fastest)

QUORIX_OUTPUT_BENCHMARK(BM_QuorixJson, 100000);
QUORIX_OUTPUT_BENCHMARK(BM_LibprotobufJson, 100000);
QUORIX_OUTPUT_BENCHMARK(BM_QuorixYaml, 100000);
QUORIX_OUTPUT_BENCHMARK(BM_QuorixJsonStream, 100000);
QUORIX_OUTPUT_BENCHMARK(BM_QuorixYamlStream, 100000);
QUORIX_OUTPUT_BENCHMARK(BM_QuorixTable, 100000);
QUORIX_OUTPUT_BENCHMARK(BM_QuorixJsonListPages, 100000);
QUORIX_OUTPUT_BENCHMARK(BM_QuorixJson, 1000);
QUORIX_OUTPUT_BENCHMARK(BM_LibprotobufJson, 1000);
QUORIX_OUTPUT_BENCHMARK(BM_QuorixJsonListPages, 1000);
QUORIX_OUTPUT_BENCHMARK(BM_LongTextYaml, 0);
QUORIX_OUTPUT_BENCHMARK(BM_LongTextJson, 0);
QUORIX_OUTPUT_BENCHMARK(BM_LongTextYaml, 1);
QUORIX_OUTPUT_BENCHMARK(BM_LongTextJson, 1);

}  // namespace
}  // namespace quorix::cli::io
