// Alias commands: commands that stand for another command (their target) elsewhere in the
// tree.
//
// An alias is a real command with a name and place of its own. Its help and short text
// speak of the target, and running it runs the root again with the target's path words
// in place of its own, so the target's hooks, argument checks and flag parsing apply.
// The context of that second run records the alias, so that help and error texts can
// show the path the user typed (UsedPath).
//
// The link from an alias to its target is the `alias_of` annotation (the target's path
// below the root); everything that follows an alias resolves it with ResolveOriginal, so
// an alias keeps working after its target moved and pass over pass repaired the path.
//
//   root.AddCommand(NewAlias(instance, "vm"));        // quorix compute vm → compute instance
//   Command* original = ResolveOriginal(vm);          // the instance group
//   UsedPath(get.GetContext(), get);                  // "quorix compute vm get"
//   ResolveCommandWords(root, ctx, {"compute", "vm", "get"}).command;  // compute instance get
#ifndef QUORIX_CLI_RUNTIME_ALIASING_ALIAS_H_
#define QUORIX_CLI_RUNTIME_ALIASING_ALIAS_H_

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "cli/core/command.h"
#include "cli/core/context.h"

namespace quorix::cli::aliasing {

/// A new alias of `target` (or of what `target` finally stands for, when it is an alias
/// itself) whose use line is `use`. Not attached: the caller adds it under a parent.
std::unique_ptr<Command> NewAlias(Command& target, Text use);

/// What makes a command with an `alias_of` annotation run as an alias: its words reach
/// the original unparsed, its help and usage are the original's, and its flags are the
/// original's, shared when first needed. NewAlias gives these; a tree made from stored
/// texts gives them to its aliases.
void GiveAliasSteps(Command& alias);

/// The command that `cmd` finally stands for: `cmd` itself when it has no `alias_of`,
/// else the command its path leads to (through further aliases); null when the path does
/// not lead to a whole command, or runs in a circle.
Command* ResolveOriginal(Command& cmd);

/// The aliases run on the way to the command of a context, first run first.
struct AliasList {
  std::vector<Command*> aliases;
  /// Whether the context carries a list at all.
  bool found = false;
};

/// A copy of the context's alias list.
AliasList AliasesFromContext(const Context& ctx);

/// A context whose alias list is that of `ctx` with `alias` appended.
Context WithAlias(const Context& ctx, Command* alias);

/// The command's path as the user typed it, through the aliases the context records.
std::string UsedPath(const Context& ctx, const Command& cmd);

/// The first position of `needle` inside `haystack`; 0 when `needle` is empty, -1 when it
/// does not occur.
int SubsliceIndex(std::span<const std::string> haystack, std::span<const std::string> needle);

/// The steps an alias made by NewAlias carries; exposed for tests and for the help layer,
/// which wraps help functions.
Status RunAlias(Command& alias, Args args);
void AliasHelp(Command& alias, Args args);
Status AliasUsage(Command& alias);

/// Where a line of command words leads (ResolveCommandWords): the run's walk
/// (Command::Resolve) through names, aliases and flags, and where it reaches an alias, on
/// from the alias's original with the words left, the alias added to the context's alias
/// list, as the alias's run does (RunAlias). So the command reached is the one a run of
/// those words executes, and the context the one it runs with (help through an alias names
/// the path typed). The help written before the run (main/stored/), the help of an alias
/// asked through `help` (AliasHelp) and the completion through aliases
/// (completion_args.h) resolve here.
struct ResolvedWords {
  /// The deepest command the words reach (the starting command when the first names none;
  /// a broken alias when one stops the walk).
  Command* command = nullptr;
  /// The context given, with every alias passed on the way appended.
  Context context;
  /// The words left for the command reached, as the run hands them to it.
  std::vector<std::string> args;
  /// The walk's error: words that name no command of the root, or (when the root traverses
  /// children) flags on the way that do not parse.
  Status status;
  /// Where the walk went on after the last alias passed, and the words it went on with
  /// (the starting command and no words when no alias was passed). From the root, its path
  /// below the root and those words are the line the alias's run executes.
  Command* continued_from = nullptr;
  std::vector<std::string> continued_words;
  /// Whether an alias on the way was passed.
  bool through_alias = false;
  /// Whether a command on the way, or the one reached, is deprecated (its run warns).
  bool deprecated = false;
  /// Whether an alias on the way leads to no command (a broken alias stops the walk there).
  bool broken_alias = false;
};

/// Follows `words` from `from` with the context `ctx`; see ResolvedWords.
ResolvedWords ResolveCommandWords(Command& from, const Context& ctx,
                                  std::span<const std::string> words);

/// The words of a text split at runs of white space.
std::vector<std::string> Fields(std::string_view text);

/// The words of `cmd`'s path below the root.
std::vector<std::string> PathWordsBelowRoot(const Command& cmd);

}  // namespace quorix::cli::aliasing

#endif  // QUORIX_CLI_RUNTIME_ALIASING_ALIAS_H_
