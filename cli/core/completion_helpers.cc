#include "cli/core/completion_helpers.h"

#include <fmt/format.h>

#include "base/text.h"
#include "cli/core/completion.h"

namespace quorix::cli {
namespace {

void MustRegister(Command& cmd, std::string_view flag_name, CompletionFunc fn) {
  Status s = cmd.RegisterFlagCompletionFunc(flag_name, std::move(fn));
  if (!s) {
    flags::FatalDefinitionError(fmt::format("register flag completion for {} flag: {}",
                                            Quote(flag_name), s.error().Message()));
  }
}

// Whether `flag` is a persistent flag of the command or of an ancestor (not one of the
// command's own flags).
bool IsPersistentOnPath(Command& cmd, const flags::Flag& flag) {
  for (Command* c = &cmd; c != nullptr; c = c->Parent()) {
    if (c->PersistentFlags().Lookup(flag.Name()) == &flag) return true;
  }
  return false;
}

}  // namespace

void RegisterFileAutocompletion(Command& cmd, std::string_view flag_name) {
  MustRegister(cmd, flag_name, [](Command&, Args, std::string_view) {
    return Completions{{}, kShellCompDirectiveDefault};
  });
}

CompletionFunc ProfilesArgsFunction(ProfileLister list_profiles) {
  return [list_profiles = std::move(list_profiles)](Command& cmd, Args, std::string_view) {
    Result<std::vector<std::string>> names = list_profiles(cmd);
    if (!names) return Completions{{}, kShellCompDirectiveError};
    // A TAB ends a candidate's value and starts its description: a name holding one would
    // be offered as another, shorter name. Other controls are left out where candidates
    // are printed.
    std::erase_if(*names, [](const std::string& name) { return name.contains('\t'); });
    return Completions{std::move(*names), kShellCompDirectiveNoFileComp};
  };
}

void SetNoFileFlagCompletions(Command& cmd) {
  // Registered when the flags exist, so that a large tree builds no flags for this.
  cmd.AddFlagsBuilder([](Command& c) {
    std::vector<std::string> names;
    c.Flags().VisitAll([&](const flags::Flag& f) {
      if (FlagCompletionFuncOf(f) == nullptr && !IsPersistentOnPath(c, f))
        names.emplace_back(f.Name());
    });
    for (const std::string& name : names) MustRegister(c, name, NoFileCompletions);
  });
}

void SetNoFileCompletionFunc(Command& cmd) {
  SetNoFileFlagCompletions(cmd);
  if (!cmd.ValidArgs().empty() || cmd.ValidArgsFunction()) return;
  for (const auto& child : cmd.Commands()) {
    if (child->IsAvailableCommand()) return;
  }
  cmd.SetValidArgsFunction(FlagNameCompletions);
}

Completions FlagNameCompletions(Command& c, Args, std::string_view) {
  Completions out{{}, kShellCompDirectiveNoFileComp};
  c.FlagsInScope().VisitAll([&](const flags::Flag& f) {
    const std::string_view type = f.value().Type();
    // Flags that may be repeated stay offered.
    if (!f.Changed() || type.ends_with("Slice") || type == "stringToString") {
      out.items.push_back(fmt::format("--{}", f.Name()));
    }
  });
  return out;
}

bool IsFlagNameCompletions(const CompletionFunc& fn) {
  using Plain = Completions (*)(Command&, Args, std::string_view);
  const Plain* p = fn.target<Plain>();
  return p != nullptr && *p == &FlagNameCompletions;
}

}  // namespace quorix::cli
