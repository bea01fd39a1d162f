#include <benchmark/benchmark.h>

#include "conversion/wellknown/duration/duration.h"

namespace conversion::duration {
namespace {

void BM_ParseDuration(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(ParseDuration("1d12h30m15.5s"));
}
BENCHMARK(BM_ParseDuration);

}  // namespace
}  // namespace conversion::duration
