// The configuration reader: finds and reads `config.yaml`, selects the profile, and turns
// it into the token source that platform calls are authenticated with.
//
//   std::shared_ptr<ConfigReader> reader = NewConfigReader({WithLogger(logger)});
//   reader->SetOptions({WithProfileName("prod")});           // the command line's flags
//   Status s = reader->Load(ctx);
//   Result<std::shared_ptr<auth::BearerTokener>> creds = reader->GetCredentials(ctx);
//
// Precedence, the first present wins (environment values are trimmed; empty is absent):
//
//   configuration file  WithPath; ~/.quorix/config.yaml
//   profile             WithProfileName; QUORIX_PROFILE; the file's default; its only profile
//   endpoint            QUORIX_ENDPOINT; the profile's endpoint (the SDK then has a default)
//   credentials         QUORIX_IAM_TOKEN; token-file; token-endpoint; auth-type
//   impersonation       WithImpersonate; the profile's impersonate-service-account-id
//
// Without a configuration file, a platform machine that offers tokens (its metadata
// endpoint or its mounted token file) gets a made-up profile "virtual".
//
// The reader is driven from one thread (the command's); the sources it hands out are
// safe for concurrent use.
#ifndef QUORIX_VOSDK_CONFIG_READER_CONFIG_READER_H_
#define QUORIX_VOSDK_CONFIG_READER_CONFIG_READER_H_

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/log.h"
#include "vosdk/config/config.h"
#include "vosdk/config/reader/config_interface.h"
#include "vosdk/config/reader/metadata_probe.h"
#include "vosdk/config/reader/metrics.h"
#include "vosdk/config/reader/options.h"
#include "vosdk/config/reader/source_factories.h"

namespace vosdk::config::reader {

/// The environment variables the reader reads.
inline constexpr std::string_view kProfileEnv = "QUORIX_PROFILE";
inline constexpr std::string_view kEndpointEnv = "QUORIX_ENDPOINT";
inline constexpr std::string_view kTokenEnv = "QUORIX_IAM_TOKEN";

/// The name of the profile made up for a platform machine.
inline constexpr std::string_view kVirtualProfileName = "virtual";

/// See the file comment.
class ConfigReader : public ConfigInterface {
 public:
  /// Use NewConfigReader.
  ConfigReader();

  void SetOptions(const std::vector<std::shared_ptr<const Option>>& options) override;
  /// Reads the file (unless preloaded), applies the environment and selects the profile.
  quorix::Status Load(const conn::CallContext& ctx);
  /// Load, unless a load has succeeded already.
  quorix::Status LoadIfNeeded(const conn::CallContext& ctx) override;
  /// QUORIX_ENDPOINT when set, else the selected profile's endpoint; may be empty.
  std::string Endpoint() const override;
  /// The selected profile's name; empty while none is selected.
  std::string CurrentProfileName() const override;
  /// The selected profile's auth-type.
  AuthType GetAuthType() const;
  /// The configuration record.
  std::shared_ptr<Config> GetConfig() const { return config_; }
  /// The file's text that the record was decoded from, given up to the caller (a save that
  /// finds the file still holding it need not decode it again); nullopt when the record did
  /// not come from one reading of the file alone (preloaded, a made-up profile, a second
  /// load onto what an earlier one read) or the text was taken already.
  std::optional<std::string> TakeFileText();
  /// The configuration file's path, the default one when none was set ("get default
  /// config path: <cause>" when the home directory is unknown).
  quorix::Result<std::string> GetConfigPath();
  /// The token source of the environment and the selected profile.
  quorix::Result<std::shared_ptr<auth::BearerTokener>> GetCredentials(
      const conn::CallContext& ctx) override;
  std::string ParentID() const override;
  std::string TenantID() const override;
  /// `tokener` wrapped to act as the account to impersonate, when one is set.
  quorix::Result<std::shared_ptr<auth::BearerTokener>> AddImpersonationIfSet(
      const conn::CallContext& ctx, std::shared_ptr<auth::BearerTokener> tokener) override;

