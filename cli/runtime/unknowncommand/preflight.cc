#include "cli/runtime/unknowncommand/preflight.h"

#include <fmt/format.h>

#include <array>
#include <set>
#include <vector>

#include "base/excerpt.h"
#include "base/text.h"
#include "cli/core/suggestions.h"

namespace quorix::cli::io {
namespace {

// The first word of these lines belongs to the framework, not to the tree.
constexpr std::array<std::string_view, 4> kSkipped = {"__complete", "__completeNoDesc",
                                                      "completion", "help"};

std::string HelpHint(const std::string& path) {
  return fmt::format("\n\nTo see available options, use:\n    $ {} --help", path);
}

flags::Flag* LookupFlag(Command& cmd, std::string_view name) {
  if (flags::Flag* f = cmd.Flags().Lookup(name)) return f;
  if (flags::Flag* f = cmd.PersistentFlags().Lookup(name)) return f;
  return cmd.InheritedFlags().Lookup(name);
}

flags::Flag* ShorthandFlag(Command& cmd, char letter) {
  if (flags::Flag* f = cmd.Flags().ShorthandLookup(letter)) return f;
  if (flags::Flag* f = cmd.PersistentFlags().ShorthandLookup(letter)) return f;
  return cmd.InheritedFlags().ShorthandLookup(letter);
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

// Whether the argument after `arg` is the value of the flag `arg` names.
Result<bool> FlagTakesNext(Command& cmd, std::string_view arg) {
  const size_t eq = arg.find('=');
  const std::string_view before = arg.substr(0, eq);
  const bool has_value = eq != std::string_view::npos;
  if (before.starts_with("--")) {
    const std::string_view name = before.substr(2);
    const flags::Flag* flag = LookupFlag(cmd, name);
    // The framework answers --help on every command, defined or not.
    if (flag == nullptr && name == "help") return false;
    if (flag == nullptr) {
      const std::string path = cmd.CommandPath();
      return Fail(fmt::format("unknown flag --{} for {}{}{}", Excerpt(name), Quote(path),
                              SuggestedFlags(cmd, before), HelpHint(path)));
    }
    return flag->NoOptDefVal().empty() && !has_value;
  }
  const std::string_view letters = before.substr(1);
  for (size_t i = 0; i < letters.size(); ++i) {
    const flags::Flag* flag = ShorthandFlag(cmd, letters[i]);
    if (flag == nullptr && letters[i] == 'h' && LookupFlag(cmd, "help") == nullptr) continue;
    if (flag == nullptr) {
      const std::string path = cmd.CommandPath();
      return Fail(
          fmt::format("unknown flag -{} for {}{}", letters[i], Quote(path), HelpHint(path)));
    }
    if (!flag->NoOptDefVal().empty()) continue;
    // The rest of the cluster is this flag's value, or else the next argument is.
    if (i + 1 < letters.size()) return false;
    return !has_value;
  }
  return false;
}

}  // namespace

std::string SuggestedCommands(Command& cmd, std::string_view word) {
  if (!cmd.HasSubCommands()) return "";
  std::vector<std::string> candidates;
  for (const auto& child : cmd.Commands()) {
    candidates.emplace_back(child->Name());
    candidates.insert(candidates.end(), child->Aliases().begin(), child->Aliases().end());
  }
  return DidYouMean(ClosestNames(candidates, word), "", true);
}

std::string SuggestedFlags(Command& cmd, std::string_view flag) {
  std::set<std::string> names;
  for (flags::FlagSet* fs : {&cmd.Flags(), &cmd.PersistentFlags(), &cmd.InheritedFlags()}) {
    for (const auto& f : fs->Shared()) names.emplace(f->ShownName());
  }
  if (flag.size() >= 2 && flag.starts_with("--")) flag.remove_prefix(2);
  const std::vector<std::string> candidates(names.begin(), names.end());
  return DidYouMean(ClosestNames(candidates, flag), "--", false);
}

PreflightResult PreflightUnknownCommand(Command& root, std::span<const std::string> args) {
  if (!args.empty() &&
      std::find(kSkipped.begin(), kSkipped.end(), args.front()) != kSkipped.end()) {
    return {};
  }
  Command* cmd = &root;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-") continue;
    if (arg == "--") return {};
    if (arg.starts_with("-")) {
      Result<bool> takes_next = FlagTakesNext(*cmd, arg);
      if (!takes_next) return {cmd, Fail(takes_next.error())};
      if (*takes_next) ++i;
      continue;
    }
    if (Command* child = cmd->ChildNamed(arg)) {
      cmd = child;
      continue;
    }
    if (!cmd->HasSubCommands()) return {};
    if (cmd->ArgsValidator() && cmd->ArgsValidator()(*cmd, args.subspan(i))) return {};
    const std::string path = cmd->CommandPath();
    return {cmd, Fail(fmt::format("unknown command {} for {}{}{}", QuotedExcerpt(arg), Quote(path),
                                  SuggestedCommands(*cmd, arg), HelpHint(path)))};
  }
  return {};
}

}  // namespace quorix::cli::io
