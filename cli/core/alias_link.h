// The link from an alias to the command it stands for, and the line without the aliases.
//
// An alias is a command with the `alias_of` annotation (annotations.h): its original's path
// below the root. The walk from a command line to its command (Resolve, walk.h) goes on
// from an alias's original with the words left, so it follows the link here; the line it
// records holds the aliases passed, from which help and errors name the path as typed
// (typed_path.h; cli/runtime/aliasing/alias.h makes aliases).
//
//   Command* original = ResolveOriginal(vm);                 // compute instance
//   UnaliasedWords(Resolve(root, {"compute", "vm", "get"}));  // compute instance get
#ifndef QUORIX_CLI_CORE_ALIAS_LINK_H_
#define QUORIX_CLI_CORE_ALIAS_LINK_H_

#include <string>
#include <vector>

#include "cli/core/command.h"
#include "cli/core/resolved_line.h"

namespace quorix::cli {

/// The command that `cmd` finally stands for: `cmd` itself when it has no `alias_of`,
/// else the command its path leads to (through further aliases); null when the path does
/// not lead to a whole command, or runs in a circle.
Command* ResolveOriginal(Command& cmd);
const Command* ResolveOriginal(const Command& cmd);

/// The words of `cmd`'s path below the root.
std::vector<std::string> PathWordsBelowRoot(const Command& cmd);

/// The line without aliases that leads from the root to the command `line` reaches: the
/// path of its `continued_from` below the root, then its `continued_words`.
std::vector<std::string> UnaliasedWords(const ResolvedLine& line);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_ALIAS_LINK_H_
