// `profile create` and `profile update`: write one profile from flags and, for what the
// flags leave open, from prompts; sign in once with the new settings (unless --skip-auth
// or a token file), let the user pick the default tenant and project when anything was
// asked, and save the profile as the default one.
#ifndef QUORIX_CLI_CUSTOM_QUORIX_PROFILE_CREATE_UPDATE_H_
#define QUORIX_CLI_CUSTOM_QUORIX_PROFILE_CREATE_UPDATE_H_

#include <memory>
#include <string_view>

#include "cli/core/command.h"
#include "cli/flags/text.h"

namespace quorix::cli::profile {

/// The host name offered by the federation endpoint prompt when a profile has none.
inline constexpr std::string_view kDefaultFederationEndpoint = "auth.quorix.cloud";

/// The create (`update` false) or update command with the given use line and short help.
std::unique_ptr<Command> GenerateCreateOrUpdateCommand(Text use, Text short_help, bool update);

}  // namespace quorix::cli::profile

#endif  // QUORIX_CLI_CUSTOM_QUORIX_PROFILE_CREATE_UPDATE_H_
