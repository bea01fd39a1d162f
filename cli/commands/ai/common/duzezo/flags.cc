// The flags of the Duzezo create, bound to the fields of a DuzezoRunImpl. None has a
// shorthand and every default is empty: Init applies the defaults, so that a source job's
// values can fill what the user left out first.
#include <memory>

#include "cli/commands/ai/common/duzezo/run_impl.h"
#include "cli/commands/ai/common/workload/workload_flags.h"

namespace quorix::cli::ai {

std::unique_ptr<flags::FlagSet> DuzezoRunImpl::NewFlagSet() {
  auto fs = std::make_unique<flags::FlagSet>("create");
  fs->StringVar(&from_job_id, "from-job", "",
                "Create a debugging Duzezo using the configuration of a failed Job.");
  AddParentIdFlag(*fs, *this);
  fs->StringVar(&name, "name", "", "Duzezo name");
  fs->StringVar(&image, "image", "",
                "Container image reference in registry/path:tag or registry/path@digest format. "
                "Mutually exclusive with --template. With --from-job, this flag disables registry "
                "credential inheritance. Use --registry-secret when the new image requires "
                "authentication.");
  fs->StringVar(&container_command, "container-command", "",
                "Override container entrypoint command. Not allowed with --template.");
  fs->StringVar(&container_args, "args", "",
                "Override container arguments. Not allowed with --template.");
  fs->StringVar(&working_dir, "working-dir", "",
                "Working directory (absolute path). Not allowed with --template.");
  fs->StringArrayVar(&container_port_strings, "container-port", {},
                     "Container port to expose (repeatable)");
  AddEnvFlags(*fs, *this);
  fs->StringArrayVar(&volume_strings, "volume", {},
                     "Extra volume mount in SOURCE:CONTAINER_PATH[:MODE] or "
                     "s3://BUCKET:/container_path[:MODE:PROFILE@SECRET_SELECTOR] format "
                     "(repeatable). MODE: rw, ro (default: rw). S3 volumes require a KeepCask "
                     "secret selector. Must not overlap the workspace path.");
  AddInjectFileFlag(*fs, *this);
  fs->StringVar(&shm_size_string, "shm-size", "",
                "Size of /dev/shm (e.g., 64Mi, 1Gi), default - 16Gi for GPU platforms, 0 for CPU");
  fs->StringArrayVar(&ssh_key_strings, "ssh-key", {},
                     "Public key authorized for SSH access to the Duzezo (repeatable)");
  AddRegistrySecretFlag(*fs, *this);
  fs->StringVar(&platform, "platform", "",
                "Platform of compute resources (e.g. gpu-h100-sxm), default is gpu-h100-sxm in "
                "eu-north1 and gpu-h200-sxm elsewhere");
  fs->StringVar(&preset, "preset", "",
                "Preset for selected platform, default is the minimum available preset for the "
                "platform.");
  fs->StringVar(&disk_size_string, "disk-size", "",
                "Duzezo disk size shared by the container and persistent workspace (e.g., 250Gi, "
                "1Ti), default is the source Job disk size with --from-job, otherwise 250Gi.");
  fs->StringVar(&subnet_id, "subnet-id", "",
                "Subnet ID. With --from-job, reuse the source Job subnet only in its region. "
                "Otherwise use the default regional subnet.");
  fs->BoolVar(&public_ip, "public", false,
              "Whether to assign a public IP to the Duzezo runtime VM (required for the default "
              "public SSH path), default is false.");
  AddAsyncFlag(*fs, *this);
  fs->BoolVar(&dry_run, "dry-run", false, "Validate the request without creating a Duzezo.");
  std::unique_ptr<flags::FlagSet> specific = SpecificFlagSet();
  for (const std::shared_ptr<flags::Flag>& flag : specific->Shared()) fs->AddFlagIfAbsent(flag);
  return fs;
}

std::unique_ptr<flags::FlagSet> DuzezoRunImpl::SpecificFlagSet() {
  auto fs = std::make_unique<flags::FlagSet>("duzezo");
  fs->StringVar(&template_id, "template", "",
                "Duzezo template name (e.g. jupyter) or ID (vmapptemplate-...). Mutually "
                "exclusive with --image.");
  fs->StringArrayVar(&input_strings, "input", {},
                     "Template input field value in KEY=VALUE format (repeatable). Requires "
                     "--template.");
  fs->StringVar(&workspace_path, "workspace-path", "",
                "Absolute path of the persistent workspace inside the container. Defaults to "
                "/workspace without a template, or the template default when --template is set.");
  fs->IntVar(&primary_route_port, "primary-route-port", 0,
             "Container port that serves the primary web UI behind the managed HTTPS route. "
             "Required without --template.");
  fs->StringVar(&auth_token_secret, "auth-token-secret", "",
                "KeepCask secret selector with an AUTH_TOKEN payload key for the bearer token. "
                "Selector can be a secret name, secret ID, version ID, or SECRET_ID@VERSION_ID.");
  return fs;
}

}  // namespace quorix::cli::ai