 private:
  friend std::shared_ptr<const Option> WithPath(std::string path);
  friend std::shared_ptr<const Option> WithProfileName(std::string name);
  friend std::shared_ptr<const Option> WithImpersonate(std::string service_account_id);
  friend std::shared_ptr<const Option> WithPreloadedConfig(std::shared_ptr<Config> config);
  friend std::shared_ptr<const Option> WithClientID(std::string client_id);
  friend std::shared_ptr<const Option> WithMetrics(std::shared_ptr<Metrics> metrics);
  friend std::shared_ptr<const Option> WithMetadataProbe(MetadataProbe probe);
  friend std::shared_ptr<const Option> WithSourceFactories(SourceFactories factories);
  friend std::shared_ptr<const Option> WithFileRefreshPeriod(std::chrono::nanoseconds period);
  struct Resolved;

  quorix::Status LoadProfile(const conn::CallContext& ctx);
  quorix::Status ReadFile(const conn::CallContext& ctx);
  quorix::Status FindNamedOrDefaultProfile();
  bool SetVMProfile(const conn::CallContext& ctx);
  std::vector<std::shared_ptr<const auth::Option>> TokenerOptions() const;
  Resolved Resolve(const conn::CallContext& ctx);
  Resolved ResolveFederation(const Profile& profile,
                             std::vector<std::shared_ptr<const auth::Option>> options);
  Resolved ResolveServiceAccount(const Profile& profile);
  quorix::Result<std::shared_ptr<auth::NamedTokener>> NamedExchangeSource(const Profile& profile);

  std::shared_ptr<Config> config_;
  std::optional<std::string> file_text_;
  std::shared_ptr<Profile> profile_;
  std::string path_;
  std::string profile_name_;
  std::string custom_endpoint_;
  MetadataProbe metadata_probe_;
  bool preloaded_config_ = false;
  std::chrono::nanoseconds file_refresh_period_ = std::chrono::seconds(300);
  std::string client_id_;
  quorix::log::Logger logger_;
  std::shared_ptr<Metrics> metrics_;
  DeferredClientFunc deferred_client_func_;
  std::vector<std::shared_ptr<const auth::Option>> auth_options_;
  std::string impersonate_service_account_id_;
  bool config_parsed_ = false;
  SourceFactories factories_;
};

/// The reader's own option kind: a function applied to the reader.
class ReaderOption : public Option {
 public:
  explicit ReaderOption(std::function<void(ConfigReader&)> apply) : apply_(std::move(apply)) {}
  /// Applies the option.
  void Apply(ConfigReader& reader) const { apply_(reader); }

 private:
  std::function<void(ConfigReader&)> apply_;
};

/// A reader with `options` applied in order (options of other kinds are skipped).
std::shared_ptr<ConfigReader> NewConfigReader(
    const std::vector<std::shared_ptr<const Option>>& options = {});

/// Sets the configuration file's path.
std::shared_ptr<const Option> WithPath(std::string path);
/// Sets the profile to select.
std::shared_ptr<const Option> WithProfileName(std::string name);
/// Sets the service account to impersonate.
std::shared_ptr<const Option> WithImpersonate(std::string service_account_id);
/// Uses `config` as the configuration; the file is never read (nor changed).
std::shared_ptr<const Option> WithPreloadedConfig(std::shared_ptr<Config> config);
/// Sets the OAuth client ID of federation sign-ins.
std::shared_ptr<const Option> WithClientID(std::string client_id);
/// Sets the reader's sink, and gives the token sources the same sink.
std::shared_ptr<const Option> WithMetrics(std::shared_ptr<Metrics> metrics);
/// Replaces the metadata probe's settings.
std::shared_ptr<const Option> WithMetadataProbe(MetadataProbe probe);
/// Sets the factories of the sources built elsewhere.
std::shared_ptr<const Option> WithSourceFactories(SourceFactories factories);
/// Sets the period after which a token file is read again (default 300 s).
std::shared_ptr<const Option> WithFileRefreshPeriod(std::chrono::nanoseconds period);

}  // namespace vosdk::config::reader

#endif  // QUORIX_VOSDK_CONFIG_READER_CONFIG_READER_H_
