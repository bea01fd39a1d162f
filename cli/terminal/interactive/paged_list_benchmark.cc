// The paged list recrops the page on every sideways step and recomputes the widest line on
// every page change: both must stay quick for a page of thousands of table rows.
#include <benchmark/benchmark.h>

#include <string>

#include "cli/terminal/interactive/paged_list.h"

namespace {

std::string Page(int rows) {
  std::string page;
  for (int i = 0; i < rows; ++i) {
    page += "computedisk-e00" + std::to_string(100000 + i) + " │ disk-" + std::to_string(i) +
            " │ network-ssd │ 128 GiB │ READY │ ✓ attached\n";
  }
  return page;
}

void BM_CropHorizontal(benchmark::State& state) {
  const std::string page = Page(static_cast<int>(state.range(0)));
  int offset = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(quorix::cli::interactive::CropHorizontal(page, 120, offset));
    offset = (offset + 4) % 40;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_CropHorizontal)->Arg(100)->Arg(10000);

void BM_ComputeMaxXOffset(benchmark::State& state) {
  const std::string page = Page(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    benchmark::DoNotOptimize(quorix::cli::interactive::ComputeMaxXOffset(page, 120));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * page.size()));
}
BENCHMARK(BM_ComputeMaxXOffset)->Arg(10000);

}  // namespace
