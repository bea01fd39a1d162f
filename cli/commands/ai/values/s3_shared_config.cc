#include "cli/commands/ai/values/s3_shared_config.h"

#include <fmt/format.h>

#include <array>

#include "base/environment.h"
#include "base/fs/path_error.h"
#include "base/fs/paths.h"
#include "base/fs/whole_read.h"
#include "base/text.h"

namespace quorix::cli::ai {

namespace {

constexpr std::string_view kDefaultProfile = "default";

// Empty variables count as unset, as the other tools of this configuration read them.
std::string FirstVar(const Environment& env, std::initializer_list<std::string_view> names) {
  for (std::string_view name : names) {
    if (std::string value = env.Value(name); !value.empty()) return value;
  }
  return {};
}

// The file a variable names (with "~" expanded), else `default_name` in ~/.aws.
Result<std::string> FilePath(const Environment& env, std::string_view variable,
                             std::string_view default_name) {
  if (std::string path = env.Value(variable); !path.empty())
    return quorix::fs::ExpandHomeDir(path, env);
  Result<std::string> home = quorix::fs::UserHomeDir(env);
  if (!home) return std::string();  // no home: no default file
  return quorix::fs::JoinPath(quorix::fs::JoinPath(*home, ".aws"), default_name);
}

// The parsed file at `path`; an empty file when there is none.
Result<IniFile> ReadIni(const std::string& path) {
  if (path.empty()) return IniFile();
  Result<std::string> text = quorix::fs::ReadWholeFile(path, quorix::fs::kConfigFile);
  if (!text) {
    if (quorix::fs::IsNotExist(text.error())) return IniFile();
    return Fail(std::move(text).error());
  }
  return ParseIni(*text, path);
}

void MergeInto(IniSection& into, const IniSection* from) {
  if (from == nullptr) return;
  for (const auto& [key, value] : from->values) into.values[key] = value;
}

// Credential sources of a profile that need calls to other services.
constexpr std::array<std::string_view, 6> kUnsupportedSources = {
    "role_arn",      "credential_process",      "sso_session",
    "sso_start_url", "web_identity_token_file", "credential_source"};

}  // namespace

Result<S3SharedConfig> LoadS3SharedConfig(std::string_view profile, const Environment& env) {
  S3SharedConfig config;
  config.profile_ = std::string(profile);
  if (config.profile_.empty()) config.profile_ = env.Value("AWS_PROFILE");
  config.profile_chosen_ = !config.profile_.empty();
  if (!config.profile_chosen_) config.profile_ = kDefaultProfile;

  Result<std::string> config_path = FilePath(env, "AWS_CONFIG_FILE", "config");
  if (!config_path) return Fail(std::move(config_path).error());
  Result<std::string> credentials_path =
      FilePath(env, "AWS_SHARED_CREDENTIALS_FILE", "credentials");
  if (!credentials_path) return Fail(std::move(credentials_path).error());
  Result<IniFile> config_file = ReadIni(*config_path);
  if (!config_file) return Fail(std::move(config_file).error());
  Result<IniFile> credentials_file = ReadIni(*credentials_path);
  if (!credentials_file) return Fail(std::move(credentials_file).error());

  const IniSection* in_config = config_file->Find("profile " + config.profile_);
  if (in_config == nullptr && config.profile_ == kDefaultProfile) {
    in_config = config_file->Find(kDefaultProfile);
  }
  const IniSection* in_credentials = credentials_file->Find(config.profile_);
  if (config.profile_chosen_ && in_config == nullptr && in_credentials == nullptr) {
    return Fail(fmt::format("profile {} is not in {} or {}", Quote(config.profile_), *config_path,
                            *credentials_path));
  }
  config.values_.name = config.profile_;
  MergeInto(config.values_, in_config);
  MergeInto(config.values_, in_credentials);

  config.region_ = FirstVar(env, {"AWS_REGION", "AWS_DEFAULT_REGION"});
  if (config.region_.empty()) config.region_ = std::string(config.values_.Get("region"));

  config.endpoint_url_ = FirstVar(env, {"AWS_ENDPOINT_URL_S3", "AWS_ENDPOINT_URL"});
  if (config.endpoint_url_.empty()) {
    if (std::string_view services = config.values_.Get("services"); !services.empty()) {
      if (const IniSection* s = config_file->Find("services " + std::string(services))) {
        config.endpoint_url_ = std::string(s->Get("s3.endpoint_url"));
      }
    }
  }
  if (config.endpoint_url_.empty())
    config.endpoint_url_ = std::string(config.values_.Get("endpoint_url"));

  S3Credentials from_env{
      .access_key_id = FirstVar(env, {"AWS_ACCESS_KEY_ID", "AWS_ACCESS_KEY"}),
      .secret_access_key = FirstVar(env, {"AWS_SECRET_ACCESS_KEY", "AWS_SECRET_KEY"}),
      .session_token = env.Value("AWS_SESSION_TOKEN")};
  if (!from_env.access_key_id.empty() && !from_env.secret_access_key.empty()) {
    config.environment_credentials_ = std::move(from_env);
  }
  return config;
}

Result<S3Credentials> S3SharedConfig::Credentials() const {
  if (!profile_chosen_ && environment_credentials_) return *environment_credentials_;
  S3Credentials keys{.access_key_id = std::string(values_.Get("aws_access_key_id")),
                     .secret_access_key = std::string(values_.Get("aws_secret_access_key")),
                     .session_token = std::string(values_.Get("aws_session_token"))};
  const std::string name = Quote(profile_);
  if (!keys.access_key_id.empty() && !keys.secret_access_key.empty()) return keys;
  if (!keys.access_key_id.empty()) {
    return Fail(fmt::format("profile {} has aws_access_key_id but no aws_secret_access_key", name));
  }
  if (!keys.secret_access_key.empty()) {
    return Fail(fmt::format("profile {} has aws_secret_access_key but no aws_access_key_id", name));
  }
  for (std::string_view source : kUnsupportedSources) {
    if (!values_.Get(source).empty()) {
      return Fail(
          fmt::format("profile {} takes its credentials from {}, which is not read here; give "
                      "aws_access_key_id and aws_secret_access_key, or a secret that holds them",
                      name, source));
    }
  }
  if (profile_chosen_) return Fail(fmt::format("no credentials in profile {}", name));
  return Fail(fmt::format("no credentials in the environment or in profile {}", name));
}

}  // namespace quorix::cli::ai
