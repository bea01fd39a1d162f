// A small program with a command tree, for the tests that complete words through the real
// shell scripts: `testprog completion bash` prints the script, `testprog __complete ...`
// answers it.
#include <cstdlib>
#include <string>
#include <vector>

#include "base/environment.h"
#include "cli/core/args.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/completion.h"
#include "cli/core/execute.h"
#include "cli/core/process_args.h"
#include "cli/core/testing/execute_line.h"
#include "tests/testmain/live_environment.h"

namespace {

using quorix::Ok;
using quorix::Status;
using namespace quorix::cli;

std::unique_ptr<Command> Leaf(Text use, Text short_text) {
  auto cmd = std::make_unique<Command>(std::move(use));
  cmd->SetShort(std::move(short_text));
  cmd->SetRun([](CommandRun&, Args) -> Status { return Ok(); });
  return cmd;
}

}  // namespace

int main(int argc, char** argv) {
  // As the entry does: the driven code reads the live environment.
  quorix::SetProcessEnvironment(quorix::testing::LiveEnvironment());
  SetProcessArgs(argc, argv);
  std::string profile, config, format, label, input, name;
  bool all = false;

  Command root("testprog");
  root.SetShort("A program to complete.");
  root.SetSilenceErrors(true);
  root.SetSilenceUsage(true);
  root.PersistentFlags().StringVar(&profile, {"profile", 'p'}, "", "Profile.");
  (void)root.RegisterFlagCompletionFunc(
      "profile", FixedCompletions({"dev", "prod"}, kShellCompDirectiveNoFileComp));

  Command& disk = root.AddCommand(std::make_unique<Command>("disk"));
  disk.SetShort("Manage disks.");
  Command& get = disk.AddCommand(Leaf("get [id]", "Get a disk."));
  get.SetArgsValidator(MaximumNArgs(1));
  get.Flags().StringVar(&format, "format", "", "Output format.");
  get.Flags().StringVar(&config, "config", "", "Config file.");
  get.Flags().StringVar(&label, "label", "", "Label.");
  get.Flags().StringVar(&name, "name", "", "Name.");
  get.Flags().BoolVar(&all, "all", false, "All.");
  (void)get.RegisterFlagCompletionFunc(
      "format", FixedCompletions({"json\tJSON", "yaml\tYAML"}, kShellCompDirectiveNoFileComp));
  (void)get.RegisterFlagCompletionFunc(
      "label",
      FixedCompletions({"env:prod", "env:dev", "team:core"}, kShellCompDirectiveNoFileComp));
  (void)get.RegisterFlagCompletionFunc(
      "name", FixedCompletions({"my disk", "other"}, kShellCompDirectiveNoFileComp));
  get.SetValidArgsFunction([](Command&, Args args, std::string_view) {
    if (!args.empty()) return Completions{{}, kShellCompDirectiveNoFileComp};
    return Completions{{"d1\tfirst disk", "d2\tsecond disk"}, kShellCompDirectiveNoFileComp};
  });
  disk.AddCommand(Leaf("list", "List disks."));

  Command& files = root.AddCommand(Leaf("files", "Work with files."));
  files.Flags().StringVar(&input, "in", "", "Input file.");
  (void)files.RegisterFlagCompletionFunc("in", FileExtensionCompletions({"yaml"}));
  Command& prefix = root.AddCommand(Leaf("prefix", "Completes without a space."));
  prefix.SetValidArgsFunction([](Command&, Args, std::string_view) {
    return Completions{{"key="}, kShellCompDirectiveNoSpace | kShellCompDirectiveNoFileComp};
  });

  return Execute(root) ? 0 : 1;
}
