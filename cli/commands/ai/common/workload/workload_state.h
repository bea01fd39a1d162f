// What every AI workload create holds (a job's, an endpoint's, a Duzezo's): the inputs the
// kinds share, the values their Init derives from them, and the resolution steps whose
// rules are the same for all kinds. Each kind's state derives from it and adds its own
// inputs and steps; its Init calls these steps in its own order.
//
//   struct RunImpl : WorkloadState { ... };
//   if (Status s = run.ResolveParentId(deps); !s) return s;
//   if (Status s = run.ParsePorts(); !s) return s;
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_WORKLOAD_STATE_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_WORKLOAD_STATE_H_

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "cli/commands/ai/values/env.h"
#include "cli/commands/ai/values/injected_files.h"
#include "cli/commands/ai/values/keepcask_secret_ref.h"
#include "cli/commands/ai/values/port.h"
#include "cli/commands/ai/values/volume.h"
#include "cli/core/run_io.h"
#include "cli/core/styling.h"
#include "cli/operationwait/options.h"
#include "cli/output/output_format.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/internal/iface/iface.h"
#include "vosdk/vrid/vrid.h"

namespace quorix::cli::ai {

/// The disk size of a workload when --disk-size is not given (nor, for a Duzezo, a source
/// job).
inline constexpr char kDefaultDiskSize[] = "250Gi";

/// What a create talks to.
struct CreateDeps {
  /// The run's SDK; null when the run has none (Init then fails).
  std::shared_ptr<vosdk::iface::SDK> sdk;
  vosdk::conn::CallContext ctx;
  /// --format when the command line gave it (whatever its value); null otherwise.
  const io::OutputFormat* format = nullptr;
  /// The streams (out, err) and the clock of the readable view, and the environment of the
  /// S3 shared configuration.
  RunIO io;
  /// How the operation wait shows its progress, applied after its writer (the error stream).
  std::vector<operationwait::Option> wait;
  /// The run's styling (io::StylingOf): the readable view's colours (ColorsOn) and the
  /// warning lines.
  term::Styling styling;
};

/// The internal error "SDK is not initialized" when `deps` has no SDK.
Status RequireSdk(const CreateDeps& deps);

/// What the user asks every kind of workload for: its container and where it runs. All
/// flag-bound but `region`, which the interactive create sets (no flag does).
struct WorkloadInputs {
  std::string parent_id;
  std::string region;
  std::string subnet_id;
  std::string name;
  std::string image;
  std::string platform;
  std::string preset;
  std::string disk_size_string;
  std::vector<std::string> env_strings;
  std::vector<std::string> env_secret_strings;
  std::vector<std::string> volume_strings;
  std::vector<std::string> inject_file_strings;
  std::string registry_secret;
  std::string container_command;
  std::string container_args;
  std::vector<std::string> container_port_strings;
  std::string working_dir;
  std::vector<std::string> ssh_key_strings;
  std::string shm_size_string;
  bool public_ip = false;
};

/// See the file comment.
struct WorkloadState : WorkloadInputs {
  // ---- Flag-bound: how the create runs.
  bool async = false;
  bool dry_run = false;

  // ---- Derived by Init, cleared at its start.
  std::vector<Port> ports;
  std::vector<Env> envs;
  std::vector<Volume> volumes;
  std::vector<FileInjection> files;
  std::string registry_secret_version;
  int64_t shm_size_bytes = 0;
  int64_t disk_size_bytes = 0;

  /// Empties the derived values above.
  void ClearDerived();

  /// An empty `parent_id` takes the profile's parent; with none there either, the
  /// invalid-argument error that names --parent-id. Needs the SDK.
  Status ResolveParentId(const CreateDeps& deps);
  /// An empty `platform` takes the default of `region` or of `parent`'s routing code; an
  /// empty `preset` the platform's smallest, looked up under `parent_id` (its error
  /// unchanged).
  Status ResolvePlatformAndPreset(const CreateDeps& deps, const vosdk::vrid::Vrid& parent);
  /// `disk_size_string` (not empty) into `disk_size_bytes`.
  Status ParseDiskSize();
  /// With `gpu_default`, an empty `shm_size_string` on a GPU platform takes the GPU
  /// default; a non-empty one goes into `shm_size_bytes`.
  Status ResolveShmSize(bool gpu_default);
  /// The variables of --env and --env-secret, appended to `envs`.
  Status ResolveEnvs(const CreateDeps& deps);
  /// --registry-secret, when given, into `registry_secret_version`.
  Status ResolveRegistrySecret(const CreateDeps& deps);
  /// Every --container-port appended to `ports`.
  Status ParsePorts();
  /// Every --volume appended to `volumes`, an S3 one first passed to `check_s3` (when set)
  /// and then completed from the S3 configuration.
  Status ParseVolumes(const CreateDeps& deps,
                      const std::function<Status(const S3Config&)>& check_s3 = nullptr);
};

/// The secret `selector` names under `parent_id`; a failure is the invalid-argument error
/// "failed to resolve <what> <quoted selector>: <cause>".
Result<KeepCaskSecretRef> ResolveSecretSelector(const CreateDeps& deps,
                                                const std::string& parent_id, std::string_view what,
                                                const std::string& selector);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_WORKLOAD_STATE_H_
