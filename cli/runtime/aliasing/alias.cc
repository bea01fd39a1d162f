#include "cli/runtime/aliasing/alias.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "base/text.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/help.h"

namespace quorix::cli::aliasing {
namespace {

const ContextKey<std::vector<Command*>> kAliasKey;

// Longer chains of aliases than this are taken for a circle.
constexpr int kMaxAliasDepth = 32;

// Help of an alias may land on another alias; past this depth the framework's help is
// shown instead of following further.
constexpr int kMaxHelpDepth = 8;
thread_local int help_depth = 0;

// Replaces the first occurrence of `from` in `text` that stands as whole words (starts the
// text or follows a blank, ends the text or precedes a blank) by `to`.
bool ReplaceFirstWords(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return false;
  for (size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + 1)) {
    const size_t end = pos + from.size();
    const bool starts = pos == 0 || text[pos - 1] == ' ';
    const bool ends = end == text.size() || text[end] == ' ';
    if (starts && ends) {
      text.replace(pos, from.size(), to);
      return true;
    }
  }
  return false;
}

void ShowHelp(Command& cmd, const Context& ctx, Args args) {
  cmd.SetContext(ctx);
  // As Command::Help: a flags builder may set what help reads (a generated command's own
  // help template).
  (void)cmd.Flags();
  cmd.GetHelpFunc()(cmd, args);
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

std::vector<std::string> PathWordsBelowRoot(const Command& cmd) {
  std::vector<std::string> words;
  for (const Command* c = &cmd; c->Parent() != nullptr; c = c->Parent()) {
    words.emplace_back(c->Name());
  }
  std::reverse(words.begin(), words.end());
  return words;
}

namespace {

// The words of a text split at runs of white space, as views into it.
void AppendFieldViews(std::string_view text, std::vector<std::string_view>& out) {
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    const size_t start = i;
    while (i < text.size() && !std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i > start) out.push_back(text.substr(start, i - start));
  }
}

// The framework's lookup for words that are all command words (no flags): the deepest
// command they lead to from `root`, and how many words it took. Unlike Find it copies
// nothing, which matters because the start-up passes resolve every alias.
Command* LookUpWords(Command& root, std::span<const std::string_view> words, size_t* consumed) {
  Command* c = &root;
  size_t i = 0;
  for (; i < words.size(); ++i) {
    Command* next = c->ChildNamed(words[i]);
    if (next == nullptr) break;
    c = next;
  }
  *consumed = i;
  return c;
}

}  // namespace

Command* ResolveOriginal(Command& cmd) {
  Command* c = &cmd;
  // Views into the annotations of the aliases on the way, which do not change meanwhile.
  std::vector<std::string_view> left;
  std::vector<std::string_view> words;
  for (int depth = 0; depth < kMaxAliasDepth; ++depth) {
    const std::optional<std::string_view> alias_of = c->Annotation(kAliasOf);
    if (!alias_of) return c;
    words.clear();
    AppendFieldViews(*alias_of, words);
    words.insert(words.end(), left.begin(), left.end());
    // The words are command names (none begins with "-"), so the lookup is the
    // framework's walk through names and aliases; errors of the lookup do not matter,
    // what counts is how far the words lead.
    size_t consumed = 0;
    Command* found = LookUpWords(c->Root(), words, &consumed);
    left.assign(words.begin() + static_cast<std::ptrdiff_t>(consumed), words.end());
    if (found == nullptr) return c;
    if (!left.empty() && !AnnotationNotEmpty(*found, kAliasOf)) return nullptr;
    c = found;
  }
  return nullptr;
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
    for (const auto& f : t->LocalNonPersistentFlags().Shared()) a.Flags().AddFlagIfAbsent(f);
  });
}

ResolvedWords ResolveCommandWords(Command& from, const Context& ctx,
                                  std::span<const std::string> words) {
  ResolvedWords out{.command = &from, .context = ctx, .continued_from = &from};
  // Each pass walks `line` from `start`: the words given, then, from an alias reached, the
  // words left, handed to its original. Every alias takes a word, so the passes end.
  Command* start = &from;
  std::span<const std::string> line = words;
  while (true) {
    FindResult found = start->Resolve(line);
    out.status = std::move(found.status);
    out.args = std::move(found.args);
    out.command = found.command != nullptr ? found.command : start;
    for (Command* c = out.command; c != nullptr; c = c->Parent()) {
      out.deprecated = out.deprecated || !c->Deprecated().empty();
      if (c == start) break;
    }
    if (!out.status || out.command == start || !out.command->Annotation(kAliasOf)) break;
    Command* original = ResolveOriginal(*out.command);
    if (original == nullptr) {
      out.broken_alias = true;
      break;
    }
    out.context = WithAlias(out.context, out.command);
    out.through_alias = true;
    start = original;
    out.continued_from = original;
    out.continued_words = std::move(out.args);
    line = out.continued_words;
  }
  return out;
}

AliasList AliasesFromContext(const Context& ctx) {
  const std::vector<Command*>* list = ctx.Value(kAliasKey);
  if (list == nullptr) return {};
  return AliasList{*list, true};
}

