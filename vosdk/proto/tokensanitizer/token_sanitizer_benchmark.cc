#include <benchmark/benchmark.h>

#include "vosdk/proto/tokensanitizer/token_sanitizer.h"

namespace vosdk::tokensanitizer {
namespace {

// Every logged call with a bearer token sanitizes it.
void BM_SanitizeV1(benchmark::State& state) {
  const std::string token =
      "v1.CiRmNDk4YmRiYy1iNzRlLTRlMGUtYTFmMy1kNmNlNWUzY2JiZDM." + std::string(342, 'S');
  for (auto _ : state) benchmark::DoNotOptimize(ExtendedTokenSanitizer().Sanitize(token));
}
BENCHMARK(BM_SanitizeV1);

}  // namespace
}  // namespace vosdk::tokensanitizer
