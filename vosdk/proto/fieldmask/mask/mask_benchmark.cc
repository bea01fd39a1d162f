// Parsing and printing masks of a few hundred to a few thousand paths: the table column
// masks of `--format` and the reset masks of update commands. Linear in the paths.
#include <benchmark/benchmark.h>

#include <string>

#include "vosdk/proto/fieldmask/mask/input_mask.h"
#include "vosdk/proto/fieldmask/mask/mask.h"
#include "vosdk/proto/fieldmask/mask/parse.h"

namespace vosdk::fieldmask::mask {
namespace {

// `paths` leaf paths of three keys under ten top-level fields, written out one by one
// ("spec3.field_17.value,…"), as a reset mask computed field by field reads.
std::string FlatText(int paths) {
  std::string text;
  for (int i = 0; i < paths; ++i) {
    if (i) text += ',';
    text += "spec" + std::to_string(i % 10) + ".field_" + std::to_string(i / 10) + ".value";
  }
  return text;
}

void BM_ParseMask(benchmark::State& state) {
  const std::string text = FlatText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto m = Parse(text);
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseMask)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000);

void BM_MarshalMask(benchmark::State& state) {
  const Mask m = *Parse(FlatText(static_cast<int>(state.range(0))));
  for (auto _ : state) {
    auto text = m.Marshal();
    benchmark::DoNotOptimize(text);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_MarshalMask)->Arg(100)->Arg(300)->Arg(1000)->Arg(3000);

void BM_ParseJSONInputMask(benchmark::State& state) {
  std::string doc = "{";
  for (int i = 0; i < state.range(0); ++i) {
    if (i) doc += ',';
    doc += "\"field_" + std::to_string(i) + "\": {\"value\": " + std::to_string(i) + "}";
  }
  doc += "}";
  for (auto _ : state) {
    auto m = ParseJSON(doc);
    benchmark::DoNotOptimize(m);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ParseJSONInputMask)->Arg(300)->Arg(3000);

}  // namespace
}  // namespace vosdk::fieldmask::mask
