// Flag aliases of method commands: second names of request flags, given by the recipe or,
// by the profile's rule, derived from flag names that hold digits.
//
// The command annotation `flag_aliases` lists them as JSON ("null" for none), which help
// and the reference documentation read (an alias with `hide_original` replaces the
// generated name in the flag's usage line), and the command's flag-name normaliser maps
// each alias to its generated name, so both names reach the same flag. While the
// documentation lists the command tree the normalisers are switched off process-wide
// (flags::SkipFlagNormalization) and every name stays as typed.
//
// Derived aliases depend on the flag names, which exist only once the command's flags are
// built: the flags builder rewrites the annotation then, so its readers ask for the
// command's flags first.
//
//   cmd->SetAnnotation(kFlagAliases, FlagAliasesAnnotation(recipe));   // at build time
//   InstallFlagAliases(cmd, recipe, request_set, profile);             // in the flags builder
#ifndef QUORIX_CLI_ENGINE_FLAG_ALIASES_H_
#define QUORIX_CLI_ENGINE_FLAG_ALIASES_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/core/command.h"
#include "cli/engine/package_profile.h"
#include "cli/engine/recipe.h"
#include "cli/flags/flag_set.h"
#include "cli/flags/text.h"

namespace quorix::cli::engine {

/// A hidden alias derived from a request flag's name.
struct DerivedFlagAlias {
  std::string alias;
  std::string flag;
};

/// The `flag_aliases` text of the method: "null" without aliases (or without a recipe),
/// else the JSON array of the recipe's {alias, flag, hide_original, hidden} in the recipe's
/// order, followed by the derived {alias, flag, hidden} in theirs.
Text FlagAliasesAnnotation(const MethodRecipe* recipe,
                           std::span<const DerivedFlagAlias> derived = {});

/// The aliases the profile's `digit_flag_aliases` rule derives from the names of
/// `request_flags`, sorted by alias; none under `kNone`, and none spelled like a flag.
std::vector<DerivedFlagAlias> DerivedDigitAliases(const flags::FlagSet& request_flags,
                                                  const PackageProfile& profile);

/// The name `name` stands for: the generated name of the alias `name`, or `name` itself
/// (always while flags::SkipFlagNormalization() is on).
std::string NormalizeFlagName(std::span<const FlagAliasRecipe> aliases, std::string_view name);

/// Sets the normaliser of the method's aliases on `flags`; nothing without aliases.
void InstallFlagAliases(flags::FlagSet& flags, const MethodRecipe* recipe);

/// Sets the normaliser of the recipe's aliases and of those derived from `request_flags`
/// on the command's flags, rewrites its `flag_aliases` annotation when any are derived,
/// and gives each request flag whose name help replaces by an alias that alias as its
/// shown name (Flag::ShownName), which errors name; nothing without aliases.
void InstallFlagAliases(Command& cmd, const MethodRecipe* recipe,
                        const flags::FlagSet& request_flags, const PackageProfile& profile);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_FLAG_ALIASES_H_
