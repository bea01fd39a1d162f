#include "cli/runtime/aliasing/alias.h"

#include <fmt/format.h>

#include <cctype>

#include "base/text.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/core/help.h"
#include "cli/core/line_run.h"
#include "cli/core/walk.h"

namespace quorix::cli::aliasing {
namespace {

// Help of an alias may land on another alias; past this depth the framework's help is
// shown instead of following further. The depth counts the alias helps under way on this
// thread's stack: one showing follows the chain by calls within itself, so the count is
// the thread's, back at zero once the showing ends.
constexpr int kMaxHelpDepth = 8;
thread_local int help_depth = 0;

// The help of `cmd` shown in `ctx`: a showing (cli/core/line_run.h), which leaves the
// command's own context as it was.
void ShowHelp(Command& cmd, const Context& ctx, Args args, std::ostream& out) {
  LineRun showing(cmd, ctx);
  // As Command::Help: a flags builder may set what help reads (a generated command's own
  // help template).
  (void)cmd.Flags();
  cmd.GetHelpFunc()(cmd, args, out);
}

}  // namespace

std::vector<std::string> Fields(std::string_view text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i > start) words.emplace_back(text.substr(start, i - start));
  }
  return words;
}

std::unique_ptr<Command> NewAlias(Command& given, Text use) {
  Command* resolved = ResolveOriginal(given);
  Command& target = resolved != nullptr ? *resolved : given;

  auto alias = std::make_unique<Command>(std::move(use));
  std::string short_text = fmt::format("an alias of {}", Quote(target.CommandPath()));
  if (!target.Short().empty()) {
    short_text += " \u2014 ";
    short_text += target.Short();
  }
  if (!short_text.ends_with('.')) short_text += '.';
  short_text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(short_text[0])));
  alias->SetShort(std::move(short_text));

  CommandAnnotations annotations = target.Annotations();
  std::string alias_of;
  for (const std::string& w : PathWordsBelowRoot(target)) {
    if (!alias_of.empty()) alias_of += ' ';
    alias_of += w;
  }
  annotations.Set(kAliasOf, std::move(alias_of));
  alias->SetAnnotations(std::move(annotations));

  alias->SetGroupID(target.GroupID());
  alias->SetExample(target.Example());
  alias->SetLong(target.Long());
  alias->SetBashCompletionFunction(target.BashCompletionFunction());
  alias->SetDeprecated(target.Deprecated());
  alias->SetVersion(target.Version());
  alias->SetAllowUnknownFlags(target.AllowUnknownFlags());
  alias->SetCompletionOptions(target.GetCompletionOptions());
  alias->SetTraverseChildren(target.TraverseChildren());
  alias->SetHidden(target.Hidden());
  alias->SetSilenceErrors(target.SilenceErrors());
  alias->SetSilenceUsage(target.SilenceUsage());
  alias->SetDisableAutoGenTag(target.DisableAutoGenTag());
  alias->SetDisableSuggestions(target.DisableSuggestions());
  alias->SetDisableFlagsInUseLine(target.DisableFlagsInUseLine());
  alias->SetSuggestionsMinimumDistance(target.SuggestionsMinimumDistance());

  GiveAliasSteps(*alias);
  return alias;
}

void GiveAliasSteps(Command& alias) {
  // Every word after the alias reaches the target's run unparsed.
  alias.SetDisableFlagParsing(true);
  alias.SetArgsValidator(ArbitraryArgs);
  alias.SetRun(RunAlias);
  alias.SetHelpFunc(AliasHelp);
  alias.SetUsageFunc(AliasUsage);

  // The target's flags serve the alias's help and completion. They are shared when the
  // alias's flags are first needed, so that making aliases builds no flag sets.
  alias.AddFlagsBuilder([](Command& a) {
    Command* t = ResolveOriginal(a);
    if (t == nullptr || t == &a) return;
    for (const auto& f : t->PersistentFlags().Shared()) a.PersistentFlags().AddFlagIfAbsent(f);
    const flags::FlagSet own = t->LocalNonPersistentFlags();
    for (const auto& f : own.Shared()) a.Flags().AddFlagIfAbsent(f);
  });
}

Status RunAlias(CommandRun& alias, Args) {
  // The walk goes on from every original it finds; only a broken alias is run itself.
  return Fail(fmt::format("alias {} has no original command", Quote(alias.CommandPath())));
}

void AliasHelp(Command& alias, Args args, std::ostream& out) {
  Command* target = ResolveOriginal(alias);
  if (target == nullptr || help_depth >= kMaxHelpDepth) {
    DefaultHelpFunc(alias, args, out);
    return;
  }
  ++help_depth;
  struct Leave {
    ~Leave() { --help_depth; }
  } leave;

  // The help is shown under the path typed: the line through the alias, its own path below
  // the root and the words given after it.
  const Context& ctx = alias.GetContext();
  const std::vector<std::string> alias_words = PathWordsBelowRoot(alias);
  if (args.empty()) {
    ShowHelp(*target, WithLine(ctx, Resolve(alias.Root(), alias_words)), {}, out);
    return;
  }
  const size_t n = alias_words.size();
  // Given words begin with the alias's own path below the root; what follows it goes after
  // the target's path. Fewer words than the alias's path add nothing.
  std::vector<std::string> target_words = PathWordsBelowRoot(*target);
  const Args below_target = args.size() > n ? args.subspan(n) : Args();
  target_words.insert(target_words.end(), below_target.begin(), below_target.end());
  // The words after the alias resolve from its target as a run of them does, through
  // further aliases too, its flags (--help among them) and their values naming no command.
  std::vector<std::string> typed = alias_words;
  typed.insert(typed.end(), below_target.begin(), below_target.end());
  const ResolvedLine found = Resolve(alias.Root(), typed);
  if (found.broken_alias || found.command == nullptr) {
    ShowHelp(*target, WithLine(ctx, Resolve(alias.Root(), alias_words)), {}, out);
    return;
  }
  Command& shown = *alias.Owned(found.command);
  ShowHelp(shown, WithLine(ctx, found), target_words, out);
}

Status AliasUsage(const Command& alias, std::ostream& out) {
  const Command* target = ResolveOriginal(alias);
  if (target == nullptr) return DefaultUsageFunc(alias, out);
  return target->GetUsageFunc()(*target, out);
}

}  // namespace quorix::cli::aliasing
