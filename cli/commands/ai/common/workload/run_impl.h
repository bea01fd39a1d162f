// The state of one AI job or endpoint create, shared by the flag-only `create` commands,
// the interactive create and `job run`:
//
//   RunImpl run(/*endpoint=*/false);
//   flags::FlagSet fs("create");
//   AddCommonFlagsWithOptions(fs, run, /*with_ssh_key=*/true);   // then set fields
//   if (Status s = run.Init(deps, /*generate_token=*/true); !s) ...
//   auto request = run.JobRequest(/*dry_run=*/false);
//   auto created = run.Create(deps, /*dry_run=*/false);
//
// Flag-bound fields hold what the user typed. Init fills the defaults left empty (parent,
// name, platform, preset, shared-memory size, a generated endpoint token) back into them,
// so a second Init keeps the first one's choices, and rebuilds the derived values (parsed
// ports, volumes, files, resolved secrets, sizes) from scratch each time.
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_RUN_IMPL_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_RUN_IMPL_H_

#include <google/protobuf/message.h>

#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "cli/commands/ai/values/env.h"
#include "cli/commands/ai/values/injected_files.h"
#include "cli/commands/ai/values/keepcask_secret_ref.h"
#include "cli/commands/ai/values/port.h"
#include "cli/commands/ai/values/s3_shared_config.h"
#include "cli/commands/ai/values/volume.h"
#include "cli/core/run_io.h"
#include "cli/flags/enum_flag.h"
#include "cli/flags/flag_set.h"
#include "cli/operationwait/options.h"
#include "cli/output/output_format.h"
#include "cli/terminal/interactive/term/styling.h"
#include "quorix/ai/v1/endpoint.pb.h"
#include "quorix/ai/v1/endpoint_service.pb.h"
#include "quorix/ai/v1/job.pb.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/internal/iface/iface.h"
#include "vosdk/operations/operation.h"
#include "vosdk/vrid/vrid.h"

namespace quorix::cli::ai {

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

/// The enum numbers of --auth.
enum AuthMethod : int32_t { kAuthUnset = 0, kAuthNone = 1, kAuthToken = 2 };
/// The enum numbers of --restart-policy.
enum RestartPolicy : int32_t { kRestartUnset = 0, kRestartNever = 1, kRestartOnFailure = 2 };

/// The disk size when --disk-size is not given.
inline constexpr char kDefaultDiskSize[] = "250Gi";
/// A job's time-out when --timeout is not given.
inline constexpr std::chrono::hours kDefaultJobTimeout{24};

/// See the file comment.
struct RunImpl {
  /// A fresh state for an endpoint (true) or a job (false), with its enum flags' options.
  explicit RunImpl(bool endpoint);

  // ---- Set when the state is made, and by the callers that know them.
  bool endpoint = false;
  /// The region of the parent project; the interactive create sets it, no flag does.
  std::string region;

  // ---- Flag-bound.
  std::string parent_id;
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
  std::string registry_username;
  std::string registry_password;
  std::string registry_secret;
  std::string container_command;
  std::string container_args;
  std::vector<std::string> container_port_strings;
  std::string working_dir;
  std::vector<std::string> ssh_key_strings;
  std::string shm_size_string;
  bool public_ip = false;
  bool preemptible = false;
  bool on_demand = false;
  bool follows_spot_price = false;
  std::string spot_pricing_policy_id;
  bool async = false;
  bool dry_run = false;
  /// --auth: kAuthUnset, kAuthNone or kAuthToken.
  flags::EnumFlag auth;
  std::string token;
  std::string token_secret;
  std::chrono::nanoseconds timeout = kDefaultJobTimeout;
  /// --restart-policy: kRestartUnset, kRestartNever or kRestartOnFailure.
  flags::EnumFlag restart_policy;

  // ---- Derived by Init, rebuilt on every call.
  std::vector<Port> ports;
  std::vector<Env> envs;
  std::vector<Volume> volumes;
  std::vector<FileInjection> files;
  std::optional<KeepCaskSecretRef> token_secret_ref;
  std::string registry_secret_version;
  int64_t restart_attempts = 0;
  int64_t shm_size_bytes = 0;
  int64_t disk_size_bytes = 0;
  /// The token Init made, if it made one. It is shown once, on the error stream, at create,
  /// and only while `token` is still that one: a token the user put in its place is not.
  std::string generated_token;

