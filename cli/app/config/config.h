// The command line's functions over the configuration file of profiles.
//
// The file's model is the SDK's vosdk::config::Config, held by the configuration reader
// that reads it (ConfigReader::GetConfig): the profile the reader selects, the commands'
// edits and the save all see that one record. The global flags --config, --profile and
// --impersonate-service-account-id (ReaderFlags) are handed to the reader as it is made.
//
//   auto reader = LoadConfig(ctx, ReaderFlagsOf(deps.globals), /*allow_missing=*/false, logger);
//   if (!reader) return Fail(reader.error());
//   const vosdk::config::Config loaded = Snapshot(*(*reader)->GetConfig());
//   ... edit *(*reader)->GetConfig() ...
//   Status saved = SaveChanges(**reader, loaded);
#ifndef QUORIX_CLI_APP_CONFIG_CONFIG_H_
#define QUORIX_CLI_APP_CONFIG_CONFIG_H_

#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "base/result.h"
#include "vosdk/config/config.h"
#include "vosdk/config/reader/config_reader.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::config {

using vosdk::config::Profile;
using vosdk::config::reader::ConfigReader;

/// The global flags a configuration reader is handed; empty ones are not handed over.
struct ReaderFlags {
  std::string config_path;                     // --config
  std::string profile;                         // --profile
  std::string impersonate_service_account_id;  // --impersonate-service-account-id
};

/// A reader with the real sign-in sources and `flags`; nothing is read yet. Without a
/// logger it logs through the process's default logger. With `preloaded` it selects among
/// that model's profiles as they are then and never reads the file (a profile being
/// created signs in before it is saved).
std::shared_ptr<ConfigReader> NewReader(const ReaderFlags& flags,
                                        std::optional<log::Logger> logger = std::nullopt,
                                        std::shared_ptr<vosdk::config::Config> preloaded = nullptr);

/// Lets `reader` load; a failure is an internal error around the reader's ("get config
/// path: …" when the path is unknown). The model holds what was read either way.
Status Load(ConfigReader& reader, const vosdk::conn::CallContext& ctx);

/// NewReader, then Load. With `allow_missing`, a missing file is no error (the model then
/// has no profiles).
Result<std::shared_ptr<ConfigReader>> LoadConfig(const vosdk::conn::CallContext& ctx,
                                                 const ReaderFlags& flags, bool allow_missing,
                                                 std::optional<log::Logger> logger = std::nullopt);

/// The path of the file `reader` reads and writes; empty when it is unknown.
std::string ConfigPath(ConfigReader& reader);

/// Under --debug, which the run's `logger` answers (it writes debug records exactly then),
/// names the file `reader` read on `err`: "config loaded from <path>", a plain line beside
/// the logger's records.
void NoteConfigLoaded(ConfigReader& reader, const log::Logger& logger, std::ostream& err);

/// The profile names of the configuration file `flags` select, in no particular order.
Result<std::vector<std::string>> ListProfiles(const vosdk::conn::CallContext& ctx,
                                              const ReaderFlags& flags, log::Logger logger);

/// The profile the reader selected, as its model holds it now (null for an entry
/// without values).
Result<std::shared_ptr<Profile>> GetCurrentProfile(const ConfigReader& reader);

/// Adds an empty profile `name`; "profile %q already exists" when there is one.
Result<std::shared_ptr<Profile>> CreateProfile(vosdk::config::Config& config,
                                               std::string_view name);
/// Makes `name` the default; "unknown profile %q" when there is none.
Status SetDefaultProfile(vosdk::config::Config& config, std::string_view name);
/// Removes `name`; the default profile cannot be removed.
Status DeleteProfile(vosdk::config::Config& config, std::string_view name);

/// A copy of `config` that shares no profile with it: the state SaveChanges compares
/// against, taken before the edits.
vosdk::config::Config Snapshot(const vosdk::config::Config& config);

/// Writes the changes from `loaded` to `reader`'s model into the file the reader names, as
/// it is now: under the file's lock the file is read again, the profiles added, removed or
/// changed since `loaded` and a changed default are applied to it, and the result is
/// written. What other processes wrote meanwhile survives; where both changed one key,
/// this change wins. A text that the file cannot hold (a NUL byte, invalid UTF-8) is an
/// invalid-argument error naming its key, and nothing is written; so is a file that no
/// longer reads (a configuration error, DecodeConfig's). `loaded` is the snapshot taken
/// right after the reader's load: where the file still holds the text that load read
/// (ConfigReader::TakeFileText; the first save only), the changes apply to `loaded`
/// without decoding the file again.
Status SaveChanges(ConfigReader& reader, const vosdk::config::Config& loaded);

/// The value of the profile field under YAML key `key` (any of the 15 keys); the default
/// API endpoint for an empty "endpoint". "no such config field %q" for another key.
Result<std::string> GetProfileField(const Profile& profile, std::string_view key);
/// Sets the field under `key` to `value`, unchecked; "" clears it.
Status SetProfileField(Profile& profile, std::string_view key, std::string value);

/// The 14 keys a user may set, in the record's order.
const std::vector<std::string_view>& GetProfileFieldsList();

/// A described key.
struct ProfileFieldDescription {
  std::string_view key;
  std::string_view description;
};
/// Calls `yield` with the 13 described keys in order until it returns false.
void GetProfileFieldsSeq(const std::function<bool(const ProfileFieldDescription&)>& yield);

}  // namespace quorix::cli::config

#endif  // QUORIX_CLI_APP_CONFIG_CONFIG_H_
