// Shell completion through aliases, as a line without them: a completion request whose
// typed words name an alias, rewritten to the words of the alias's original. The request
// itself completes after the run's walk, which goes on from an alias's original
// (ResolveRun, execute.h); this is the line without aliases that it offers the same as,
// which the tests hold it to.
#ifndef QUORIX_CLI_RUNTIME_ALIASING_COMPLETION_ARGS_H_
#define QUORIX_CLI_RUNTIME_ALIASING_COMPLETION_ARGS_H_

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/core/command.h"

namespace quorix::cli::aliasing {

/// The arguments to set on the root for a completion request (`args` are the process's
/// arguments after the program name), or nothing to leave them as they are.
///
/// Only a request ("__complete" or "__completeNoDesc" first, at least two arguments) is
/// rewritten. The words between the request word and the last argument are resolved
/// from the root; while they name an alias, they are replaced by the original's path
/// followed by the words the lookup left over. The last argument (the word being
/// completed) is never changed.
std::optional<std::vector<std::string>> RewriteCompletionArgs(Command& root,
                                                              std::span<const std::string> args);

}  // namespace quorix::cli::aliasing

#endif  // QUORIX_CLI_RUNTIME_ALIASING_COMPLETION_ARGS_H_
