// Test helpers: a command tree made as a root is, with captured streams, and running a
// command line in it.
#ifndef QUORIX_CLI_CORE_TESTING_TEST_TREE_H_
#define QUORIX_CLI_CORE_TESTING_TEST_TREE_H_

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/execute.h"
#include "cli/core/testing/execute_line.h"
#include "cli/core/testing/root_context.h"

namespace quorix::cli::testing_tree {

/// A command with a run function that records the command and its arguments.
inline std::unique_ptr<Command> Leaf(Text use, std::vector<std::string>* log = nullptr) {
  auto cmd = std::make_unique<Command>(std::move(use));
  cmd->SetRun([log](CommandRun& c, Args args) -> Status {
    if (log != nullptr) {
      std::string line = c.CommandPath();
      for (const std::string& a : args) line += " <" + a + ">";
      log->push_back(line);
    }
    return Ok();
  });
  return cmd;
}

/// A root made as a root is (MadeAsRoot), with the program's help flag (WithHelpFlag) where
/// it defines none, whose output and error streams are captured. A tree runs
/// one line (execute.h): made from `make`, the fixture makes a new tree for each line after the
/// first, so that a test runs its lines one after another, each on a tree of its own, which `root`
/// is until the next line.
struct Captured {
  explicit Captured(std::unique_ptr<Command> r) : root(std::move(r)) { Capture(); }
  explicit Captured(std::function<std::unique_ptr<Command>()> make) : make_(std::move(make)) {
    root = make_();
    Capture();
  }
  /// Runs `args` from the root.
  ExecuteResult Run(std::vector<std::string> args) {
    if (ran_ && make_) {
      root = make_();
      Capture();
    }
    ran_ = true;
    out.str("");
    err.str("");
    root->SetArgs(std::move(args));
    return ExecuteC(*root);
  }

  std::unique_ptr<Command> root;
  std::ostringstream out;
  std::ostringstream err;

 private:
  void Capture() {
    MadeAsRoot(*root);
    // The program's help flag, unless the tree defines one of its own: defined with the
    // root's other flags, when they are first needed.
    root->AddFlagsBuilder([this](Command& c) {
      if (c.PersistentFlags().Lookup("help") == nullptr && c.Flags().Lookup("help") == nullptr)
        WithHelpFlag(c, &help_);
    });
    root->SetOut(&out);
    root->SetErr(&err);
  }
  std::function<std::unique_ptr<Command>()> make_;
  bool ran_ = false;
  bool help_ = false;  // bound to the help flag of the trees that define none
};

}  // namespace quorix::cli::testing_tree

#endif  // QUORIX_CLI_CORE_TESTING_TEST_TREE_H_
