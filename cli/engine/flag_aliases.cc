#include "cli/engine/flag_aliases.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/engine/naming.h"
#include "cli/flags/normalization_switch.h"
#include "cli/usage/entry.h"
#include "cli/usage/flag_usage.h"

namespace quorix::cli::engine {

namespace {

std::vector<usage::FlagAlias> RecipeAliases(const MethodRecipe* recipe) {
  std::vector<usage::FlagAlias> aliases;
  if (recipe == nullptr) return aliases;
  for (const FlagAliasRecipe& a : recipe->flag_aliases) {
    aliases.push_back({.Alias = std::string(a.alias),
                       .Flag = std::string(a.flag),
                       .HideOriginal = a.hide_original,
                       .Hidden = a.hidden});
  }
  return aliases;
}

// Each flag whose generated name help replaces by an alias is named so by errors too (by
// the help's own rule). Derived aliases are hidden and replace nothing.
void SetShownNames(const MethodRecipe* recipe, const flags::FlagSet& request_flags) {
  const std::vector<usage::FlagAlias> aliases = RecipeAliases(recipe);
  for (const usage::FlagAlias& a : aliases) {
    flags::Flag* flag = request_flags.Lookup(a.Flag);
    if (flag == nullptr) continue;
    auto [names, hides] = usage::AliasesForFlag(*flag, aliases);
    if (hides && !names.empty()) flag->SetShownName(Text(names.front()));
  }
}

}  // namespace

Text FlagAliasesAnnotation(const MethodRecipe* recipe, std::span<const DerivedFlagAlias> derived) {
  const bool from_recipe = recipe != nullptr && !recipe->flag_aliases.empty();
  if (!from_recipe && derived.empty()) return Text::Borrowed("null");
  std::vector<usage::FlagAlias> aliases = RecipeAliases(recipe);
  if (derived.empty()) return Text(usage::MarshalFlagAliases(aliases));
  // Derived aliases are always hidden and never replace the generated name, so their
  // objects carry only these three members.
  nlohmann::ordered_json out =
      aliases.empty() ? nlohmann::ordered_json::array()
                      : nlohmann::ordered_json::parse(usage::MarshalFlagAliases(aliases));
  for (const DerivedFlagAlias& a : derived) {
    nlohmann::ordered_json item;
    item["alias"] = a.alias;
    item["flag"] = a.flag;
    item["hidden"] = true;
    out.push_back(std::move(item));
  }
  return Text(out.dump());
}

std::vector<DerivedFlagAlias> DerivedDigitAliases(const flags::FlagSet& request_flags,
                                                  const PackageProfile& profile) {
  std::vector<DerivedFlagAlias> out;
  if (profile.digit_flag_aliases != DigitFlagAliases::kHyphenBeforeDigits) return out;
  for (const auto& f : request_flags.Shared()) {
    std::string alias = HyphenBeforeDigits(f->Name());
    // An alias spelled like another flag would take that flag's name away from it.
    if (alias == f->Name() || request_flags.Lookup(alias) != nullptr) continue;
    out.push_back({std::move(alias), std::string(f->Name())});
  }
  std::sort(out.begin(), out.end(),
            [](const DerivedFlagAlias& a, const DerivedFlagAlias& b) { return a.alias < b.alias; });
  return out;
}

std::string NormalizeFlagName(std::span<const FlagAliasRecipe> aliases, std::string_view name) {
  if (!flags::SkipFlagNormalization().load(std::memory_order_relaxed)) {
    for (const FlagAliasRecipe& a : aliases) {
      if (a.alias == name) return std::string(a.flag);
    }
  }
  return std::string(name);
}

void InstallFlagAliases(flags::FlagSet& flags, const MethodRecipe* recipe) {
  if (recipe == nullptr || recipe->flag_aliases.empty()) return;
  flags.SetNormalizeFunc([aliases = recipe->flag_aliases](std::string_view name) {
    return NormalizeFlagName(aliases, name);
  });
}

void InstallFlagAliases(Command& cmd, const MethodRecipe* recipe,
                        const flags::FlagSet& request_flags, const PackageProfile& profile) {
  SetShownNames(recipe, request_flags);
  std::vector<DerivedFlagAlias> derived = DerivedDigitAliases(request_flags, profile);
  if (derived.empty()) {
    InstallFlagAliases(cmd.Flags(), recipe);
    return;
  }
  cmd.SetAnnotation(kFlagAliases, FlagAliasesAnnotation(recipe, derived));
  std::span<const FlagAliasRecipe> listed;
  if (recipe != nullptr) listed = recipe->flag_aliases;
  cmd.Flags().SetNormalizeFunc(
      [listed, derived = std::move(derived)](std::string_view name) -> std::string {
        if (flags::SkipFlagNormalization().load(std::memory_order_relaxed))
          return std::string(name);
        for (const DerivedFlagAlias& a : derived) {
          if (a.alias == name) return a.flag;
        }
        return NormalizeFlagName(listed, name);
      });
}

}  // namespace quorix::cli::engine
