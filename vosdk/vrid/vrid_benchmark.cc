#include <benchmark/benchmark.h>

#include "vosdk/vrid/vrid.h"

namespace vosdk::vrid {
namespace {

// Typed clients parse the parent ID of every request they fill.
void BM_Parse(benchmark::State& state) {
  const std::string text = "computeinstance-e00abcdefghij1234567--rsv";
  for (auto _ : state) {
    auto id = Parse(text);
    benchmark::DoNotOptimize(id);
  }
}
BENCHMARK(BM_Parse);

// The slowest text for the splitter: a long weak ID with "--" near its end.
void BM_ParseLongWeakId(benchmark::State& state) {
  const std::string text = "disk-abc" + std::string(1000, 'a') + "--1234567890";
  for (auto _ : state) {
    auto id = Parse(text);
    benchmark::DoNotOptimize(id);
  }
}
BENCHMARK(BM_ParseLongWeakId);

}  // namespace
}  // namespace vosdk::vrid
