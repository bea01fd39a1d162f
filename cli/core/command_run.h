// CommandRun: what a step of a command's run is handed (the run function and the hooks around
// it, command_hooks.h): the run's flags as it parsed them, its context, its streams and what
// its command says of itself (name, path, annotations, help), and no command of the tree that
// may change nor any of the tree's flag sets. What a step reads of its line it reads here, so
// the compiler keeps a step on the run's own flags and context.
//
//   cmd->SetRun([](CommandRun& run, Args args) {
//     if (run.RunFlags().Changed("name")) ...
//     return RunThing({.io = CommandIO(run)});  // command_io.h
//   });
//
// A CommandRun is a view of the LineRun in progress (line_run.h); it lives as long as the step
// it is handed to.
#ifndef QUORIX_CLI_CORE_COMMAND_RUN_H_
#define QUORIX_CLI_CORE_COMMAND_RUN_H_

#include <initializer_list>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/core/context.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli {

class Command;
class LineRun;

/// A step's view of the run in progress; see the file comment.
class CommandRun {
 public:
  /// The view of `run`, which has parsed its command's flags.
  explicit CommandRun(LineRun& run);
  CommandRun(const CommandRun&) = delete;
  CommandRun& operator=(const CommandRun&) = delete;

  /// The flags as the run parsed them: the flags in its command's scope, which of them were
  /// given and the words left.
  flags::FlagSet& RunFlags() const;
  /// The run's context: the one it started with and what its steps added.
  const Context& GetContext() const;
  /// Makes `ctx`, derived from GetContext(), the run's context for the steps that follow.
  void Extend(Context ctx) const;

  /// The command's streams: the nearest set on its tree, else the process's standard ones.
  std::ostream& OutOrStdout() const;
  std::ostream& ErrOrStderr() const;
  std::istream& InOrStdin() const;
  /// Print and Println write to the nearest set output stream, else standard error; PrintErrln
  /// to ErrOrStderr().
  void Print(std::string_view text) const;
  void Println(std::string_view text) const;
  void PrintErrln(std::string_view text) const;

  /// What the command says of itself.
  std::string_view Name() const;
  /// Names from the root down ("quorix compute disk get").
  std::string CommandPath() const;
  std::string_view Short() const;
  std::optional<std::string_view> Annotation(std::string_view key) const;
  bool HasParent() const;
  bool Runnable() const;
  /// Shows the command's help on its output, within this run.
  Status Help() const;

  /// The path of the command that `names` lead to from the command's parent, child by child
  /// (by name, as listed); nothing for a root or where a name finds no child. What a step may
  /// read of the commands beside it: a path to show.
  std::optional<std::string> PathFromParent(std::initializer_list<std::string_view> names) const;

 private:
  // The core's own steps (the help command's showing of a topic, the completion request)
  // reach the run and its tree (run_internals.h).
  friend class RunInternals;
  Command& command() const;

  LineRun* run_;
};

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_COMMAND_RUN_H_
