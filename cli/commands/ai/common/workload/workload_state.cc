#include "cli/commands/ai/common/workload/workload_state.h"

#include <fmt/format.h>

#include <string>
#include <utility>

#include "base/error.h"
#include "base/quote.h"
#include "base/text.h"
#include "cli/commands/ai/common/error_helpers.h"
#include "cli/commands/ai/values/default_platform.h"
#include "cli/commands/ai/values/min_preset.h"
#include "cli/commands/ai/values/quantity.h"
#include "cli/commands/ai/values/s3_resolve.h"

namespace quorix::cli::ai {
namespace {

// `text` as a quantity into `bytes`; otherwise "invalid <what> size <text>: <cause>".
Status ParseWorkloadSize(std::string_view what, const std::string& text, int64_t& bytes) {
  auto parsed = QuantityBytes(text);
  if (!parsed) {
    return Fail(InvalidBecause(fmt::format("invalid {} size {}", what, EscapeUnprintable(text)),
                               parsed.error()));
  }
  bytes = *parsed;
  return Ok();
}

}  // namespace

Status RequireSdk(const CreateDeps& deps) {
  if (deps.sdk == nullptr) return Fail(Internal("SDK is not initialized"));
  return Ok();
}

void WorkloadState::ClearDerived() {
  ports.clear();
  envs.clear();
  volumes.clear();
  files.clear();
  registry_secret_version.clear();
  shm_size_bytes = 0;
  disk_size_bytes = 0;
}

Status WorkloadState::ResolveParentId(const CreateDeps& deps) {
  if (parent_id.empty()) parent_id = vosdk::iface::WrapSDK(deps.sdk)->ParentID();
  if (parent_id.empty()) {
    return Fail(
        InvalidArgument("default parent id is not specified in the profile, use --parent-id flag"));
  }
  return Ok();
}

Status WorkloadState::ResolvePlatformAndPreset(const CreateDeps& deps,
                                               const vosdk::vrid::Vrid& parent) {
  if (platform.empty()) platform = DefaultPlatform(region, parent.routing_code.String());
  if (preset.empty()) {
    auto min = ResolveMinPreset(deps.ctx, deps.sdk, parent_id, platform);
    if (!min) return Fail(std::move(min).error());
    preset = *std::move(min);
  }
  return Ok();
}

Status WorkloadState::ParseDiskSize() {
  return ParseWorkloadSize("disk", disk_size_string, disk_size_bytes);
}

Status WorkloadState::ResolveShmSize(bool gpu_default) {
  if (shm_size_string.empty() && gpu_default && IsGpuPlatform(platform)) {
    shm_size_string = kDefaultGpuShmSize;
  }
  if (shm_size_string.empty()) return Ok();
  return ParseWorkloadSize("shm", shm_size_string, shm_size_bytes);
}

Status WorkloadState::ResolveEnvs(const CreateDeps& deps) {
  auto resolved = ResolveEnvVars(deps.ctx, deps.sdk, parent_id, env_strings, env_secret_strings);
  if (!resolved) return Fail(std::move(resolved).error());
  for (Env& env : *resolved) envs.push_back(std::move(env));
  return Ok();
}

Status WorkloadState::ResolveRegistrySecret(const CreateDeps& deps) {
  if (registry_secret.empty()) return Ok();
  auto ref = ResolveSecretSelector(deps, parent_id, "registry secret", registry_secret);
  if (!ref) return Fail(std::move(ref).error());
  registry_secret_version = ref->version_id;
  return Ok();
}

Status WorkloadState::ParsePorts() {
  for (const std::string& entry : container_port_strings) {
    auto port = ParsePort(entry);
    if (!port)
      return Fail(
          InvalidBecause("invalid container port " + EscapeUnprintable(entry), port.error()));
    ports.push_back(*port);
  }
  return Ok();
}

Status WorkloadState::ParseVolumes(const CreateDeps& deps,
                                   const std::function<Status(const S3Config&)>& check_s3) {
  for (const std::string& entry : volume_strings) {
    auto volume = ParseVolume(entry);
    if (!volume)
      return Fail(InvalidBecause("invalid volume " + EscapeUnprintable(entry), volume.error()));
    if (volume->s3) {
      if (check_s3) {
        if (Status s = check_s3(*volume->s3); !s) return s;
      }
      if (Status s = ResolveS3Config(deps.ctx, deps.sdk, parent_id, *volume->s3, deps.io.env); !s) {
        // No kind of its own: the exit code is the cause's.
        return Fail(Error::WithCause(
            "failed to resolve S3 config for " + entry + ": " + s.error().Message(), s.error()));
      }
    }
    volumes.push_back(*std::move(volume));
  }
  return Ok();
}

Result<KeepCaskSecretRef> ResolveSecretSelector(const CreateDeps& deps,
                                                const std::string& parent_id, std::string_view what,
                                                const std::string& selector) {
  auto ref = ResolveKeepCaskSecretSelectorOrName(deps.ctx, deps.sdk, parent_id, selector);
  if (!ref) {
    return Fail(
        InvalidBecause(fmt::format("failed to resolve {} {}", what, Quote(selector)), ref.error()));
  }
  return ref;
}

}  // namespace quorix::cli::ai
