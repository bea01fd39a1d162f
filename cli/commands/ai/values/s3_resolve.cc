#include "cli/commands/ai/values/s3_resolve.h"

#include "base/environment.h"
#include "cli/commands/ai/values/keepcask_secret_ref.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {

namespace {

std::string SelectorOf(const S3Config& config) {
  if (!config.keepcask_secret_selector.empty()) return config.keepcask_secret_selector;
  if (!config.keepcask_secret_id.empty()) {
    if (config.keepcask_secret_version_id.empty()) return config.keepcask_secret_id;
    return config.keepcask_secret_id + "@" + config.keepcask_secret_version_id;
  }
  return config.keepcask_secret_version_id;
}

}  // namespace

Status ResolveS3Config(const vosdk::conn::CallContext& ctx,
                       const std::shared_ptr<vosdk::iface::SDK>& sdk, std::string_view parent_id,
                       S3Config& config, const Environment& env) {
  if (std::string selector = SelectorOf(config); !selector.empty()) {
    Result<KeepCaskSecretRef> ref =
        ResolveKeepCaskSecretSelectorOrName(ctx, sdk, parent_id, selector);
    if (!ref) return Fail(std::move(ref).error());
    config.keepcask_secret_selector = std::move(selector);
    config.keepcask_secret_id = std::move(ref->secret_id);
    config.keepcask_secret_version_id = std::move(ref->version_id);
  }
  return ResolveS3Credentials(config, env);
}

Status ResolveS3Credentials(S3Config& config, const Environment& env) {
  Result<S3SharedConfig> shared = LoadS3SharedConfig(config.profile, env);
  if (!shared) {
    return Fail(errors::NewInvalidArgumentError(
        Error::Wrap("failed to load AWS config", std::move(shared).error())));
  }
  if (!shared->endpoint_url().empty()) config.endpoint = shared->endpoint_url();
  config.region = shared->region();
  if (config.HasKeepCaskSecret()) return Ok();
  Result<S3Credentials> keys = shared->Credentials();
  if (!keys) {
    return Fail(errors::NewInvalidArgumentError(
        Error::Wrap("failed to retrieve AWS credentials", std::move(keys).error())));
  }
  config.access_key_id = std::move(keys->access_key_id);
  config.secret_access_key = std::move(keys->secret_access_key);
  config.session_token = std::move(keys->session_token);
  return Ok();
}

}  // namespace quorix::cli::ai
