// A small tree with the help function installed, for the help tests: runs its arguments
// with a run's warning container, then prints its warnings as the entry does.
// With HELP_TESTBIN_STORED set, that text is the stored page of "quorix disk get", and with
// HELP_TESTBIN_STORED_ALIAS that text is its stored page typed "quorix fetch" (the alias),
// at the width HELP_TESTBIN_STORED_WIDTH or else at this run's help width.
#include <cstdlib>
#include <iostream>
#include <memory>

#include "base/environment.h"
#include "cli/app/deps/deps.h"
#include "cli/app/warnings/process_warnings.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/execute.h"
#include "cli/core/line_run.h"
#include "cli/core/run_environment.h"
#include "cli/core/run_record.h"
#include "cli/core/run_terminals.h"
#include "cli/core/testing/execute_line.h"
#include "cli/runtime/aliasing/alias.h"
#include "cli/runtime/grpc/headers/container.h"
#include "cli/usage/help.h"
#include "cli/usage/template_help.h"
#include "tests/testmain/live_environment.h"

using quorix::cli::Args;
using quorix::cli::Command;
using quorix::cli::CommandRun;
using quorix::cli::Text;

int main(int argc, char** argv) {
  // As the entry does: the live environment, installed and in the root's context.
  quorix::SetProcessEnvironment(quorix::testing::LiveEnvironment());
  quorix::cli::usage::RegisterHelpTemplateFuncs();
  Command root(Text("quorix"));
  // As the entry does: the run's record, its styling read once of that environment.
  root.SetContext(quorix::cli::WithRunRecord(
      quorix::cli::WithEnvironment(root.TreeContext(), quorix::ProcessEnvironment()),
      std::make_shared<quorix::cli::RunRecord>(quorix::cli::StartingRunRecord(
          quorix::ProcessEnvironment(), quorix::cli::AskStandardTerminals()))));
  bool debug = false, help = false;
  root.PersistentFlags().BoolVar(&debug, "debug", false, "enable debug logs");
  // As the entry does: the help flag among the global flags.
  root.PersistentFlags().BoolVar(&help, {"help", 'h'}, false, "show this message");
  auto disk = std::make_unique<Command>(Text("disk"));
  disk->SetShort("Manage disks");
  auto get = std::make_unique<Command>(Text("get [id]"));
  get->SetShort("get a disk\nby its ID");
  get->SetRun([](CommandRun&, Args) { return quorix::Ok(); });
  std::string id;
  get->Flags().StringVar(&id, "id", "", "the ID of the item");
  Command& disk_get = disk->AddCommand(std::move(get));
  root.AddCommand(std::move(disk));
  root.AddCommand(quorix::cli::aliasing::NewAlias(disk_get, Text("fetch [id]")));
  std::vector<Command*> all = {&root};
  for (size_t i = 0; i < all.size(); ++i) {
    for (const auto& c : all[i]->Commands()) all.push_back(c);
  }
  // The page as the documentation model will give it, here its first section.
  quorix::cli::usage::SetMarkdownSource(quorix::cli::usage::NamePage);
  for (Command* c : all) quorix::cli::usage::InstallHelp(*c);
  const char* own = std::getenv("HELP_TESTBIN_STORED");
  const char* aliased = std::getenv("HELP_TESTBIN_STORED_ALIAS");
  if (own != nullptr || aliased != nullptr) {
    const char* width = std::getenv("HELP_TESTBIN_STORED_WIDTH");
    quorix::cli::usage::SetStoredHelpPages(
        width != nullptr ? std::atoi(width) : quorix::cli::usage::HelpWidth(),
        [own, aliased](std::string_view path, std::string_view used, std::ostream& out) {
          if (path != "quorix disk get") return false;
          const char* page = used == path ? own : used == "quorix fetch" ? aliased : nullptr;
          if (page == nullptr) return false;
          out << page;
          return true;
        });
  }

  auto container = std::make_shared<quorix::cli::headers::Container>();
  // As the entry does: the run's call context handed to the run, not set on the root.
  const quorix::cli::Context run = quorix::cli::WithRunCallContext(
      root.TreeContext(),
      quorix::cli::headers::ContextWithContainer(vosdk::conn::CallContext(), container));
  std::vector<std::string> args(argv + 1, argv + argc);
  root.SetArgs(args);
  const quorix::cli::ExecuteResult result = ExecuteContextC(root, run);
  // As the entry does: the warnings in the run's context as it ended.
  Command& ran = result.command != nullptr ? *result.command : root;
  quorix::cli::LineRun ended(ran, result.context);
  quorix::cli::warnings::ProcessWarnings(ran, *container);
  return result.status ? 0 : 1;
}