Context WithAlias(const Context& ctx, Command* alias) {
  std::vector<Command*> list;
  if (const std::vector<Command*>* old = ctx.Value(kAliasKey)) list = *old;
  list.push_back(alias);
  return ctx.WithValue(kAliasKey, std::move(list));
}

std::string UsedPath(const Context& ctx, const Command& cmd) {
  std::string path = cmd.CommandPath();
  const std::vector<Command*>* list = ctx.Value(kAliasKey);
  if (list == nullptr || list->empty()) return path;
  const std::string root_name = path.substr(0, path.find(' '));
  for (auto it = list->rbegin(); it != list->rend(); ++it) {
    const Command* alias = *it;
    const std::optional<std::string_view> alias_of = alias->Annotation(kAliasOf);
    if (!alias_of) continue;
    ReplaceFirstWords(path, fmt::format("{} {}", root_name, *alias_of), alias->CommandPath());
  }
  return path;
}

int SubsliceIndex(std::span<const std::string> haystack, std::span<const std::string> needle) {
  if (needle.empty()) return 0;
  if (needle.size() > haystack.size()) return -1;
  // Knuth-Morris-Pratt: failure[i] is the length of the longest proper prefix of
  // needle[0..i] that is also its suffix.
  std::vector<size_t> failure(needle.size(), 0);
  for (size_t i = 1, k = 0; i < needle.size(); ++i) {
    while (k > 0 && needle[i] != needle[k]) k = failure[k - 1];
    if (needle[i] == needle[k]) ++k;
    failure[i] = k;
  }
  for (size_t i = 0, k = 0; i < haystack.size(); ++i) {
    while (k > 0 && haystack[i] != needle[k]) k = failure[k - 1];
    if (haystack[i] == needle[k]) ++k;
    if (k == needle.size()) return static_cast<int>(i + 1 - needle.size());
  }
  return -1;
}

Status RunAlias(Command& alias, Args args) {
  Command* target = ResolveOriginal(alias);
  if (target == nullptr) {
    return Fail(fmt::format("alias {} has no original command", Quote(alias.CommandPath())));
  }
  Command& root = alias.Root();
  std::vector<std::string> words = PathWordsBelowRoot(*target);
  words.insert(words.end(), args.begin(), args.end());
  const Context ctx = WithAlias(alias.GetContext(), &alias);
  // The command the words reach keeps a context it was given by an earlier run; this
  // run's context must reach it all the same.
  FindResult found = root.Resolve(words);
  if (found.status && found.command != nullptr && found.command != &root) {
    found.command->SetContext(ctx);
  }
  root.SetArgs(std::move(words));
  root.SetContext(ctx);
  return root.ExecuteC().status;
}

void AliasHelp(Command& alias, Args args) {
  Command* target = ResolveOriginal(alias);
  if (target == nullptr || help_depth >= kMaxHelpDepth) {
    DefaultHelpFunc(alias, args);
    return;
  }
  ++help_depth;
  struct Leave {
    ~Leave() { --help_depth; }
  } leave;

  const Context ctx = WithAlias(alias.GetContext(), &alias);
  const std::vector<std::string> alias_words = PathWordsBelowRoot(alias);
  const size_t n = alias_words.size() + 1;  // the alias's full path, root word included

  std::vector<std::string> words;
  if (!args.empty()) {
    words.assign(args.begin(), args.end());
  } else {
    // Asked through `help`: take what follows the alias on the command line.
    const std::vector<std::string>& process = ProcessArgs();
    const std::span<const std::string> typed =
        process.empty() ? std::span<const std::string>() : std::span(process).subspan(1);
    const int at = SubsliceIndex(typed, alias_words);
    if (at < 0) {
      ShowHelp(*target, ctx, {});
      return;
    }
    words = alias_words;
    words.insert(words.end(), typed.begin() + at + static_cast<std::ptrdiff_t>(alias_words.size()),
                 typed.end());
    words.emplace_back("--help");
  }

  // Given words begin with the alias's own path below the root; what follows it goes after
  // the target's path. Fewer words than the alias's path add nothing.
  std::vector<std::string> target_words = PathWordsBelowRoot(*target);
  std::vector<std::string> below_target;
  if (words.size() > n - 1) {
    for (auto it = words.begin() + static_cast<std::ptrdiff_t>(n - 1); it != words.end(); ++it) {
      if (*it == "--") break;
      // Flags (--help among them) name no command; the command words lead on.
      if (!it->starts_with('-')) below_target.push_back(*it);
    }
    target_words.insert(target_words.end(), words.begin() + static_cast<std::ptrdiff_t>(n - 1),
                        words.end());
  }
  // The words after the alias resolve from its target as a run of them does, through
  // further aliases too.
  const ResolvedWords found = ResolveCommandWords(*target, ctx, below_target);
  if (found.broken_alias) {
    ShowHelp(*target, ctx, {});
    return;
  }
  ShowHelp(*found.command, found.context, target_words);
}

Status AliasUsage(Command& alias) {
  Command* target = ResolveOriginal(alias);
  if (target == nullptr) return DefaultUsageFunc(alias);
  return target->GetUsageFunc()(*target);
}

}  // namespace quorix::cli::aliasing
