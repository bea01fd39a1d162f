// The passes that finish the assembled command tree at start-up, run once, in order:
//
//   1 AddNonLocalAliases   aliases that commands ask for elsewhere in the tree
//   2 LiftV1Commands       the commands of every `v1` level move up one level; an alias of
//                          each stays under `v1` (quorix compute v1 disk → compute disk)
//   3 FixAliases           alias paths and short texts follow the moved commands
//   4 CheckDuplicates      no group has two children of one name or alias
//   5 RemoveEmptyGroups    groups marked remove_if_no_child_commands that ended up empty
//                          go, and so do aliases of removed commands
//   6 SetDefaultHooks      the default pre-run and post-run of every command
//   7 WrapPositionalArgs   positional-argument errors become bad input
//   8 SetCompletionDefaults  no file names for flags without a completion of their own
//   9 InstallHelp          the program's help function on every command
//
// The passes are also consistency checks of the built-in command set: a violation is
// returned as an error of kind TreeError, which the entry prints before it exits with
// status 2. No user input reaches them.
//
// They keep start-up cheap: none of them builds a command's flags; where a pass must
// reach the flags it adds a flags builder.
#ifndef QUORIX_MAIN_TREE_PASSES_H_
#define QUORIX_MAIN_TREE_PASSES_H_

#include <functional>
#include <memory>
#include <string_view>

#include "base/result.h"
#include "cli/core/command.h"

namespace quorix::startup {

/// A fault of the built-in command tree found at start-up (exit status 2).
struct TreeError : ErrorKind {};

/// The default run hooks made for one command.
struct DefaultHooks {
  cli::RunFunc pre_run;
  cli::RunFunc post_run;
};

/// Makes the default hooks of one command (called once per command that lacks a pre-run
/// or a post-run of its own).
using DefaultHooksFactory = std::function<DefaultHooks(cli::Command& cmd)>;

/// Installs the program's help function on one command.
using HelpInstaller = std::function<void(cli::Command& cmd)>;

struct TreePassOptions {
  /// Pass 6; without a factory no hooks are installed.
  DefaultHooksFactory hooks;
  /// Pass 9; without an installer the framework's help stays.
  HelpInstaller install_help;
};

/// Runs the nine passes over the tree of `root`, in order; the first violation stops them.
Status RunTreePasses(cli::Command& root, const TreePassOptions& options);

/// Visits `cmd` and every command below it, children first, children in name order. The
/// children visited are those a command had when its visit began. A visit that fails
/// ends the walk with its error.
Status WalkPostOrder(cli::Command& cmd, const std::function<Status(cli::Command&)>& visit);

/// A group that a pass makes: use line `name`, no arguments, removed when it ends up
/// empty, shows its help when run.
std::unique_ptr<cli::Command> NewIntermediateGroup(std::string_view name);

// The passes one by one, each a full walk from `root`.
Status AddNonLocalAliases(cli::Command& root);
Status LiftV1Commands(cli::Command& root);
Status FixAliases(cli::Command& root);
Status CheckDuplicates(cli::Command& root);
Status RemoveEmptyGroups(cli::Command& root);
Status SetDefaultHooks(cli::Command& root, const DefaultHooksFactory& factory);
Status WrapPositionalArgs(cli::Command& root);
Status SetCompletionDefaults(cli::Command& root);
Status InstallHelp(cli::Command& root, const HelpInstaller& install);

}  // namespace quorix::startup

#endif  // QUORIX_MAIN_TREE_PASSES_H_
