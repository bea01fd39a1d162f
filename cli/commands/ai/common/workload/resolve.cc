// Init: from what the user typed to complete, checked values. Steps run in a fixed order
// and the first failure ends the call; lookups (the platform's presets, secrets, the S3
// configuration) run only where a default or a reference needs them.
#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "cli/commands/ai/common/error_helpers.h"
#include "cli/commands/ai/common/parse_vrid.h"
#include "cli/commands/ai/common/random_name.h"
#include "cli/commands/ai/common/random_token.h"
#include "cli/commands/ai/common/workload/run_impl.h"

namespace quorix::cli::ai {
Status RunImpl::ValidatePricingModel() const {
  std::vector<std::string> set;
  if (on_demand) set.emplace_back("--on-demand");
  if (follows_spot_price) set.emplace_back("--follows-spot-price");
  if (!spot_pricing_policy_id.empty()) set.emplace_back("--spot-pricing-policy-id");
  if (set.empty()) {
    if (preemptible) {
      return Fail(InvalidArgument(
          "--preemptible requires --follows-spot-price or --spot-pricing-policy-id"));
    }
    return Ok();
  }
  if (set.size() > 1)
    return Fail(InvalidArgument(fmt::format("{} are mutually exclusive", fmt::join(set, ", "))));
  if (on_demand) {
    if (preemptible)
      return Fail(InvalidArgument("--on-demand cannot be combined with --preemptible"));
    return Ok();
  }
  if (!preemptible) return Fail(InvalidArgument(set[0] + " requires --preemptible"));
  return Ok();
}

Status RunImpl::ResolveEndpointAuth(bool generate_token) {
  if (!token.empty() && !token_secret.empty()) {
    return Fail(InvalidArgument("token and token secret cannot be used together"));
  }
  switch (auth.Number()) {
    case kAuthUnset:
      return Ok();
    case kAuthNone:
      if (!token.empty() || !token_secret.empty()) {
        return Fail(InvalidArgument("token or token secret provided but auth method is 'none'"));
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
      return Fail(InvalidArgument("invalid auth method: " + auth.String()));
  }
}

Status RunImpl::Init(const CreateDeps& deps, bool generate_token) {
  ClearDerived();
  token_secret_ref.reset();
  restart_attempts = 0;

  if (Status s = ValidatePricingModel(); !s) return s;

  // Every default and lookup below needs the SDK (the profile's parent is its).
  if (Status s = RequireSdk(deps); !s) return s;
  if (Status s = ResolveParentId(deps); !s) return s;
  auto parent = ParseVrid(parent_id);
  if (!parent) return Fail(InvalidBecause("invalid parent id " + parent_id, parent.error()));

  if (name.empty()) name = RandomName(endpoint ? "endpoint-" : "job-");
  if (Status s = ResolvePlatformAndPreset(deps, *parent); !s) return s;

  // Checked after the preset lookup, whose failure is the more useful report.
  if (image.empty()) return Fail(InvalidArgument("image must be specified using --image flag"));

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
        return Fail(InvalidArgument("invalid restart policy: " + restart_policy.String()));
    }
  }

  if (disk_size_string.empty()) return Fail(InvalidArgument("disk size cannot be empty"));
  if (Status s = ParseDiskSize(); !s) return s;
  if (Status s = ResolveEnvs(deps); !s) return s;

  if (!token_secret.empty()) {
    auto ref = ResolveSecretSelector(deps, parent_id, "token secret reference", token_secret);
    if (!ref) return Fail(std::move(ref).error());
    token_secret_ref = *ref;
  }

  if (Status s = ResolveRegistrySecret(deps); !s) return s;
  // Both kinds of credentials are refused only once the secret is known to exist.
  if (!registry_secret.empty() && (!registry_username.empty() || !registry_password.empty())) {
    return Fail(
        InvalidArgument("registry credentials cannot use both inline values and registry secret"));
  }

  if (Status s = ParsePorts(); !s) return s;
  if (Status s = ParseVolumes(deps); !s) return s;

  auto injected = ParseInjectedFiles(inject_file_strings);
  if (!injected) return Fail(injected.error());
  files = std::move(*injected);

  return ResolveShmSize(/*gpu_default=*/true);
}

}  // namespace quorix::cli::ai
