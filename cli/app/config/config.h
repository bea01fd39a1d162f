// The command line's handle on the configuration file of profiles.
//
// A Config owns a configuration reader of the SDK and shares the reader's file model:
// after Load, edits through either are seen by both. The global flags --config,
// --profile and --impersonate-service-account-id that it was made with (ReaderFlags) are
// handed to the reader before every path lookup and load.
//
//   auto cfg = LoadConfig(ctx, ReaderFlagsOf(deps.globals), /*allow_missing=*/false, logger);
//   if (!cfg) return Fail(cfg.error());
//   auto profile = (*cfg)->GetCurrentProfile();
#ifndef QUORIX_CLI_APP_CONFIG_CONFIG_H_
#define QUORIX_CLI_APP_CONFIG_CONFIG_H_

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/log.h"
#include "base/result.h"
#include "cli/app/config/loader.h"
#include "vosdk/config/config.h"
#include "vosdk/config/reader/config_reader.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::config {

using vosdk::config::Profile;

/// The global flags a configuration hands to its reader; empty ones are not handed over.
struct ReaderFlags {
  std::string config_path;                     // --config
  std::string profile;                         // --profile
  std::string impersonate_service_account_id;  // --impersonate-service-account-id
};

class Config {
 public:
  /// A configuration with no profiles over a new reader that takes `flags`; nothing is
  /// read yet. Without a logger the reader logs through the process's default logger.
  static std::shared_ptr<Config> New(ReaderFlags flags,
                                     std::optional<log::Logger> logger = std::nullopt);

  /// Applies the flags, remembers the path and lets the reader load. The model is
  /// taken from the reader whether or not that succeeded; a failure is an internal
  /// error around the reader's ("get config path: …" when the path is unknown).
  Status Load(const vosdk::conn::CallContext& ctx);

  /// A second configuration over the same model and flags with a reader of its own that
  /// does not read the file again.
  std::shared_ptr<Config> PreloadedDuplicate() const;

  const std::string& GetLoadedFrom() const { return loaded_from_; }
  std::shared_ptr<vosdk::config::reader::ConfigReader> GetSDKConfig() const { return reader_; }
  /// The file model (shared with the reader).
  vosdk::config::Config& Model() { return *model_; }
  const vosdk::config::Config& Model() const { return *model_; }

  Result<std::shared_ptr<Profile>> GetDefaultProfile() const { return model_->GetDefaultProfile(); }
  Result<std::shared_ptr<Profile>> GetProfile(std::string_view name) const {
    return model_->GetProfile(name);
  }
  bool HasProfile(std::string_view name) const { return model_->HasProfile(name); }
  /// The profile the reader selected while loading.
  Result<std::shared_ptr<Profile>> GetCurrentProfile() const;

  /// Adds an empty profile `name`; "profile %q already exists" when there is one.
  Result<std::shared_ptr<Profile>> CreateProfile(std::string_view name);
  /// Makes `name` the default; "unknown profile %q" when there is none.
  Status SetDefaultProfile(std::string_view name);
  /// Removes `name`; the default profile cannot be removed.
  Status DeleteProfile(std::string_view name);

  /// Writes this process's changes to the model since it was loaded (or last saved) into
  /// the file the reader names, as it is now: under the file's lock the file is read
  /// again, the profiles added, removed or changed here and a changed default are applied
  /// to it, and the result is written. What other processes wrote meanwhile survives;
  /// where both changed one key, this change wins. A text that the file cannot hold (a
  /// NUL byte, invalid UTF-8) is an invalid-argument error naming its key, and nothing is
  /// written; so is a file that no longer reads (a configuration error, DecodeConfig's).
  Status Save();

 private:
  Config() = default;
  /// Hands the flags to the reader.
  void MaybeSetParams() const;

  ReaderFlags flags_;
  std::shared_ptr<vosdk::config::Config> model_;
  // The model as the file held it when loaded or last saved: what Save compares against.
  vosdk::config::Config saved_;
  std::shared_ptr<vosdk::config::reader::ConfigReader> reader_;
  std::optional<log::Logger> logger_;
  std::string loaded_from_;
};

/// New, then Load. With `allow_missing`, a missing file is no error (the configuration
/// then has no profiles); otherwise the configuration comes back with the load error.
Result<std::shared_ptr<Config>> LoadConfig(const vosdk::conn::CallContext& ctx,
                                           const ReaderFlags& flags, bool allow_missing,
                                           std::optional<log::Logger> logger = std::nullopt);

/// The profile names of the configuration file `flags` select, in no particular order.
Result<std::vector<std::string>> ListProfiles(const vosdk::conn::CallContext& ctx,
                                              const ReaderFlags& flags, log::Logger logger);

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
