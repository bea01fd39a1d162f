#include <benchmark/benchmark.h>

#include <string>

#include "conversion/normalizers/pem.h"

namespace conversion::normalizers {
namespace {

void BM_DecodeCertificateSizedBlock(benchmark::State& state) {
  const std::string text = *EncodePem(PemBlock{"CERTIFICATE", {}, std::string(1500, '\x5a')});
  for (auto _ : state) benchmark::DoNotOptimize(DecodePem(text));
}
BENCHMARK(BM_DecodeCertificateSizedBlock);

// Many candidate BEGIN lines before one END line that none of them matches: the time
// must grow linearly with the number of lines.
void BM_DecodeManyBeginsOneEnd(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < state.range(0); ++i) text += "-----BEGIN X-----\n";
  text += "-----END Y-----\n";
  for (auto _ : state) benchmark::DoNotOptimize(DecodePem(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_DecodeManyBeginsOneEnd)->Range(1 << 8, 1 << 14)->Complexity();

}  // namespace
}  // namespace conversion::normalizers
