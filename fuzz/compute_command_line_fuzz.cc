// The command line of a compute v1 API command never crashes the program, whatever its
// words: the first byte picks the command, the rest are its arguments, one a line. The
// command parses them into its request (flags, positional ID and document, standard input
// for "-") and stops at validation, as the assistant's validate-only mode makes it, so no
// call is made.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "base/lines.h"
#include "cli/app/deps/deps.h"
#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/core/execute.h"
#include "cli/core/testing/execute_line.h"
#include "cli/core/testing/root_context.h"
#include "cli/engine/version_group.h"
#include "cli/packages/compute/v1/recipe.h"

namespace {

namespace cli = quorix::cli;

// The paths below the version group of its method commands (not edit, which opens an
// editor, nor the operation groups, which call in any mode).
void CollectMethodCommands(cli::Command& cmd, std::vector<std::string> path,
                           std::vector<std::vector<std::string>>& out) {
  if (cmd.Runnable() && cmd.Annotation(cli::kGeneratedFromProto) == "true") out.push_back(path);
  for (const auto& child : cmd.Commands()) {
    std::vector<std::string> below = path;
    below.emplace_back(child->Name());
    CollectMethodCommands(*child, std::move(below), out);
  }
}

const std::vector<std::vector<std::string>>& MethodCommands() {
  static const auto* paths = [] {
    auto* out = new std::vector<std::vector<std::string>>();
    std::unique_ptr<cli::Command> v1 =
        cli::engine::BuildVersionGroup(cli::generated::compute::v1::Recipe());
    CollectMethodCommands(*v1, {}, *out);
    return out;
  }();
  return *paths;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  setenv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})", 1);
  if (MethodCommands().empty()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto& commands = MethodCommands();
  std::vector<std::string> args = commands[data[0] % commands.size()];
  const std::string_view words(reinterpret_cast<const char*>(data) + 1, size - 1);
  for (std::string_view word : quorix::Lines(words)) args.emplace_back(word);
  // A fresh tree every time: flag values must not carry over from one input to the next.
  std::unique_ptr<cli::Command> v1 =
      cli::engine::BuildVersionGroup(cli::generated::compute::v1::Recipe());
  std::istringstream in("{}");
  std::ostringstream out;
  v1->SetIn(&in);
  v1->SetOut(&out);
  v1->SetErr(&out);
  v1->SetArgs(std::move(args));
  // Run as the program's runs are, with the run's record, so that what a run reads of it
  // has its answer.
  ExecuteContextC(*v1,
                  cli::WithDeps(cli::testing_tree::RootContext(), std::make_shared<cli::Deps>()));
  return 0;
}
