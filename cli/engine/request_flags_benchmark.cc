// The cost of a map flag given many times: a disk create's request flags parse N uses of
// `--labels kI=v` (one pair each), beside one use holding the same N pairs, and compose
// the request. Each use writes its own pair, so both grow linearly in N.
//
//   BM_RepeatedLabels/N   N uses of --labels, one pair each
//   BM_OneLabelsUse/N     one --labels of N pairs, for comparison
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/engine/package_profile.h"
#include "cli/engine/request_flags.h"
#include "cli/flags/flag_set.h"
#include "quorix/compute/v1/disk_service.pb.h"

namespace quorix::cli::engine {
namespace {

using ::quorix::compute::v1::CreateDiskRequest;

// Parses `args` with a disk create's request flags made for the run and composes the
// request; only the parse and the composition are timed.
void ParseAndApply(benchmark::State& state, const std::vector<std::string>& args, size_t labels) {
  const PackageProfile profile;
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<RequestFlags> rf =
        RequestFlags::Build(*CreateDiskRequest::descriptor(), profile, FieldSelection::kCreate);
    flags::FlagSet command;
    command.AddFlagSet(rf->Set());
    state.ResumeTiming();
    if (Status s = command.Parse(args); !s) {
      state.SkipWithError(s.error().Message().c_str());
      return;
    }
    auto request = rf->Apply(nullptr);
    if (!request || static_cast<const CreateDiskRequest&>(**request).metadata().labels_size() !=
                        static_cast<int>(labels)) {
      state.SkipWithError("the labels did not all arrive");
      return;
    }
    benchmark::DoNotOptimize(request);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(labels));
}

void BM_RepeatedLabels(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::vector<std::string> args;
  for (size_t i = 0; i < n; ++i) {
    args.push_back("--labels");
    args.push_back("k" + std::to_string(i) + "=v");
  }
  ParseAndApply(state, args, n);
}
BENCHMARK(BM_RepeatedLabels)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_OneLabelsUse(benchmark::State& state) {
  const auto n = static_cast<size_t>(state.range(0));
  std::string pairs;
  for (size_t i = 0; i < n; ++i) pairs += (i == 0 ? "k" : ",k") + std::to_string(i) + "=v";
  ParseAndApply(state, {"--labels", pairs}, n);
}
BENCHMARK(BM_OneLabelsUse)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorix::cli::engine
