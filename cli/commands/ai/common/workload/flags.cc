// The flags of the AI job and endpoint creates, bound to the fields of a RunImpl.
#include <string>
#include <vector>

#include "cli/commands/ai/common/workload/run_impl.h"
#include "cli/commands/ai/common/workload/workload_flags.h"
#include "cli/core/annotations.h"

namespace quorix::cli::ai {
namespace {

const flags::EnumValue kAuthOptions[] = {{kAuthNone, "none", ""}, {kAuthToken, "token", ""}};
const flags::EnumValue kRestartOptions[] = {{kRestartNever, "never", ""},
                                            {kRestartOnFailure, "on-failure", ""}};

// The help of a flag names the others it cannot be used with.
void Excludes(flags::Flag& flag, std::vector<std::string> others) {
  flag.SetAnnotation(kMutuallyExclusiveFlag, std::move(others));
}

}  // namespace

RunImpl::RunImpl(bool endpoint)
    : endpoint(endpoint), auth(kAuthOptions), restart_policy(kRestartOptions) {}

void AddCommonFlagsWithOptions(flags::FlagSet& fs, RunImpl& run, bool with_ssh_key) {
  AddParentIdFlag(fs, run);
  fs.StringVar(&run.name, "name", "", "Application name");
  fs.StringVar(&run.image, "image", "",
               "Container image reference in the registry/path:tag or registry/path@digest format");
  fs.StringVar(&run.container_command, "container-command", "",
               "Override container entrypoint command");
  fs.StringArrayVar(
      &run.container_port_strings, "container-port", {},
      "Port to expose as HOST[:CONTAINER][/http|tcp|udp] (default protocol http; repeatable). "
      "For endpoints, each HTTP port is reachable over a managed https:// URL (gRPC works over "
      "the same URL) and each TCP port over a tls://HOST:443 URL; UDP ports get no managed URL.");
  fs.StringVar(&run.container_args, "args", "", "Override container arguments");
  fs.StringVar(&run.working_dir, "working-dir", "", "Working directory (absolute path)");
  AddEnvFlags(fs, run);
  fs.StringArrayVar(
      &run.volume_strings, "volume", {},
      "Volume mount in SOURCE:CONTAINER_PATH[:MODE] or "
      "s3://BUCKET:/container_path[:MODE[:PROFILE]] "
      "format. MODE: rw, ro (default: rw). PROFILE: AWS credentials profile (default: 'default'). "
      "For S3 KeepCask auth use PROFILE@SECRET_SELECTOR, where SECRET_SELECTOR can be a secret "
      "name, secret ID, version ID, or SECRET_ID@VERSION_ID (repeatable)");
  AddInjectFileFlag(fs, run);
  fs.StringVar(&run.shm_size_string, "shm-size", "",
               "Size of /dev/shm (e.g., 64Mi, 128Mi, 1Gi), default - 16Gi for GPU platforms, 0 "
               "for CPU");
  if (with_ssh_key) {
    fs.StringArrayVar(&run.ssh_key_strings, "ssh-key", {},
                      "Configure ssh_authorized_keys for creating VM");
  }
  fs.StringVar(&run.registry_username, "registry-username", "", "Container registry username");
  fs.StringVar(&run.registry_password, "registry-password", "", "Container registry password");
  AddRegistrySecretFlag(fs, run);
  fs.StringVar(&run.platform, "platform", "",
               "Platform of compute resources (e.g. gpu-h100-sxm, gpu-l40s-d), default is "
               "gpu-h100-sxm in eu-north1 and gpu-h200-sxm elsewhere");
  fs.StringVar(&run.preset, "preset", "",
               "Preset for selected platform (e.g. 1gpu-16vcpu-200gb), default is minimum "
               "available preset for the platform.");
  fs.StringVar(&run.disk_size_string, "disk-size", kDefaultDiskSize,
               "Disk size (e.g., 100Gi, 500Gi, 1Ti), default is 250Gi.");
  fs.StringVar(&run.subnet_id, "subnet-id", "",
               "Subnet ID (default: the project's default subnet in the workload region).");
  fs.BoolVar(&run.preemptible, "preemptible", false,
             "Use a preemptible VM (cheaper but can be stopped by the platform at any time). "
             "Requires --follows-spot-price or --spot-pricing-policy-id.");
}

void AddStaticCreateFlags(flags::FlagSet& fs, RunImpl& run) {
  AddAsyncFlag(fs, run);
  fs.BoolVar(&run.dry_run, "dry-run", false, "Validate the request without creating a resource.");
  AddPricingModelFlags(fs, run);
}

void AddPricingModelFlags(flags::FlagSet& fs, RunImpl& run) {
  Excludes(fs.BoolVar(&run.on_demand, "on-demand", false,
                      "A regular, non-preemptible VM. Cannot be combined with --preemptible."),
           {"follows-spot-price", "spot-pricing-policy-id"});
  Excludes(fs.BoolVar(&run.follows_spot_price, "follows-spot-price", false,
                      "The preemptible VM accepts the current spot price. Requires --preemptible."),
           {"on-demand", "spot-pricing-policy-id"});
  Excludes(fs.StringVar(&run.spot_pricing_policy_id, "spot-pricing-policy-id", "",
                        "PricingPolicy ID used as the maximum agreed price for the preemptible VM. "
                        "Requires --preemptible."),
           {"on-demand", "follows-spot-price"});
}

void AddEndpointFlags(flags::FlagSet& fs, RunImpl& run) {
  fs.BoolVar(&run.public_ip, "public", false,
             "Assign a public IP to the workload (default false). For endpoints this is "
             "independent of the managed https:// and tls:// URLs, which are provided regardless "
             "of this flag.");
  fs.VarRef(run.auth, "auth", "Authentication method, default is none.");
  fs.StringVar(&run.token, "token", "",
               "Token used for endpoint authentication (if --auth=token and neither --token nor "
               "--token-secret is set, a random token is generated)");
  fs.StringVar(&run.token_secret, "token-secret", "",
               "KeepCask secret selector with AUTH_TOKEN payload key. Selector can be a secret "
               "name, secret ID, version ID, or SECRET_ID@VERSION_ID");
}

void AddJobFlags(flags::FlagSet& fs, RunImpl& run) {
  fs.VarRef(run.restart_policy, "restart-policy", "Restart policy, default is never.");
  fs.DurationVar(&run.timeout, "timeout", kDefaultJobTimeout,
                 "Job timeout in hours (min - 1h, max - 168h), default is 24h.");
}

std::unique_ptr<flags::FlagSet> NewFlagSet(RunImpl& run) {
  auto fs = std::make_unique<flags::FlagSet>("create");
  AddCommonFlagsWithOptions(*fs, run, /*with_ssh_key=*/true);
  AddStaticCreateFlags(*fs, run);
  if (run.endpoint) {
    AddEndpointFlags(*fs, run);
  } else {
    AddJobFlags(*fs, run);
  }
  return fs;
}

}  // namespace quorix::cli::ai
