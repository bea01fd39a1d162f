// Alias commands: commands that stand for another command (their target) elsewhere in the
// tree.
//
// An alias is a real command with a name and place of its own. Its help and short text
// speak of the target. A command line's walk (Resolve, walk.h) goes on from the target
// with the words after the alias, so a run through it runs the command those words reach
// there, with its hooks, argument checks and flag parsing. The line of that run records the
// alias, so that help and error texts can show the path the user typed (typed_path.h).
//
// The link from an alias to its target is the `alias_of` annotation (the target's path
// below the root); everything that follows an alias resolves it with ResolveOriginal, so
// an alias keeps working after its target moved and pass over pass repaired the path.
//
//   root.AddCommand(NewAlias(instance, "vm"));        // quorix compute vm → compute instance
//   Command* original = ResolveOriginal(vm);          // the instance group
//   Resolve(root, {"compute", "vm", "get"}).command;   // compute instance get
#ifndef QUORIX_CLI_RUNTIME_ALIASING_ALIAS_H_
#define QUORIX_CLI_RUNTIME_ALIASING_ALIAS_H_

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/core/alias_link.h"
#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/context.h"
#include "cli/core/walk.h"

namespace quorix::cli::aliasing {

/// A new alias of `target` (or of what `target` finally stands for, when it is an alias
/// itself) whose use line is `use`. Not attached: the caller adds it under a parent.
std::unique_ptr<Command> NewAlias(Command& target, Text use);

/// What makes a command with an `alias_of` annotation run as an alias: its words reach
/// the original unparsed, its help and usage are the original's, and its flags are the
/// original's, shared when first needed. NewAlias gives these; a tree made from stored
/// texts gives them to its aliases.
void GiveAliasSteps(Command& alias);

// The link to the original lives with the walk that follows it (cli/core/alias_link.h).
using cli::PathWordsBelowRoot;
using cli::ResolveOriginal;

/// The steps an alias made by NewAlias carries; exposed for tests and for the help layer,
/// which wraps help functions. A run never executes an alias whose original it finds (the
/// walk goes on from the original), so RunAlias reports the broken one. AliasHelp shows the
/// help of the command that `args`, the alias's own path below the root and the words after
/// it, lead to from the original (the original's when none are given), under the path typed;
/// the `help` command hands it the words typed after the alias from its walk of the topic.
Status RunAlias(CommandRun& alias, Args args);
void AliasHelp(Command& alias, Args args, std::ostream& out);
Status AliasUsage(const Command& alias, std::ostream& out);

/// The words of a text split at runs of white space.
std::vector<std::string> Fields(std::string_view text);

}  // namespace quorix::cli::aliasing

#endif  // QUORIX_CLI_RUNTIME_ALIASING_ALIAS_H_
