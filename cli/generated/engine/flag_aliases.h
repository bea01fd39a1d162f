// Flag aliases of method commands: second names of request flags, given by the recipe.
//
// The command annotation `flag_aliases` lists them as JSON ("null" for none), which help
// and the reference documentation read (an alias with `hide_original` replaces the
// generated name in the flag's usage line), and the command's flag-name normaliser maps
// each alias to its generated name, so both names reach the same flag. While the
// documentation lists the command tree the normalisers are switched off process-wide
// (flags::SkipFlagNormalization) and every name stays as typed.
//
//   cmd->SetAnnotation(kFlagAliases, FlagAliasesAnnotation(recipe));   // at build time
//   InstallFlagAliases(cmd.Flags(), recipe);                            // in the flags builder
#ifndef QUORIX_CLI_GENERATED_ENGINE_FLAG_ALIASES_H_
#define QUORIX_CLI_GENERATED_ENGINE_FLAG_ALIASES_H_

#include <span>
#include <string>
#include <string_view>

#include "cli/flags/flag_set.h"
#include "cli/flags/text.h"
#include "cli/generated/engine/recipe.h"

namespace quorix::cli::engine {

/// The `flag_aliases` text of the method: "null" without aliases (or without a recipe),
/// else the JSON array of {alias, flag, hide_original, hidden} in the recipe's order.
Text FlagAliasesAnnotation(const MethodRecipe* recipe);

/// The name `name` stands for: the generated name of the alias `name`, or `name` itself
/// (always while flags::SkipFlagNormalization() is on).
std::string NormalizeFlagName(std::span<const FlagAliasRecipe> aliases, std::string_view name);

/// Sets the normaliser of the method's aliases on `flags`; nothing without aliases.
void InstallFlagAliases(flags::FlagSet& flags, const MethodRecipe* recipe);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_GENERATED_ENGINE_FLAG_ALIASES_H_
