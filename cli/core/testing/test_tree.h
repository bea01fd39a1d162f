// Test helpers: a command tree with captured streams, and running a command line in it.
#ifndef QUORIX_CLI_CORE_TESTING_TEST_TREE_H_
#define QUORIX_CLI_CORE_TESTING_TEST_TREE_H_

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/core/command.h"
#include "cli/core/execute.h"
#include "cli/core/testing/execute_line.h"

namespace quorix::cli::testing_tree {

/// A command with a run function that records the command and its arguments.
inline std::unique_ptr<Command> Leaf(Text use, std::vector<std::string>* log = nullptr) {
  auto cmd = std::make_unique<Command>(std::move(use));
  Command* raw = cmd.get();
  cmd->SetRun([raw, log](Command& c, Args args) -> Status {
    if (log != nullptr) {
      std::string line = c.CommandPath();
      for (const std::string& a : args) line += " <" + a + ">";
      log->push_back(line);
    }
    (void)raw;
    return Ok();
  });
  return cmd;
}

/// A root whose output and error streams are captured.
struct Captured {
  explicit Captured(std::unique_ptr<Command> r) : root(std::move(r)) {
    root->SetOut(&out);
    root->SetErr(&err);
  }
  /// Runs `args` from the root.
  ExecuteResult Run(std::vector<std::string> args) {
    out.str("");
    err.str("");
    root->SetArgs(std::move(args));
    return ExecuteC(*root);
  }

  std::unique_ptr<Command> root;
  std::ostringstream out;
  std::ostringstream err;
};

}  // namespace quorix::cli::testing_tree

#endif  // QUORIX_CLI_CORE_TESTING_TEST_TREE_H_
