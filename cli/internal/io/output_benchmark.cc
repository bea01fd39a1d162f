// Encoding a list of 100,000 resources to JSON, YAML and a table, beside libprotobuf's own
// JSON printer on the same message.
#include <benchmark/benchmark.h>
#include <google/protobuf/util/json_util.h>
#include <sys/resource.h>

#include "cli/internal/io/output.h"
#include "cli/internal/io/table_output.h"
#include "cli/internal/io/test_messages.h"

namespace quorix::cli::io {
namespace {

const quorix::cli::iotest::ListResourcesResponse& List(int n) {
  static auto* lists = new std::map<int, quorix::cli::iotest::ListResourcesResponse>();
  auto [it, inserted] = lists->try_emplace(n);
  if (inserted) {
    for (int i = 0; i < n; ++i) {
      *it->second.add_items() = testmsg::SampleResource("disk-e00" + std::to_string(1000000 + i), "data-" + std::to_string(i));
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

void BM_QuorixYaml(benchmark::State& state) {
  Run(state, [](const auto& list) { return MarshalYAML(list, false).value(); });
}

void BM_QuorixTable(benchmark::State& state) {
  Run(state, [](const auto& list) { return MarshalTable(list, nullptr).value(); });
}

BENCHMARK(BM_QuorixJson)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibprotobufJson)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuorixYaml)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuorixTable)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuorixJson)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LibprotobufJson)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorix::cli::io
