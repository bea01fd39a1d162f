// Init: from what the user typed to complete, checked values. Steps run in a fixed order
// and the first failure ends the call; lookups (the platform's presets, secrets, the S3
// configuration) run only where a default or a reference needs them.
#include <fmt/format.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/quote.h"
#include "base/text.h"
#include "cli/commands/ai/common/error_helpers.h"
#include "cli/commands/ai/common/parse_vrid.h"
#include "cli/commands/ai/common/random_name.h"
#include "cli/commands/ai/common/random_token.h"
#include "cli/commands/ai/common/workload/run_impl.h"
#include "cli/commands/ai/values/default_platform.h"
#include "cli/commands/ai/values/min_preset.h"
#include "cli/commands/ai/values/quantity.h"
#include "cli/commands/ai/values/s3_resolve.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

Error InvalidInput(std::string message) {
  return errors::NewInvalidArgumentError(Error(std::move(message)));
}

}  // namespace

Status RunImpl::ValidatePricingModel() const {
  std::vector<std::string> set;
  if (on_demand) set.emplace_back("--on-demand");
  if (follows_spot_price) set.emplace_back("--follows-spot-price");
  if (!spot_pricing_policy_id.empty()) set.emplace_back("--spot-pricing-policy-id");
  if (set.empty()) {
    if (preemptible) {
      return Fail(
          InvalidInput("--preemptible requires --follows-spot-price or --spot-pricing-policy-id"));
    }
    return Ok();
  }
  if (set.size() > 1)
    return Fail(InvalidInput(fmt::format("{} are mutually exclusive", fmt::join(set, ", "))));
  if (on_demand) {
    if (preemptible) return Fail(InvalidInput("--on-demand cannot be combined with --preemptible"));
    return Ok();
  }
  if (!preemptible) return Fail(InvalidInput(set[0] + " requires --preemptible"));
  return Ok();
}

Status RunImpl::ResolveEndpointAuth(bool generate_token) {
  if (!token.empty() && !token_secret.empty()) {
    return Fail(InvalidInput("token and token secret cannot be used together"));
  }
  switch (auth.Number()) {
    case kAuthUnset:
      return Ok();
    case kAuthNone:
      if (!token.empty() || !token_secret.empty()) {
        return Fail(InvalidInput("token or token secret provided but auth method is 'none'"));
      }
      return Ok();
    case kAuthToken:
      if (token.empty() && token_secret.empty() && generate_token) {
        auto made = RandomToken();
        if (!made) return Fail(made.error());
        token = *made;
        generated_token = token;
      }
      return Ok();
    default:
      return Fail(InvalidInput("invalid auth method: " + auth.String()));
  }
}

Status RunImpl::Init(const CreateDeps& deps, bool generate_token) {
  ports.clear();
  envs.clear();
  volumes.clear();
  files.clear();
  token_secret_ref.reset();
  registry_secret_version.clear();
  restart_attempts = 0;
  shm_size_bytes = 0;
  disk_size_bytes = 0;

  if (Status s = ValidatePricingModel(); !s) return s;

  // Every default and lookup below needs the SDK (the profile's parent is its).
  if (deps.sdk == nullptr) {
    return Fail(errors::NewInternalError(Error("SDK is not initialized")));
  }
  const auto& sdk = deps.sdk;
  const vosdk::conn::CallContext& ctx = deps.ctx;

  if (parent_id.empty()) parent_id = vosdk::iface::WrapSDK(sdk)->ParentID();
  if (parent_id.empty()) {
    return Fail(
        InvalidInput("default parent id is not specified in the profile, use --parent-id flag"));
  }
  auto parent = ParseVrid(parent_id);
  if (!parent) return Fail(InvalidBecause("invalid parent id " + parent_id, parent.error()));

  if (name.empty()) name = RandomName(endpoint ? "endpoint-" : "job-");

  if (platform.empty()) {
    platform = DefaultPlatform(region, parent->routing_code.String());
  }

  if (preset.empty()) {
    auto min = ResolveMinPreset(ctx, sdk, parent_id, platform);
    if (!min) return Fail(min.error());
    preset = *min;
  }

  // Checked after the preset lookup, whose failure is the more useful report.
  if (image.empty()) return Fail(InvalidInput("image must be specified using --image flag"));

  if (endpoint) {
    if (Status s = ResolveEndpointAuth(generate_token); !s) return s;
  } else {
    switch (restart_policy.Number()) {
      case kRestartUnset:
      case kRestartNever:
        restart_attempts = 0;
        break;
      case kRestartOnFailure:
        restart_attempts = -1;
        break;
      default:
        return Fail(InvalidInput("invalid restart policy: " + restart_policy.String()));
    }
  }

  if (disk_size_string.empty()) return Fail(InvalidInput("disk size cannot be empty"));
  auto disk = QuantityBytes(disk_size_string);
  if (!disk)
    return Fail(
        InvalidBecause("invalid disk size " + EscapeUnprintable(disk_size_string), disk.error()));
  disk_size_bytes = *disk;

  auto resolved_envs = ResolveEnvVars(ctx, sdk, parent_id, env_strings, env_secret_strings);
  if (!resolved_envs) return Fail(resolved_envs.error());
  envs = std::move(*resolved_envs);

  if (!token_secret.empty()) {
    auto ref = ResolveKeepCaskSecretSelectorOrName(ctx, sdk, parent_id, token_secret);
    if (!ref) {
      return Fail(InvalidBecause("failed to resolve token secret reference " + Quote(token_secret),
                                 ref.error()));
    }
    token_secret_ref = *ref;
  }

  if (!registry_secret.empty()) {
    auto ref = ResolveKeepCaskSecretSelectorOrName(ctx, sdk, parent_id, registry_secret);
    if (!ref) {
      return Fail(InvalidBecause("failed to resolve registry secret " + Quote(registry_secret),
                                 ref.error()));
    }
    registry_secret_version = ref->version_id;
    // Both kinds of credentials are refused only once the secret is known to exist.
    if (!registry_username.empty() || !registry_password.empty()) {
      return Fail(
          InvalidInput("registry credentials cannot use both inline values and registry secret"));
    }
  }

  for (const std::string& entry : container_port_strings) {
    auto port = ParsePort(entry);
    if (!port)
      return Fail(
          InvalidBecause("invalid container port " + EscapeUnprintable(entry), port.error()));
    ports.push_back(*port);
  }

  for (const std::string& entry : volume_strings) {
    auto volume = ParseVolume(entry);
    if (!volume)
      return Fail(InvalidBecause("invalid volume " + EscapeUnprintable(entry), volume.error()));
    if (volume->s3) {
      if (Status s = ResolveS3Config(ctx, sdk, parent_id, *volume->s3, deps.io.env); !s) {
        // No kind of its own: the exit code is the cause's.
        return Fail(Error::WithCause(
            "failed to resolve S3 config for " + entry + ": " + s.error().Message(), s.error()));
      }
    }
    volumes.push_back(std::move(*volume));
  }

  auto injected = ParseInjectedFiles(inject_file_strings);
  if (!injected) return Fail(injected.error());
  files = std::move(*injected);

  if (shm_size_string.empty() && IsGpuPlatform(platform)) {
    shm_size_string = kDefaultGpuShmSize;
  }
  if (!shm_size_string.empty()) {
    auto shm = QuantityBytes(shm_size_string);
    if (!shm)
      return Fail(
          InvalidBecause("invalid shm size " + EscapeUnprintable(shm_size_string), shm.error()));
    shm_size_bytes = *shm;
  }
  return Ok();
}

}  // namespace quorix::cli::ai
