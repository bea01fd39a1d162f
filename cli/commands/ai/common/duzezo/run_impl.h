// The state of one Duzezo create, shared by `ai duzezo create` and the interactive create:
//
//   DuzezoRunImpl run;
//   std::unique_ptr<flags::FlagSet> fs = run.NewFlagSet();   // then parse or set fields
//   if (Status s = run.Init(deps); !s) ...
//   auto request = run.Proto(/*dry_run=*/false);
//   if (Status s = run.Create(deps, /*dry_run=*/false); !s) ...
//
// Flag-bound fields hold what the user typed. Init writes the defaults it applies (parent,
// name, platform, preset, sizes, workspace path, the full template ID) back into them, so a
// caller that shows them sees the effective values, and rebuilds every derived value from
// scratch, so it may run again after an input changes. What every workload create has (the
// container's inputs, their derived values and the steps that resolve them the same way for
// all kinds) is its WorkloadState; this adds the template, the workspace, the route and the
// source job.
//
// A Duzezo made from a failed job (--from-job) takes that job's configuration first; its
// steps are the members under "From a failed job", called by Init at their places.
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RUN_IMPL_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RUN_IMPL_H_

#include <google/protobuf/struct.pb.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "cli/commands/ai/common/workload/workload_state.h"
#include "cli/commands/ai/values/injected_files.h"
#include "cli/commands/ai/values/keepcask_secret_ref.h"
#include "cli/flags/flag_set.h"
#include "quorix/ai/v1/duzezo_service.pb.h"
#include "quorix/ai/v1/job.pb.h"
#include "quorix/compute/v1/disk.pb.h"

namespace quorix::cli::ai {

/// The workspace of a Duzezo without a template when --workspace-path is not given.
inline constexpr char kDefaultWorkspacePath[] = "/workspace";
/// The most files a Duzezo takes injected.
inline constexpr size_t kMaxDuzezoInjectedFiles = 16;

/// See the file comment. What a create talks to is a CreateDeps, as for every workload.
struct DuzezoRunImpl : WorkloadState {
  // ---- Flag-bound, beside those of every workload.
  std::string from_job_id;
  std::string workspace_path;
  /// 0 when not given.
  int primary_route_port = 0;
  /// A template name or ID; after Init the full ID.
  std::string template_id;
  std::vector<std::string> input_strings;
  std::string auth_token_secret;

  // ---- Derived by Init, cleared at its start.
  /// The template's inputs, every value a string; absent without --input.
  std::optional<std::map<std::string, google::protobuf::Value>> input_field_values;
  std::optional<KeepCaskSecretRef> auth_token_secret_ref;
  ::quorix::compute::v1::DiskSpec::DiskType disk_type =
      ::quorix::compute::v1::DiskSpec::UNSPECIFIED;
  /// The failed job a Duzezo made --from-job copies; set means such a Duzezo.
  std::optional<::quorix::ai::v1::Job> source_job;
  /// The container directory that receives the source job's debugging files.
  std::string raverere_directory;

  // ---- What Init last wrote into the inputs for a Duzezo made from a job (the job's image,
  // the start command, the workspace it chose), so that the next Init tells them from the
  // user's values and derives them again.
  std::string inherited_image;
  std::string generated_command;
  std::string generated_args;
  std::string placed_workspace;

  /// A set with every flag of `create` bound to this state, then SpecificFlagSet's.
  std::unique_ptr<flags::FlagSet> NewFlagSet();
  /// A set with only the five flags no job or endpoint create has: --template, --input,
  /// --workspace-path, --primary-route-port and --auth-token-secret.
  std::unique_ptr<flags::FlagSet> SpecificFlagSet();

  /// Resolves and checks everything (see resolve.cc). Invalid-argument errors for what the
  /// user gave; the errors of failed lookups keep their kinds. Nothing is printed.
  Status Init(const CreateDeps& deps);

  /// The create request of a resolved state; makes no call. Invalid-argument errors name
  /// the value that cannot be sent.
  Result<::quorix::ai::v1::CreateDuzezoRequest> Proto(bool dry_run) const;

  /// Sends the create, reports the ID, waits for the operation and shows the Duzezo (see
  /// submit.cc). A dry run prints nothing.
  Status Create(const CreateDeps& deps, bool dry_run) const;

  // ---- Steps of Init, in the order it calls them.
  Status ResolveName();
  Status ResolvePortsAndRoute();
  Status ResolveTemplateAndContainer();
  Status ResolveSizes();
  Status ResolveAuthTokenSecret(const CreateDeps& deps);
  Status ResolveVolumes(const CreateDeps& deps);
  Status ResolveInputs();

  // ---- From a failed job (raverere_*.cc).
  /// Reads job `from_job_id`, checks that it failed, fills the inputs the user left empty
  /// from it and sets `source_job`.
  Status InheritFromJob(const CreateDeps& deps);
  /// Job `from_job_id` when it failed: read in the default view, and again in the view
  /// with sensitive values when the Duzezo must copy a plain variable or an injected file.
  /// Invalid-argument errors for an empty ID and a job that did not fail; a failed read is
  /// an auxiliary-call error.
  Result<::quorix::ai::v1::Job> ResolveFromJob(const CreateDeps& deps) const;
  /// Fills from `job` what the user left empty, and the ports, variables and volumes when
  /// the user gave none of that kind; always appends the job's injected files.
  Status ApplyFromJob(const ::quorix::ai::v1::Job& job);
  /// The name of a Duzezo made from `source_job` when --name is not given.
  std::string RaverereName() const;
  /// Chooses the primary route when the user gave none.
  void ResolveRaverereRoute();
  /// Settles the workspace path (moved away from the job's paths unless the user gave it)
  /// and then `raverere_directory`.
  Status PlaceRaverere(bool workspace_given);
  /// The workspace step of PlaceRaverere.
  Status ResolveRaverereWorkspacePath(bool workspace_given);
  /// The debugging files for `source_job` in `raverere_directory`.
  Result<std::vector<FileInjection>> RaverereFiles() const;
  /// The script that prepares the workspace before the container idles.
  std::string RaverereBootstrapScript() const;
};

/// `base` with each of `extra` replacing the entry whose container path is the same once
/// cleaned (in its place), or appended.
std::vector<FileInjection> MergeFileInjections(std::vector<FileInjection> base,
                                               const std::vector<FileInjection>& extra);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_DUZEZO_RUN_IMPL_H_
