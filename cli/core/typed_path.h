// What a run's line typed for its command: the word that called it and the path typed to
// it, through the aliases on the way. Both are read from the line the run hands the command
// it runs, in its context (ResolvedLine, WithLine), so that help, completion and error texts
// name the command as the user did without the tree keeping any of it.
//
//   Execute(root);            // "quorix compute vm get --help", vm an alias of compute instance
//   CalledAs(get);             // "get"
//   TypedPath(get);            // "quorix compute vm get"
//   AliasesPassed(get);        // {&vm}
#ifndef QUORIX_CLI_CORE_TYPED_PATH_H_
#define QUORIX_CLI_CORE_TYPED_PATH_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/core/command.h"
#include "cli/core/command_run.h"
#include "cli/core/execute.h"
#include "cli/core/resolved_line.h"

namespace quorix::cli {

/// The name or alias by which `line` called `cmd`: for the command it reaches, the word that
/// named it last, else its name (a root, a command reached at an alias's original); for a
/// completion request, the request's word. Empty for any other command.
std::string_view CalledAs(const ResolvedLine& line, const Command& cmd);
/// The same for the line in `cmd`'s context; empty when it has none (no run reached it).
std::string_view CalledAs(const Command& cmd);
std::string_view CalledAs(const CommandRun& run);

/// The path typed up to the word at `end` (exclusive) of `line`: the path of the command the
/// walk started from, then the name of the command each command word named (an alias
/// command's own name where the line went through one).
std::string TypedPath(const ResolvedLine& line, size_t end);
/// The path typed to the command `line` reaches: all its command words.
std::string TypedPath(const ResolvedLine& line);
/// The path typed to `cmd` by the line in its context, where that line reached it; else its
/// path.
std::string TypedPath(const Command& cmd);
std::string TypedPath(const CommandRun& run);
/// The words the forms above that read a line have read, in this process so far: a reader
/// that builds the path anew at each word of a line reads the square of its words, and the
/// tests hold the readers to about one reading of each word.
size_t TypedPathWordsRead();
/// The aliases the line in `cmd`'s context passed on its way to `cmd`, first passed first;
/// none where that line did not reach it.
std::vector<const Command*> AliasesPassed(const Command& cmd);
std::vector<const Command*> AliasesPassed(const CommandRun& run);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_TYPED_PATH_H_
