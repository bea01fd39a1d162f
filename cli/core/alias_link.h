// The link from an alias to the command it stands for, and the aliases a run went through.
//
// An alias is a command with the `alias_of` annotation (annotations.h): its original's path
// below the root. The walk from a command line to its command (Command::Resolve) goes on
// from an alias's original with the words left, so it follows the link here; the run then
// carries the aliases passed in its command's context, from which help and errors name the
// path as typed (cli/runtime/aliasing/alias.h makes aliases and names that path).
//
//   Command* original = ResolveOriginal(vm);                 // compute instance
//   Context ctx = WithAlias(cmd.GetContext(), &vm);
//   AliasesFromContext(ctx).aliases;                         // {&vm}
//   Context run = WithAliasesPassed(ctx, root.Resolve(words));  // as the run has it
#ifndef QUORIX_CLI_CORE_ALIAS_LINK_H_
#define QUORIX_CLI_CORE_ALIAS_LINK_H_

#include <string>
#include <vector>

#include "cli/core/command.h"
#include "cli/core/context.h"
#include "cli/core/resolved_line.h"

namespace quorix::cli {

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

/// The words of `cmd`'s path below the root.
std::vector<std::string> PathWordsBelowRoot(const Command& cmd);

/// The line without aliases that leads from the root to the command `line` reaches: the
/// path of its `continued_from` below the root, then its `continued_words`.
std::vector<std::string> UnaliasedWords(const ResolvedLine& line);

/// A context whose alias list is that of `ctx` with the aliases `line` passed appended, as
/// the run hands them to the command it reaches.
Context WithAliasesPassed(const Context& ctx, const ResolvedLine& line);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_ALIAS_LINK_H_
