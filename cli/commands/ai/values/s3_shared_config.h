// The user's S3 shared configuration: the shared config file (~/.aws/config, or
// AWS_CONFIG_FILE), the shared credentials file (~/.aws/credentials, or
// AWS_SHARED_CREDENTIALS_FILE) and the usual environment variables.
//
//   Result<S3SharedConfig> config = LoadS3SharedConfig("prod");
//   config->region();                      // AWS_REGION, AWS_DEFAULT_REGION, or the profile's
//   Result<S3Credentials> keys = config->Credentials();
//
// The profile is the one asked for, else AWS_PROFILE, else "default"; in the config file
// it is the section "[profile NAME]" ("[default]" too for the default), in the credentials
// file "[NAME]", and the credentials file wins where both set a key. A profile asked for
// (or named by AWS_PROFILE) must exist in one of the files; the default may be absent.
//
// The endpoint URL is AWS_ENDPOINT_URL_S3, else AWS_ENDPOINT_URL, else the s3 endpoint_url
// of the profile's "services" section, else the profile's endpoint_url.
//
// Credentials are static keys only: those of a profile asked for, else those of the
// environment (AWS_ACCESS_KEY_ID, AWS_SECRET_ACCESS_KEY, AWS_SESSION_TOKEN), else those of
// the default profile. Sources that would call out to other services (instance metadata,
// single sign-on, assumed roles, credential programs) are never used; a profile that
// relies on one is told so.
#ifndef QUORIX_CLI_COMMANDS_AI_VALUES_S3_SHARED_CONFIG_H_
#define QUORIX_CLI_COMMANDS_AI_VALUES_S3_SHARED_CONFIG_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/environment.h"
#include "base/result.h"
#include "cli/commands/ai/values/ini.h"

namespace quorix::cli::ai {

/// One set of S3 credentials.
struct S3Credentials {
  std::string access_key_id;
  std::string secret_access_key;
  std::string session_token;
  friend bool operator==(const S3Credentials&, const S3Credentials&) = default;
};

/// A loaded configuration; see the file comment.
class S3SharedConfig {
 public:
  /// The profile in use.
  const std::string& profile() const { return profile_; }
  /// Possibly empty.
  const std::string& region() const { return region_; }
  /// Empty when none is configured.
  const std::string& endpoint_url() const { return endpoint_url_; }

  /// The credentials to use, or an error that says why there are none.
  Result<S3Credentials> Credentials() const;

 private:
  friend Result<S3SharedConfig> LoadS3SharedConfig(std::string_view, const Environment&);

  std::string profile_;
  bool profile_chosen_ = false;
  std::string region_;
  std::string endpoint_url_;
  /// The profile's keys, the credentials file's over the config file's.
  IniSection values_;
  std::optional<S3Credentials> environment_credentials_;
};

/// Reads the configuration for `profile` (empty: AWS_PROFILE, else "default"). Missing
/// files are empty; a file that cannot be read or parsed, and a profile asked for that
/// neither file has, are errors.
Result<S3SharedConfig> LoadS3SharedConfig(std::string_view profile, const Environment& env);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_VALUES_S3_SHARED_CONFIG_H_
