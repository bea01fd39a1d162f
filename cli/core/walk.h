// The walk: the one way from the words of a command line to the command they name.
//
//   ResolvedLine line = Resolve(root, {"compute", "disk", "get", "--format", "json", "d1"});
//   line.command;   // compute disk get
//   line.roles[4];  // WordRole::kFlagValue: "json" is the value of --format
//   line.args;      // {"--format", "json", "d1"}: the words left for the command
//
// From a command, each word that is no flag names a child, by name or alias; the walk goes
// to the deepest command the words lead to, and at an alias on from the alias's original
// (alias_link.h) with the words left. Which word is a flag or a flag's value is the rule of
// flag_word.h, read with the flags in the scope of the command the walk stands on
// (flag_scope.h). When the root traverses children (Command::SetTraverseChildren) the
// flags before each command word are for the command they follow to parse; else they stay
// among the words left for the command reached.
//
// It only reads: it adds no command and parses no flag (it makes the children and flags it
// reads that are still to be made, as any reader does). What it saw is a ResolvedLine
// (resolved_line.h), which everything that asks about the line reads instead of walking
// again: the run (execute.h), the completion, the check before the run, the command path
// that calls report, the help.
#ifndef QUORIX_CLI_CORE_WALK_H_
#define QUORIX_CLI_CORE_WALK_H_

#include <optional>

#include "cli/core/command.h"
#include "cli/core/resolved_line.h"

namespace quorix::cli {

/// Walks `args` from `from`; see the file comment.
ResolvedLine Resolve(const Command& from, Args args);

/// The walk of the topic a line of the root's `help` command asks about: its arguments
/// walked from the root, as `help WORDS` asks what `WORDS --help` does; a word after "--"
/// stays an argument there, a flag's form or not. None when the line reaches no help
/// command or is a completion request.
std::optional<ResolvedLine> ResolveHelpTopic(const ResolvedLine& line);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_WALK_H_
