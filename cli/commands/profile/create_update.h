// `profile create` and `profile update`: write one profile from flags and, for what the
// flags leave open, from prompts; sign in once with the new settings (unless --skip-auth
// or a token file), let the user pick the default tenant and project when anything was
// asked, and save the profile as the default one.
//
// The command function parses the flags and the name into CreateUpdateOptions and calls
// RunCreateOrUpdate with the command's RunIO; tests call it with a fake prompter.
#ifndef QUORIX_CLI_COMMANDS_PROFILE_CREATE_UPDATE_H_
#define QUORIX_CLI_COMMANDS_PROFILE_CREATE_UPDATE_H_

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/log.h"
#include "base/result.h"
#include "cli/app/config/config.h"
#include "cli/core/command.h"
#include "cli/core/run_io.h"
#include "cli/core/styling.h"
#include "cli/flags/flag_set.h"
#include "cli/flags/text.h"
#include "cli/globals/global_options.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/sdk.h"

namespace quorix::cli::profile {

/// The host name offered by the federation endpoint prompt when a profile has none.
inline constexpr std::string_view kDefaultFederationEndpoint = "auth.quorix.cloud";

/// The flag values of both commands.
struct CreateUpdateFlags {
  std::string endpoint;
  std::string parent_id;
  std::string tenant_id;
  bool skip_auth = false;
  std::string federation_endpoint;
  std::string federation_id;
  std::string service_account_id;
  std::string public_key_id;
  std::string private_key_file;
  std::string private_key_file_path;
  std::string service_account_file;
  std::string service_account_file_path;
  std::string federated_subject_credentials_file_path;
  std::string token_file;
  std::string token_endpoint;

  bool Federation() const { return !federation_endpoint.empty() || !federation_id.empty(); }
  bool Key() const {
    return !service_account_id.empty() || !public_key_id.empty() || !private_key_file.empty() ||
           !private_key_file_path.empty() || !federated_subject_credentials_file_path.empty();
  }
  bool CredentialsFile() const {
    return !service_account_file.empty() || !service_account_file_path.empty();
  }
  bool PrivateKey() const {
    return !private_key_file.empty() || !private_key_file_path.empty() || !public_key_id.empty();
  }
};

struct CreateUpdateOptions {
  CreateUpdateFlags flags;
  /// The profile named on the command line; with a --profile of another name the run
  /// fails (an invalid argument) before anything is read.
  std::optional<std::string> name;
  bool update = false;
};

/// Binds the flags of both commands, in the order help lists them, to `flags`.
void AddCreateUpdateFlags(flags::FlagSet& fs, CreateUpdateFlags& flags);

/// The options of the command line `argv` (flags, then the profile's name as the
/// positional argument) of the create (`update` false) or the update, parsed and their
/// combination checked as the command does before its run, without running anything; the
/// parse's error, or the invalid argument of flags that do not go together.
Result<CreateUpdateOptions> ParseCreateUpdateOptions(std::span<const std::string> argv,
                                                     bool update);

/// What the two commands run on.
struct CreateUpdateDeps {
  vosdk::conn::CallContext ctx;
  RunIO io;
  /// The run's global flags: --config and --profile choose the file and profile,
  /// --impersonate-service-account-id is stored in it, and the sign-in's dependencies are
  /// built with them.
  GlobalOptions globals;
  /// The run's logger, which the configuration's loading and the sign-in write to.
  log::Logger logger;
  /// The run's styling (its record's), for the warning lines.
  term::Styling styling;
  /// Told the profile the command line names, for what follows the run: the error
  /// report's hints name it (SelectProfile, in the command's run, in the program).
  std::function<void(std::string name)> select_profile = [](std::string) {};
  /// Lets the user pick the profile's tenant and project (ChooseTenantAndProject on the
  /// command in the program).
  std::function<Status(const std::shared_ptr<vosdk::SDK>& sdk, bool update,
                       config::Profile& profile)>
      choose_tenant_and_project;
};

/// The run of `profile create` (options.update false) or `profile update`; see the file
/// comment.
Status RunCreateOrUpdate(const CreateUpdateOptions& options, const CreateUpdateDeps& deps);

/// The create (`update` false) or update command with the given use line and short help.
std::unique_ptr<Command> GenerateCreateOrUpdateCommand(Text use, Text short_help, bool update);

}  // namespace quorix::cli::profile

#endif  // QUORIX_CLI_COMMANDS_PROFILE_CREATE_UPDATE_H_