  /// Whether `token` is the one Init made.
  bool TokenGenerated() const { return !generated_token.empty() && token == generated_token; }

  /// "job" or "endpoint".
  const char* Kind() const { return endpoint ? "endpoint" : "job"; }
  /// "Job" or "Endpoint".
  const char* Title() const { return endpoint ? "Endpoint" : "Job"; }

  /// Resolves and checks everything (see resolve.cc); with `generate_token`, an endpoint
  /// with token authentication and no token gets a random one. Invalid-argument errors for
  /// what the user gave; the errors of failed lookups keep their own kinds.
  Status Init(const CreateDeps& deps, bool generate_token);
  /// The rules of the four pricing flags.
  Status ValidatePricingModel() const;
  /// The rules of the endpoint's authentication flags, and the token made for --auth token.
  Status ResolveEndpointAuth(bool generate_token);

  /// The create request of a resolved job; errors name the value that cannot be sent.
  Result<::quorix::ai::v1::CreateJobRequest> JobRequest(bool dry_run) const;
  /// The same for an endpoint.
  Result<::quorix::ai::v1::CreateEndpointRequest> EndpointRequest(bool dry_run) const;
  /// JobRequest or EndpointRequest by `endpoint`.
  Result<std::unique_ptr<google::protobuf::Message>> Proto(bool dry_run) const;

  /// Sends the create, reports the ID, waits for the operation and shows the resource (see
  /// submit.cc). The created resource after a wait; null with --async or in a dry run.
  Result<std::unique_ptr<google::protobuf::Message>> Create(const CreateDeps& deps,
                                                            bool dry_run) const;

  /// The job or endpoint `id` (by `endpoint`), read with the default view; the call's
  /// error unchanged.
  Result<std::unique_ptr<google::protobuf::Message>> Get(const CreateDeps& deps,
                                                         const vosdk::vrid::Vrid& id) const;
  /// Get of a job: a failed call is an auxiliary-call error.
  Result<::quorix::ai::v1::Job> GetJob(const CreateDeps& deps, const vosdk::vrid::Vrid& id) const;
  /// Get of an endpoint: a failed call is an auxiliary-call error.
  Result<::quorix::ai::v1::Endpoint> GetEndpoint(const CreateDeps& deps,
                                                 const vosdk::vrid::Vrid& id) const;
};

// ---- Flags, each bound to its field of `run`. Registering resets the bound texts, lists
// and switches to the flag's default, so callers set fields afterwards.

/// --parent-id, --name, --image, the container's flags, --env, --env-secret, --volume,
/// --inject-file, --shm-size, --ssh-key (with `with_ssh_key`), the registry's flags,
/// --platform, --preset, --disk-size, --subnet-id and --preemptible.
void AddCommonFlagsWithOptions(flags::FlagSet& fs, RunImpl& run, bool with_ssh_key);
/// --async and --dry-run, then AddPricingModelFlags.
void AddStaticCreateFlags(flags::FlagSet& fs, RunImpl& run);
/// --on-demand, --follows-spot-price and --spot-pricing-policy-id, each listing the other
/// two as mutually exclusive in help.
void AddPricingModelFlags(flags::FlagSet& fs, RunImpl& run);
/// --public, --auth, --token and --token-secret.
void AddEndpointFlags(flags::FlagSet& fs, RunImpl& run);
/// --restart-policy and --timeout.
void AddJobFlags(flags::FlagSet& fs, RunImpl& run);
/// Writes the operation message of `operation` in `format` to `out`, no line break added;
/// the secrets of the request it may carry are hidden.
Status PrintSubmissionResult(std::ostream& out, const vosdk::operations::Operation& operation,
                             const io::OutputFormat& format);

/// A set with the common flags (SSH key included), the static create's, and the
/// endpoint's or the job's.
std::unique_ptr<flags::FlagSet> NewFlagSet(RunImpl& run);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_RUN_IMPL_H_
