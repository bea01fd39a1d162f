#include "vosdk/config/reader/config_reader.h"

#include <fmt/format.h>

#include <cstdlib>
#include <utility>

#include "base/fs/content_lock.h"
#include "base/fs/left_copy.h"
#include "base/fs/path_error.h"
#include "base/fs/paths.h"
#include "vosdk/config/reader/env_value.h"
#include "vosdk/processenv/process_env.h"

namespace vosdk::config::reader {
namespace {

using quorix::Error;
using quorix::Result;
using quorix::Status;

std::shared_ptr<const Option> Make(std::function<void(ConfigReader&)> apply) {
  return std::make_shared<const ReaderOption>(std::move(apply));
}

}  // namespace

ConfigReader::ConfigReader() : config_(std::make_shared<Config>(NewConfig())) {}

std::shared_ptr<ConfigReader> NewConfigReader(
    const std::vector<std::shared_ptr<const Option>>& options) {
  auto reader = std::make_shared<ConfigReader>();
  reader->SetOptions(options);
  return reader;
}

void ConfigReader::SetOptions(const std::vector<std::shared_ptr<const Option>>& options) {
  for (const auto& option : options) {
    if (!option) continue;
    if (const auto* own = dynamic_cast<const ReaderOption*>(option.get())) {
      own->Apply(*this);
    } else if (const auto* auth = dynamic_cast<const AuthOptions*>(option.get())) {
      auth_options_.insert(auth_options_.end(), auth->options().begin(), auth->options().end());
    } else if (const auto* client = dynamic_cast<const DeferredClient*>(option.get())) {
      deferred_client_func_ = client->func();
    } else if (const auto* logger = dynamic_cast<const Logger*>(option.get())) {
      logger_ = logger->logger();
    }
  }
  if (!config_) {
    config_ = std::make_shared<Config>(NewConfig());
    preloaded_config_ = false;
  }
}

Status ConfigReader::LoadIfNeeded(const conn::CallContext& ctx) {
  if (config_parsed_) {
    logger_.Debug("configuration already loaded, skipping");
    return quorix::Ok();
  }
  return Load(ctx);
}

Status ConfigReader::Load(const conn::CallContext& ctx) {
  const auto start = std::chrono::steady_clock::now();
  const bool preloaded = preloaded_config_;
  Status status = LoadProfile(ctx);
  if (metrics_) {
    metrics_->ConfigLoad(ctx, preloaded ? "preloaded" : "file", status ? "success" : "error",
                         std::chrono::steady_clock::now() - start);
  }
  return status;
}

Status ConfigReader::LoadProfile(const conn::CallContext& ctx) {
  if (preloaded_config_) {
    logger_.Debug("config is preloaded, skipping file load");
  } else if (Status s = ReadFile(ctx); !s) {
    return s;
  }
  if (custom_endpoint_.empty()) {
    custom_endpoint_ = TrimmedEnvValue(kEndpointEnv);
    if (!custom_endpoint_.empty()) {
      logger_.Debug("will load custom endpoint from environment variable", {{"env", kEndpointEnv}});
    }
  }
  if (!custom_endpoint_.empty()) {
    logger_.Debug("overriding profile endpoint with custom endpoint",
                  {{"endpoint", custom_endpoint_}});
  }
  if (profile_name_.empty()) {
    profile_name_ = TrimmedEnvValue(kProfileEnv);
    if (!profile_name_.empty())
      logger_.Debug("will load profile from environment variable", {{"env", kProfileEnv}});
  }
  if (Status s = FindNamedOrDefaultProfile(); !s) return s;
  logger_.Debug("loaded profile", {{"profile", ProfileLogValue(profile_.get())}});
  config_parsed_ = true;
  return quorix::Ok();
}

Result<std::string> ConfigReader::GetConfigPath() {
  if (path_.empty()) {
    Result<std::string> path = quorix::fs::GetDefaultConfigPath(processenv::Variables());
    if (!path) return quorix::Fail(Error::Wrap("get default config path", path.error()));
    path_ = *path;
  }
  return path_;
}

Status ConfigReader::ReadFile(const conn::CallContext& ctx) {
  file_text_.reset();
  Result<std::string> path = GetConfigPath();
  if (!path) return quorix::Fail(Error::Wrap("get config path", path.error()));
  logger_.Debug("loading config", {{"path", *path}});
  // Settled: never in the middle of another run's write in place.
  Result<std::string> text = quorix::fs::ReadSettledFile(*path, quorix::fs::kConfigFile);
  if (!text) {
    if (!quorix::fs::IsNotExist(text.error())) {
      return quorix::Fail(NewError(quorix::fs::WithLeftCopy(*path, text.error())));
    }
    if (SetVMProfile(ctx)) {
      logger_.Debug("using virtual machine profile");
      return quorix::Ok();
    }
    return quorix::Fail(NewMissingConfigError(text.error()));
  }
  // Only a record that is this text's decoding alone stands for the text.
  const bool fresh = config_->default_profile.empty() && config_->profiles.empty();
  // A file torn by a write that was killed midway: the error names the copy it left.
  if (Status s = DecodeConfig(*text, *config_); !s) {
    return quorix::Fail(NewError(quorix::fs::WithLeftCopy(*path, s.error())));
  }
  for (auto& [name, profile] : config_->profiles) {
    if (profile) profile->name = name;
  }
  if (fresh) file_text_ = std::move(*text);
  return quorix::Ok();
}

std::optional<std::string> ConfigReader::TakeFileText() { return std::exchange(file_text_, {}); }

bool ConfigReader::SetVMProfile(const conn::CallContext& ctx) {
  metadata_probe_ = metadata_probe_.WithDefaults();
  auto profile = std::make_shared<Profile>();
  profile->name = std::string(kVirtualProfileName);
  profile->endpoint = std::string(DefaultAPIEndpoint());
  if (metadata_probe_.HasIMDSToken(logger_, ctx)) {
    profile->token_endpoint = metadata_probe_.token_endpoint;
  } else if (metadata_probe_.HasTokenFile()) {
    profile->token_file = metadata_probe_.token_file_path;
  } else {
    return false;
  }
  config_->default_profile = std::string(kVirtualProfileName);
  config_->profiles[std::string(kVirtualProfileName)] = profile;
  profile_ = profile;
  return true;
}

Status ConfigReader::FindNamedOrDefaultProfile() {
  Result<std::shared_ptr<Profile>> found = [&] {
    if (!profile_name_.empty()) {
      logger_.Debug("loading specified profile", {{"profile", profile_name_}});
      return config_->GetProfile(profile_name_);
    }
    logger_.Debug("no profile specified, loading default profile");
    return config_->GetDefaultProfile();
  }();
  if (!found) {
    profile_ = nullptr;
    return quorix::Fail(found.error());
  }
  if (!*found) {
    profile_ = nullptr;
    return quorix::Fail(NewGetProfileError(Error("no profile found"), config_->profiles));
  }
  profile_ = *found;
  return quorix::Ok();
}

std::string ConfigReader::Endpoint() const {
  if (!custom_endpoint_.empty()) return custom_endpoint_;
  return profile_ ? profile_->endpoint : std::string();
}

std::string ConfigReader::CurrentProfileName() const {
  return profile_ ? profile_->name : std::string();
}
AuthType ConfigReader::GetAuthType() const { return profile_ ? profile_->auth_type : AuthType(); }
std::string ConfigReader::ParentID() const {
  return profile_ ? profile_->parent_id : std::string();
}
std::string ConfigReader::TenantID() const {
  return profile_ ? profile_->tenant_id : std::string();
}

std::shared_ptr<const Option> WithPath(std::string path) {
  return Make([path = std::move(path)](ConfigReader& r) { r.path_ = path; });
}

std::shared_ptr<const Option> WithProfileName(std::string name) {
  return Make([name = std::move(name)](ConfigReader& r) { r.profile_name_ = name; });
}

std::shared_ptr<const Option> WithImpersonate(std::string service_account_id) {
  return Make([id = std::move(service_account_id)](ConfigReader& r) {
    r.impersonate_service_account_id_ = id;
  });
}

std::shared_ptr<const Option> WithPreloadedConfig(std::shared_ptr<Config> config) {
  return Make([config = std::move(config)](ConfigReader& r) {
    r.config_ = config;
    r.file_text_.reset();
    r.preloaded_config_ = config != nullptr;
  });
}

std::shared_ptr<const Option> WithClientID(std::string client_id) {
  return Make([id = std::move(client_id)](ConfigReader& r) { r.client_id_ = id; });
}

std::shared_ptr<const Option> WithMetrics(std::shared_ptr<Metrics> metrics) {
  return Make([metrics = std::move(metrics)](ConfigReader& r) {
    r.metrics_ = metrics;
    r.auth_options_.push_back(auth::WithMetrics(metrics));
  });
}

std::shared_ptr<const Option> WithMetadataProbe(MetadataProbe probe) {
  return Make([probe = std::move(probe)](ConfigReader& r) { r.metadata_probe_ = probe; });
}

std::shared_ptr<const Option> WithSourceFactories(SourceFactories factories) {
  return Make([factories = std::move(factories)](ConfigReader& r) { r.factories_ = factories; });
}

std::shared_ptr<const Option> WithFileRefreshPeriod(std::chrono::nanoseconds period) {
  return Make([period](ConfigReader& r) { r.file_refresh_period_ = period; });
}

}  // namespace vosdk::config::reader
