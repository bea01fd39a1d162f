// The start-up passes over a tree of the size the generated commands reach: 30 service
// groups, each with a v1 version group of 10 resources × 10 methods (3,000 method
// commands with 20 flags each, defined lazily), one non-local alias per service, and 10
// further service groups whose version groups stay empty and are removed.
//
//   BM_TreePasses   the nine passes, with a hooks factory and a help installer
//   BM_OnePass/N    pass N alone (0: a walk that visits every command and does nothing)
//   BM_BuildTree    building the same tree, for comparison
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "main/tree_passes.h"

namespace quorix::startup {
namespace {

using cli::Args;
using cli::Command;
using cli::CommandRun;
using cli::Text;

constexpr int kServices = 30;
constexpr int kEmptyServices = 10;
constexpr int kResources = 10;
constexpr int kMethods = 10;
constexpr int kFlags = 20;

struct Names {
  std::vector<std::string> services, resources, methods, flags;
  Names() {
    for (int i = 0; i < kServices + kEmptyServices; ++i)
      services.push_back("service-" + std::to_string(i));
    for (int i = 0; i < kResources; ++i) resources.push_back("resource-" + std::to_string(i));
    for (int i = 0; i < kMethods; ++i) methods.push_back("method-" + std::to_string(i) + " [id]");
    for (int i = 0; i < kFlags; ++i) flags.push_back("field-" + std::to_string(i));
  }
};

const Names& N() {
  static const Names names;
  return names;
}

std::unique_ptr<Command> Group(std::string_view name) {
  auto g = std::make_unique<Command>(Text::Borrowed(name));
  g->SetArgsValidator(cli::NoArgs);
  g->SetAnnotation(cli::kQuorixBehavior, Text::Borrowed(cli::kRemoveIfNoChildCommands));
  g->SetRun([](CommandRun& c, Args) { return c.Help(); });
  return g;
}

std::unique_ptr<Command> BuildTree() {
  static std::string sink;
  auto root = std::make_unique<Command>("quorix");
  for (int s = 0; s < kServices + kEmptyServices; ++s) {
    auto service = Group(N().services[s]);
    auto v1 = Group("v1");
    if (s < kServices) {
      for (int r = 0; r < kResources; ++r) {
        auto resource = Group(N().resources[r]);
        for (int m = 0; m < kMethods; ++m) {
          auto method = std::make_unique<Command>(Text::Borrowed(N().methods[m]));
          method->SetArgsValidator(cli::MaximumNArgs(1));
          method->SetRun([](CommandRun&, Args) { return Ok(); });
          method->SetAnnotation(cli::kGeneratedFromProto, "true");
          if (r == 0 && m == 0) method->SetAnnotation(cli::kNonlocalAliasesUnprocessed, ".. first");
          method->AddFlagsBuilder([](Command& c) {
            for (const std::string& f : N().flags) {
              c.Flags().StringVar(&sink, Text::Borrowed(f), "", "A field.");
            }
          });
          resource->AddCommand(std::move(method));
        }
        v1->AddCommand(std::move(resource));
      }
    }
    service->AddCommand(std::move(v1));
    root->AddCommand(std::move(service));
  }
  return root;
}

TreePassOptions Options() {
  TreePassOptions options;
  options.hooks = [](Command&) {
    auto shared = std::make_shared<int>(0);
    return DefaultHooks{[shared](CommandRun&, Args) { return Ok(); },
                        [shared](CommandRun&, Args) { return Ok(); }};
  };
  options.install_help = [](Command& c) { c.SetHelpFunc([](Command&, Args, std::ostream&) {}); };
  return options;
}

void BM_TreePasses(benchmark::State& state) {
  const TreePassOptions options = Options();
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Command> root = BuildTree();
    state.ResumeTiming();
    Status s = RunTreePasses(*root, options);
    if (!s) state.SkipWithError(s.error().Message().c_str());
    benchmark::DoNotOptimize(root.get());
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TreePasses)->Unit(benchmark::kMillisecond);

// One pass alone (state.range(0), 1 to 9; 0 is a walk that does nothing), the passes
// before it run untimed.
void BM_OnePass(benchmark::State& state) {
  const TreePassOptions options = Options();
  const auto run = [&](Command& root, int pass) -> Status {
    switch (pass) {
      case 1:
        return AddNonLocalAliases(root);
      case 2:
        return LiftV1Commands(root);
      case 3:
        return FixAliases(root);
      case 4:
        return CheckDuplicates(root);
      case 5:
        return RemoveEmptyGroups(root);
      case 6:
        return SetDefaultHooks(root, options.hooks);
      case 7:
        return WrapPositionalArgs(root);
      case 8:
        return SetCompletionDefaults(root);
      default:
        return InstallHelp(root, options.install_help);
    }
  };
  const int pass = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<Command> root = BuildTree();
    for (int p = 1; p < pass; ++p) (void)run(*root, p);
    state.ResumeTiming();
    Status s = run(*root, pass);
    if (!s) state.SkipWithError(s.error().Message().c_str());
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OnePass)->DenseRange(0, 9)->Unit(benchmark::kMicrosecond);

void BM_BuildTree(benchmark::State& state) {
  for (auto _ : state) {
    std::unique_ptr<Command> root = BuildTree();
    benchmark::DoNotOptimize(root.get());
    state.PauseTiming();
    root.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildTree)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorix::startup
