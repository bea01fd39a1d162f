// The cost of the command tree at the size the generated commands reach: 3,000 method
// commands (30 services × 10 resources × 10 methods) with 20 flags each, under a root
// with 16 global flags.
//
//   BM_BuildTreeEager   every command defines its flags when it is built
//   BM_BuildTreeLazy    every command defines its flags in a flags builder
//   BM_FirstRun         a command line for a command that has not run yet in a lazy
//                       tree: find, build that command's flags, merge, parse, run
//   BM_ParseCommandLine the same command line, walked before (its command's flags built):
//                       merge, parse, run
// A tree runs one line, so each iteration runs on a new tree, made (and walked) untimed.
#include <benchmark/benchmark.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "cli/core/args.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/execute.h"
#include "cli/core/testing/execute_line.h"

namespace quorix::cli {
namespace {

constexpr int kServices = 30;
constexpr int kResources = 10;
constexpr int kMethods = 10;
constexpr int kFlagsPerCommand = 20;

// Names and texts live in tables, as they do in generated code.
struct Names {
  std::vector<std::string> services, resources, methods, flags, usages, globals;
  Names() {
    for (int i = 0; i < kServices; ++i) services.push_back("service-" + std::to_string(i));
    for (int i = 0; i < kResources; ++i) resources.push_back("resource-" + std::to_string(i));
    for (int i = 0; i < kMethods; ++i) methods.push_back("method-" + std::to_string(i) + " [id]");
    for (int i = 0; i < kFlagsPerCommand; ++i) {
      flags.push_back("spec-field-number-" + std::to_string(i));
      usages.push_back("The field number " + std::to_string(i) +
                       " of the request, as the schema comment describes it.");
    }
    for (int i = 0; i < 16; ++i) globals.push_back("global-" + std::to_string(i));
  }
};

const Names& N() {
  static const Names names;
  return names;
}

// What the flags of one command write into (a request message, in generated code).
struct Request {
  std::string text[10];
  int64_t number[5] = {};
  bool on[5] = {};
};

struct Globals {
  std::string text[8];
  bool on[8] = {};
};

void DefineFlags(Command& cmd, Request& r) {
  const Names& n = N();
  flags::FlagSet& fs = cmd.Flags();
  int f = 0;
  for (int i = 0; i < 10; ++i, ++f) {
    fs.StringVar(&r.text[i], Text::Borrowed(n.flags[f]), "", Text::Borrowed(n.usages[f]));
  }
  for (int i = 0; i < 5; ++i, ++f) {
    fs.Int64Var(&r.number[i], Text::Borrowed(n.flags[f]), 0, Text::Borrowed(n.usages[f]));
  }
  for (int i = 0; i < 5; ++i, ++f) {
    fs.BoolVar(&r.on[i], Text::Borrowed(n.flags[f]), false, Text::Borrowed(n.usages[f]));
  }
}

struct Tree {
  std::unique_ptr<Command> root;
  std::deque<Request> requests;  // stable addresses
  Globals globals;
  int runs = 0;
};

std::unique_ptr<Tree> BuildTree(bool lazy) {
  const Names& n = N();
  auto tree = std::make_unique<Tree>();
  tree->root = std::make_unique<Command>("quorix");
  Command& root = *tree->root;
  root.SetSilenceErrors(true);
  root.SetSilenceUsage(true);
  root.SetArgsValidator(NoArgs);
  for (int i = 0; i < 8; ++i) {
    root.PersistentFlags().StringVar(&tree->globals.text[i], Text::Borrowed(n.globals[i]), "",
                                     "A global flag.");
    root.PersistentFlags().BoolVar(&tree->globals.on[i], Text::Borrowed(n.globals[8 + i]), false,
                                   "A switch.");
  }
  for (int s = 0; s < kServices; ++s) {
    auto service = std::make_unique<Command>(Text::Borrowed(n.services[s]));
    service->SetShort("A service.");
    service->SetArgsValidator(NoArgs);
    for (int r = 0; r < kResources; ++r) {
      auto resource = std::make_unique<Command>(Text::Borrowed(n.resources[r]));
      resource->SetShort("A resource.");
      resource->SetArgsValidator(NoArgs);
      for (int m = 0; m < kMethods; ++m) {
        auto method = std::make_unique<Command>(Text::Borrowed(n.methods[m]));
        method->SetShort("Call the method.");
        method->SetArgsValidator(MaximumNArgs(1));
        method->SetAnnotation("generated_from_proto", "true");
        Tree* t = tree.get();
        method->SetRun([t](CommandRun&, Args) -> Status {
          ++t->runs;
          return Ok();
        });
        if (lazy) {
          method->AddFlagsBuilder([t](Command& c) { DefineFlags(c, t->requests.emplace_back()); });
        } else {
          DefineFlags(*method, tree->requests.emplace_back());
        }
        resource->AddCommand(std::move(method));
      }
      service->AddCommand(std::move(resource));
    }
    root.AddCommand(std::move(service));
  }
  return tree;
}

// A command line for method command `i` (0 to 2999), with flags of the command and of
// the root.
std::vector<std::string> CommandLine(int i = 1737) {
  const Names& n = N();
  std::string method = n.methods[i % kMethods];
  method.resize(method.find(' '));
  return {n.services[i / (kResources * kMethods)],
          n.resources[i / kMethods % kResources],
          method,
          "--spec-field-number-3",
          "some value",
          "--spec-field-number-12=42",
          "--spec-field-number-18",
          "--global-2",
          "prod",
          "id-1"};
}

void BM_BuildTreeEager(benchmark::State& state) {
  N();
  for (auto _ : state) {
    auto tree = BuildTree(/*lazy=*/false);
    benchmark::DoNotOptimize(tree.get());
    state.PauseTiming();
    tree.reset();  // destruction is not part of building
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildTreeEager)->Unit(benchmark::kMillisecond);

void BM_BuildTreeLazy(benchmark::State& state) {
  N();
  for (auto _ : state) {
    auto tree = BuildTree(/*lazy=*/true);
    benchmark::DoNotOptimize(tree.get());
    state.PauseTiming();
    tree.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_BuildTreeLazy)->Unit(benchmark::kMillisecond);

// Each iteration runs another command, on a new tree, so that its flags are built by the run.
void BM_FirstRun(benchmark::State& state) {
  constexpr int kCommands = kServices * kResources * kMethods;
  std::vector<std::vector<std::string>> lines;
  for (int i = 0; i < kCommands; ++i) lines.push_back(CommandLine(i));
  int next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto tree = BuildTree(/*lazy=*/true);
    tree->root->SetArgs(lines[next]);
    next = (next + 1) % kCommands;
    state.ResumeTiming();
    ExecuteResult r = ExecuteC(*tree->root);
    if (!r.status) state.SkipWithError("the command did not run");
    state.PauseTiming();
    tree.reset();  // destruction is not part of the run
    state.ResumeTiming();
  }
}
BENCHMARK(BM_FirstRun)->Unit(benchmark::kMicrosecond);

void BM_ParseCommandLine(benchmark::State& state) {
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto tree = BuildTree(/*lazy=*/true);
    ResolvedLine line = ResolveRun(*tree->root, CommandLine());
    state.ResumeTiming();
    ExecuteResult r = ExecuteLine(*tree->root, std::move(line));
    benchmark::DoNotOptimize(r.command);
    state.PauseTiming();
    runs += tree->runs;
    tree.reset();
    state.ResumeTiming();
  }
  if (runs < 1) state.SkipWithError("the command did not run");
}
BENCHMARK(BM_ParseCommandLine)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorix::cli
