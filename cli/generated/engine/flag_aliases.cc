#include "cli/generated/engine/flag_aliases.h"

#include <vector>

#include "cli/flags/normalization_switch.h"
#include "cli/usage/entry.h"

namespace quorix::cli::engine {

Text FlagAliasesAnnotation(const MethodRecipe* recipe) {
  if (recipe == nullptr || recipe->flag_aliases.empty()) return Text::Borrowed("null");
  std::vector<usage::FlagAlias> aliases;
  for (const FlagAliasRecipe& a : recipe->flag_aliases) {
    aliases.push_back({.Alias = std::string(a.alias),
                       .Flag = std::string(a.flag),
                       .HideOriginal = a.hide_original,
                       .Hidden = a.hidden});
  }
  return Text(usage::MarshalFlagAliases(aliases));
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

}  // namespace quorix::cli::engine
