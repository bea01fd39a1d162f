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
// ports, volumes, files, resolved secrets, sizes) from scratch each time. What every
// workload create has is its WorkloadState; this adds the pricing, the registry's inline
// credentials, an endpoint's authentication and a job's restarts and time-out.
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_RUN_IMPL_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_RUN_IMPL_H_

#include <google/protobuf/message.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "cli/commands/ai/common/workload/workload_state.h"
#include "cli/commands/ai/values/keepcask_secret_ref.h"
#include "cli/flags/enum_flag.h"
#include "cli/flags/flag_set.h"
#include "quorix/ai/v1/endpoint.pb.h"
#include "quorix/ai/v1/endpoint_service.pb.h"
#include "quorix/ai/v1/job.pb.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "vosdk/vrid/vrid.h"

namespace quorix::cli::ai {

/// The enum numbers of --auth.
enum AuthMethod : int32_t { kAuthUnset = 0, kAuthNone = 1, kAuthToken = 2 };
/// The enum numbers of --restart-policy.
enum RestartPolicy : int32_t { kRestartUnset = 0, kRestartNever = 1, kRestartOnFailure = 2 };

/// A job's time-out when --timeout is not given.
inline constexpr std::chrono::hours kDefaultJobTimeout{24};

/// See the file comment.
struct RunImpl : WorkloadState {
  /// A fresh state for an endpoint (true) or a job (false), with its enum flags' options.
  explicit RunImpl(bool endpoint);

  // ---- Set when the state is made.
  bool endpoint = false;

  // ---- Flag-bound, beside those of every workload.
  std::string registry_username;
  std::string registry_password;
  bool preemptible = false;
  bool on_demand = false;
  bool follows_spot_price = false;
  std::string spot_pricing_policy_id;
  /// --auth: kAuthUnset, kAuthNone or kAuthToken.
  flags::EnumFlag auth;
  std::string token;
  std::string token_secret;
  std::chrono::nanoseconds timeout = kDefaultJobTimeout;
  /// --restart-policy: kRestartUnset, kRestartNever or kRestartOnFailure.
  flags::EnumFlag restart_policy;

  // ---- Derived by Init, rebuilt on every call.
  std::optional<KeepCaskSecretRef> token_secret_ref;
  int64_t restart_attempts = 0;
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

/// A set with the common flags (SSH key included), the static create's, and the
/// endpoint's or the job's.
std::unique_ptr<flags::FlagSet> NewFlagSet(RunImpl& run);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_RUN_IMPL_H_
