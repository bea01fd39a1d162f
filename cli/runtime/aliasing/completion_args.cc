#include "cli/runtime/aliasing/completion_args.h"

#include <iterator>

#include "cli/core/completion.h"
#include "cli/core/walk.h"
#include "cli/runtime/aliasing/alias.h"

namespace quorix::cli::aliasing {

std::optional<std::vector<std::string>> RewriteCompletionArgs(Command& root,
                                                              std::span<const std::string> args) {
  if (args.size() < 2) return std::nullopt;
  if (args[0] != kShellCompRequestCmd && args[0] != kShellCompNoDescRequestCmd) {
    return std::nullopt;
  }
  const std::span<const std::string> typed = args.subspan(1, args.size() - 2);
  ResolvedLine line = Resolve(root, typed);
  if (!line.status || line.broken_alias) return std::nullopt;
  std::vector<std::string> out;
  out.push_back(args[0]);
  if (!line.aliases.empty()) {
    // The line the last alias's run executes: its original's path, then the words left.
    std::vector<std::string> unaliased = UnaliasedWords(line);
    out.insert(out.end(), std::make_move_iterator(unaliased.begin()),
               std::make_move_iterator(unaliased.end()));
  } else {
    out.insert(out.end(), typed.begin(), typed.end());
  }
  out.push_back(args.back());
  return out;
}

}  // namespace quorix::cli::aliasing
