#include "cli/runtime/aliasing/completion_args.h"

#include "cli/core/annotations.h"
#include "cli/core/completion.h"
#include "cli/runtime/aliasing/alias.h"

namespace quorix::cli::aliasing {
namespace {

// Chains of aliases longer than this are taken for a circle.
constexpr int kMaxRewrites = 32;

}  // namespace

std::optional<std::vector<std::string>> RewriteCompletionArgs(Command& root,
                                                              std::span<const std::string> args) {
  if (args.size() < 2) return std::nullopt;
  if (args[0] != kShellCompRequestCmd && args[0] != kShellCompNoDescRequestCmd) {
    return std::nullopt;
  }
  std::vector<std::string> typed(args.begin() + 1, args.end() - 1);
  for (int i = 0; i < kMaxRewrites; ++i) {
    FindResult found = root.TraverseChildren() ? root.Traverse(typed) : root.Find(typed);
    if (!found.status || found.command == nullptr) return std::nullopt;
    if (!HasAnnotation(*found.command, kAliasOf)) {
      std::vector<std::string> out;
      out.reserve(typed.size() + 2);
      out.push_back(args[0]);
      out.insert(out.end(), typed.begin(), typed.end());
      out.push_back(args.back());
      return out;
    }
    Command* original = ResolveOriginal(*found.command);
    if (original == nullptr) return std::nullopt;
    typed = PathWordsBelowRoot(*original);
    typed.insert(typed.end(), found.args.begin(), found.args.end());
  }
  return std::nullopt;
}

}  // namespace quorix::cli::aliasing
