#include "cli/runtime/unknowncommand/preflight.h"

#include <fmt/format.h>

#include <array>
#include <set>
#include <utility>
#include <vector>

#include "base/excerpt.h"
#include "base/text.h"
#include "cli/core/flag_scope.h"
#include "cli/core/flag_word.h"
#include "cli/core/suggestions.h"
#include "cli/core/typed_path.h"
#include "cli/core/walk.h"

namespace quorix::cli::io {
namespace {

// The first word of these lines belongs to the framework, not to the tree.
constexpr std::array<std::string_view, 4> kSkipped = {"__complete", "__completeNoDesc",
                                                      "completion", "help"};

std::string HelpHint(const std::string& path) {
  return fmt::format("\n\nTo see available options, use:\n    $ {} --help", path);
}

std::string DidYouMean(const std::vector<std::string>& names, std::string_view prefix,
                       bool quoted) {
  if (names.empty()) return "";
  std::string out = ", did you mean ";
  for (size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += " or ";
    out += quoted ? Quote(names[i]) : std::string(prefix) + names[i];
  }
  return out + " ?";
}

// The error for the first name or letter of the flag word at `word` of `line` that `cmd`
// has no flag for, shown under the path typed before it; nothing when it has all. The path
// is built only for the error: built at every flag, a line's cost grows with the square of
// its flags.
Status CheckFlag(const Command& cmd, const ResolvedLine& line, size_t word) {
  const std::string_view arg = line.words[word];
  const FlagWord read = ReadFlagWord(Command::FlagScope(cmd), arg);
  if (read.unknown.empty()) return Ok();
  const std::string path = TypedPath(line, word);
  if (read.unknown_shorthand) {
    return Fail(
        fmt::format("unknown flag -{} for {}{}", read.unknown, Quote(path), HelpHint(path)));
  }
  const std::string_view before = arg.substr(0, arg.find('='));
  return Fail(fmt::format("unknown flag --{} for {}{}{}", Excerpt(read.unknown), Quote(path),
                          SuggestedFlags(cmd, before), HelpHint(path)));
}

}  // namespace

std::string SuggestedCommands(const Command& cmd, std::string_view word) {
  if (!cmd.HasSubCommands()) return "";
  std::vector<std::string> candidates;
  for (const auto& child : cmd.Commands()) {
    candidates.emplace_back(child->Name());
    candidates.insert(candidates.end(), child->Aliases().begin(), child->Aliases().end());
  }
  return DidYouMean(ClosestNames(candidates, word), "", true);
}

std::string SuggestedFlags(const Command& cmd, std::string_view flag) {
  std::set<std::string> names;
  const flags::FlagSet inherited = cmd.InheritedFlags();
  for (const flags::FlagSet* fs :
       {&std::as_const(cmd).Flags(), &std::as_const(cmd).PersistentFlags(), &inherited}) {
    for (const auto& f : fs->Shared()) names.emplace(f->ShownName());
  }
  if (flag.size() >= 2 && flag.starts_with("--")) flag.remove_prefix(2);
  const std::vector<std::string> candidates(names.begin(), names.end());
  return DidYouMean(ClosestNames(candidates, flag), "--", false);
}

namespace {

// The check of a line as it stands; see the file comment.
PreflightResult CheckLine(const ResolvedLine& line) {
  const std::vector<std::string>& args = line.words;
  if (line.request != nullptr || line.command == nullptr ||
      (!args.empty() &&
       std::find(kSkipped.begin(), kSkipped.end(), args.front()) != kSkipped.end())) {
    return {};
  }
  // Each flag is read against the command its words stand after, named as typed: through
  // an alias, the original's, with the alias in the path.
  const Command* cmd = &line.command->Root();
  // A word before the last command word is none the walk asked to name a command: a deeper
  // command read the flags before it otherwise, and the run's parse reports what is amiss.
  size_t last_command = 0;
  for (size_t i = 0; i < args.size(); ++i) {
    if (line.roles[i] == WordRole::kCommand) last_command = i;
  }
  for (size_t i = 0; i < args.size(); ++i) {
    switch (line.roles[i]) {
      case WordRole::kCommand:
        cmd = line.WentOnFrom(i);
        continue;
      case WordRole::kFlag:
        if (Status s = CheckFlag(*cmd, line, i); !s) {
          return {cmd, std::move(s)};
        }
        continue;
      case WordRole::kArgument:
        // "-" stands for a stream; the first other word that names no command ends the check.
        if (args[i] == "-" || i < last_command) continue;
        break;
      case WordRole::kFlagValue:
        continue;
      case WordRole::kEnd:
      case WordRole::kAfterEnd:
        return {};
    }
    if (line.broken_alias) return {};
    // A word below a command without children, or one its check takes, is an argument.
    if (!cmd->HasSubCommands()) return {};
    const std::span<const std::string> rest = std::span(args).subspan(i);
    if (cmd->ArgsValidator() && cmd->ArgsValidator()(*cmd, rest)) return {};
    const std::string path = TypedPath(line, i);
    return {cmd, Fail(fmt::format("unknown command {} for {}{}{}", QuotedExcerpt(args[i]),
                                  Quote(path), SuggestedCommands(*cmd, args[i]), HelpHint(path)))};
  }
  return {};
}

}  // namespace

PreflightResult PreflightUnknownCommand(const ResolvedLine& line) {
  // `help WORDS` is checked as `WORDS --help` is: a word that names no command is told,
  // with its suggestions, not answered by the root's help. The topic's own "help" is the
  // help's, as `help --help` shows it.
  if (const std::optional<ResolvedLine> topic = ResolveHelpTopic(line)) return CheckLine(*topic);
  return CheckLine(line);
}

PreflightResult PreflightUnknownCommand(Command& root, std::span<const std::string> args) {
  return PreflightUnknownCommand(Resolve(root, args));
}

}  // namespace quorix::cli::io
