#include "cli/commands/ai/create/wizard/preflight_checks.h"

#include <fmt/format.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/reflection.h>

#include <algorithm>
#include <ostream>
#include <utility>

#include "cli/commands/ai/common/command_name.h"
#include "cli/commands/ai/common/parse_vrid.h"
#include "cli/commands/ai/create/wizard/pickers.h"

namespace quorix::cli::ai {

namespace {

using Checks = std::vector<InteractivePreflightCheck>;

constexpr char kBestEffortSubnet[] =
    "Continuing best-effort; backend create will validate subnet access and compatibility.";

void Add(Checks& checks, std::string_view severity, std::string_view name, std::string message,
         std::string suggestion = "") {
  checks.push_back({.severity = std::string(severity),
                    .name = std::string(name),
                    .message = std::move(message),
                    .suggestion = std::move(suggestion)});
}

bool HasFatal(const Checks& checks) {
  return std::any_of(checks.begin(), checks.end(), [](const InteractivePreflightCheck& c) {
    return c.severity == kPreflightFatal;
  });
}

// Permission and availability problems: the client cannot tell, the backend will.
bool DegradesToWarning(const Error& err) {
  switch (GrpcStatusCode(err)) {
    case grpc::StatusCode::PERMISSION_DENIED:
    case grpc::StatusCode::UNIMPLEMENTED:
    case grpc::StatusCode::UNAVAILABLE:
      return true;
    default:
      return false;
  }
}

std::string SeverityLabel(std::string_view severity) {
  if (severity == kPreflightOk) return "OK";
  if (severity == kPreflightWarning) return "Warning";
  if (severity == kPreflightFatal) return "Fatal";
  if (severity == kPreflightBackendAuthoritative) return "Backend-authoritative";
  return std::string(severity);
}

void AddProjectRegionPreflight(InteractiveCreateImpl& wizard, std::string_view project,
                               Checks& checks) {
  constexpr char kName[] = "Project region";
  auto region = ResolveProjectRegion(wizard);
  if (region) {
    if (!region->empty()) {
      Add(checks, kPreflightOk, kName, fmt::format("project region is {}", *region));
    } else {
      Add(checks, kPreflightBackendAuthoritative, kName,
          "project region is not exposed by the API response; backend routing will validate it.");
    }
    return;
  }
  const Error& err = region.error();
  if (GrpcStatusCode(err) == grpc::StatusCode::NOT_FOUND) {
    Add(checks, kPreflightFatal, kName, fmt::format("project {} was not found", project),
        "Choose an existing project in the wizard or pass a valid --parent-id.");
  } else if (DegradesToWarning(err)) {
    Add(checks, kPreflightWarning, kName,
        fmt::format("could not read project region: {}", err.Message()),
        "Continuing best-effort; backend create remains authoritative for project/region "
        "routing.");
  } else {
    Add(checks, kPreflightFatal, kName,
        fmt::format("could not validate project region: {}", err.Message()),
        InteractiveCreateSetupSuggestion());
  }
}

void ValidateSubnetParent(std::string_view project, const ::quorix::vpc::v1::Subnet& subnet,
                          Checks& checks) {
  const std::string parent = TrimSpace(subnet.metadata().parent_id());
  if (!parent.empty() && parent != project) {
    Add(checks, kPreflightFatal, "Subnet",
        fmt::format("subnet {} belongs to {}, not {}", subnet.metadata().id(), parent, project),
        "Choose a subnet from the selected project or change --parent-id.");
    return;
  }
  Add(checks, kPreflightOk, "Subnet",
      fmt::format("subnet {} is readable in the selected project", subnet.metadata().id()));
}

void AddSubnetPreflight(InteractiveCreateImpl& wizard, std::string_view project, Checks& checks) {
  constexpr char kName[] = "Subnet";
  const std::string subnet_id = TrimSpace(wizard.run.subnet_id);
  if (subnet_id.empty()) {
    Add(checks, kPreflightBackendAuthoritative, kName,
        "The backend uses or creates the default subnet in the workload region.");
    return;
  }
  auto subnet = InteractivePickerLookups().get_subnet(wizard.deps.ctx, wizard.deps.sdk, subnet_id);
  if (subnet) {
    ValidateSubnetParent(project, *subnet, checks);
    return;
  }
  const Error& err = subnet.error();
  if (GrpcStatusCode(err) == grpc::StatusCode::NOT_FOUND) {
    Add(checks, kPreflightFatal, kName, fmt::format("subnet {} was not found", subnet_id),
        "Choose an existing subnet from the selected project.");
  } else if (DegradesToWarning(err)) {
    Add(checks, kPreflightWarning, kName,
        fmt::format("could not read subnet {}: {}", subnet_id, err.Message()), kBestEffortSubnet);
  } else {
    Add(checks, kPreflightFatal, kName,
        fmt::format("could not validate subnet {}: {}", subnet_id, err.Message()),
        "Check --subnet-id, project access, and CLI auth/profile setup.");
  }
}

void AddPlatformPresetPreflight(InteractiveCreateImpl& wizard, std::string_view project,
                                Checks& checks) {
  constexpr char kName[] = "Compute resources";
  const std::string platform_name = TrimSpace(wizard.run.platform);
  const std::string preset = TrimSpace(wizard.run.preset);
  if (platform_name.empty()) {
    Add(checks, kPreflightFatal, kName, "platform is not configured",
        "Choose a platform in the wizard or pass --platform.");
    return;
  }
  if (preset.empty()) {
    Add(checks, kPreflightFatal, kName, "preset is not configured",
        "Choose a preset in the wizard or pass --preset.");
    return;
  }
  auto platform = InteractivePickerLookups().get_platform(wizard.deps.ctx, wizard.deps.sdk, project,
                                                          platform_name);
  if (!platform) {
    const Error& err = platform.error();
    if (GrpcStatusCode(err) == grpc::StatusCode::NOT_FOUND) {
      Add(checks, kPreflightFatal, kName,
          fmt::format("platform {} was not found in {}", platform_name, project),
          "Choose an available platform for the selected project.");
    } else if (DegradesToWarning(err)) {
      Add(checks, kPreflightWarning, kName,
          fmt::format("could not read platform {}: {}", platform_name, err.Message()),
          "Continuing best-effort; backend create will validate platform and preset "
          "availability.");
    } else {
      Add(checks, kPreflightFatal, kName,
          fmt::format("could not validate platform {}: {}", platform_name, err.Message()),
          "Check --platform, project access, and CLI auth/profile setup.");
    }
    return;
  }
  for (const auto& p : platform->spec().presets()) {
    if (p.name() == preset) {
      Add(checks, kPreflightOk, kName,
          fmt::format("platform {} and preset {} are available", platform_name, preset));
      return;
    }
  }
  Add(checks, kPreflightFatal, kName,
      fmt::format("preset {} is not available on platform {}", preset, platform_name),
      "Choose a preset from the selected platform.");
}

void AddSecretAndStoragePreflight(const InteractiveCreateImpl& wizard, Checks& checks) {
  const RunImpl& run = wizard.run;
  const bool s3_secret = std::any_of(run.volumes.begin(), run.volumes.end(), [](const Volume& v) {
    return v.s3 && !v.s3->keepcask_secret_selector.empty();
  });
  if (!run.env_secret_strings.empty() || !run.token_secret.empty() ||
      !wizard.duzezo.auth_token_secret.empty() || !run.registry_secret.empty() || s3_secret) {
    Add(checks, kPreflightOk, "Secret selectors",
        "KeepCask selectors were resolved during CLI validation.");
  }
  if (!run.volume_strings.empty()) {
    Add(checks, kPreflightBackendAuthoritative, "Volumes and buckets",
        "mount shape is valid locally; bucket reachability and runtime mount behavior are "
        "checked by backend startup.");
  }
  if (!run.registry_username.empty() || !run.registry_password.empty() ||
      !run.registry_secret.empty()) {
    Add(checks, kPreflightBackendAuthoritative, "Registry auth",
        "credential shape is valid locally; image pull authentication is checked by backend "
        "startup.");
  }
  Add(checks, kPreflightBackendAuthoritative, "Quota and capacity",
      "quota, capacity, and scheduling are checked by backend dry-run/create and can still "
      "change before workload startup.");
  Add(checks, kPreflightBackendAuthoritative, "Service permissions",
      "the backend provisions the runtime identity and validates its service permissions during "
      "create/startup.");
}

void AddBackendDryRunPreflight(InteractiveCreateImpl& wizard, Checks& checks) {
  constexpr char kName[] = "Backend dry-run";
  // The default subnet may not exist yet; only the real create makes it.
  if (TrimSpace(wizard.run.subnet_id).empty()) {
    Add(checks, kPreflightBackendAuthoritative, kName,
        "Default subnet creation requires the real create request.");
    return;
  }
  Status checked = Ok();
  if (wizard.IsDuzezo()) {
    checked = wizard.duzezo.Create(wizard.deps, /*dry_run=*/true);
  } else if (auto created = wizard.run.Create(wizard.deps, /*dry_run=*/true); !created) {
    checked = Fail(created.error());
  }
  if (checked) {
    Add(checks, kPreflightOk, kName, "backend accepted the request in dry-run mode.");
    return;
  }
  const Error& err = checked.error();
  switch (GrpcStatusCode(err)) {
    case grpc::StatusCode::DEADLINE_EXCEEDED:
    case grpc::StatusCode::UNAVAILABLE:
      Add(checks, kPreflightWarning, kName,
          fmt::format("backend dry-run could not complete: {}", err.Message()),
          "You can retry later or continue relying on the real create request.");
      return;
    case grpc::StatusCode::UNIMPLEMENTED:
      Add(checks, kPreflightBackendAuthoritative, kName,
          "backend dry-run is not available for this workload; real create remains "
          "authoritative.");
      return;
    default:
      Add(checks, kPreflightFatal, kName,
          fmt::format("backend rejected the request: {}", err.Message()),
          InteractiveCreateFailureSuggestion(InteractiveCreateKindWord(wizard)));
  }
}

// The ID in the `metadata` of a created job or endpoint, trimmed; empty without one.
std::string ResourceId(const google::protobuf::Message& resource) {
  const google::protobuf::FieldDescriptor* field =
      resource.GetDescriptor()->FindFieldByName("metadata");
  if (field == nullptr || field->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_MESSAGE ||
      field->is_repeated()) {
    return "";
  }
  const google::protobuf::Reflection* reflection = resource.GetReflection();
  if (!reflection->HasField(resource, field)) return "";
  const google::protobuf::Message& metadata = reflection->GetMessage(resource, field);
  const google::protobuf::FieldDescriptor* id = metadata.GetDescriptor()->FindFieldByName("id");
  if (id == nullptr || id->cpp_type() != google::protobuf::FieldDescriptor::CPPTYPE_STRING ||
      id->is_repeated()) {
    return "";
  }
  return TrimSpace(metadata.GetReflection()->GetString(metadata, id));
}

}  // namespace

Result<bool> CreateWithPreflight(InteractiveCreateImpl& wizard,
                                 const InitWorkloadFunc& init_workload) {
  std::ostream& out = *wizard.deps.io.out;
  if (Status s = init_workload(/*generate_token=*/true); !s) {
    if (!ShouldReturnToPreviewAfterCreateSetupError(s.error())) return Fail(s.error());
    const InteractivePreflightCheck setup{.severity = kPreflightFatal,
                                          .name = "Input and setup",
                                          .message = s.error().Message(),
                                          .suggestion = InteractiveCreateSetupSuggestion()};
    PrintInteractivePreflightReport(out, std::span(&setup, 1));
    return false;
  }

  const Checks checks = RunPreflight(wizard);
  PrintInteractivePreflightReport(out, checks);
  if (HasFatal(checks)) return false;
  const bool warned = std::any_of(checks.begin(), checks.end(),
                                  [](const auto& c) { return c.severity == kPreflightWarning; });
  out << (warned ? "Preflight finished with warnings and no fatal blockers. Submitting create "
                   "request and waiting for the backend operation...\n"
                 : "Preflight passed. Submitting create request and waiting for the backend "
                   "operation...\n");
  out.flush();

  if (wizard.IsDuzezo()) {
    Status created = DecorateCreateError(wizard, wizard.duzezo.Create(wizard.deps, false));
    if (!created) return Fail(created.error());
    return true;
  }
  auto created = wizard.run.Create(wizard.deps, /*dry_run=*/false);
  if (!created) return Fail(DecorateCreateError(wizard, Fail(created.error())).error());
  PrintPostCreateVisibility(wizard, out, created->get());
  return true;
}

bool ShouldReturnToPreviewAfterCreateSetupError(const Error& err) {
  if (IsContextDoneError(err)) return false;
  if (ShouldReturnToPreviewAfterEditError(err)) return true;
  switch (GrpcStatusCode(err)) {
    case grpc::StatusCode::FAILED_PRECONDITION:
    case grpc::StatusCode::UNAVAILABLE:
    case grpc::StatusCode::UNAUTHENTICATED:
      return true;
    default:
      return false;
  }
}

std::vector<InteractivePreflightCheck> RunPreflight(InteractiveCreateImpl& wizard) {
  Checks checks;
  if (wizard.deps.sdk == nullptr) {
    Add(checks, kPreflightFatal, "CLI context", "CLI profile/auth context is not initialized",
        InteractiveCreateSetupSuggestion());
    return checks;
  }
  const std::string project = TrimSpace(wizard.run.parent_id);
  if (project.empty()) {
    Add(checks, kPreflightFatal, "Project", "parent project is not configured",
        InteractiveCreateSetupSuggestion());
    return checks;
  }
  if (auto parsed = ParseVrid(project); !parsed) {
    Add(checks, kPreflightFatal, "Project",
        fmt::format("invalid parent project ID {}: {}", project, parsed.error().Message()),
        "Choose a project in the wizard or pass a valid --parent-id.");
    return checks;
  }
  Add(checks, kPreflightOk, "Project", fmt::format("using parent project {}", project));

  AddProjectRegionPreflight(wizard, project, checks);
  AddSubnetPreflight(wizard, project, checks);
  AddPlatformPresetPreflight(wizard, project, checks);
  AddSecretAndStoragePreflight(wizard, checks);
  if (!HasFatal(checks)) AddBackendDryRunPreflight(wizard, checks);
  return checks;
}

void PrintInteractivePreflightReport(std::ostream& out,
                                     std::span<const InteractivePreflightCheck> checks) {
  if (checks.empty()) return;
  out << "\nPreflight checks:\n";
  for (const InteractivePreflightCheck& check : checks) {
    out << fmt::format("  {} {}: {}\n", SeverityLabel(check.severity), check.name, check.message);
    if (!check.suggestion.empty()) out << fmt::format("    Suggestion: {}\n", check.suggestion);
  }
  out << "\n";
  out.flush();
}

std::string InteractiveCreateSetupSuggestion() {
  const std::string name = CommandName();
  return fmt::format(
      "Create a profile with `{0} profile create` or check `{0} profile list`. Pass --parent-id "
      "explicitly or set `{0} config set parent-id <project-id>`.",
      name);
}

std::string InteractiveCreateFailureSuggestion(std::string_view kind) {
  return fmt::format(
      "Fix the reported input or setup issue, then retry. If a resource was created, inspect "
      "`{0} ai {1} get <id>` and `{0} ai {1} logs <id> --follow`.",
      CommandName(), kind);
}

std::string InteractiveCreateKindWord(const InteractiveCreateImpl& wizard) {
  if (wizard.IsDuzezo()) return kKindDuzezo;
  return wizard.run.endpoint ? kKindEndpoint : kKindJob;
}

Status DecorateCreateError(const InteractiveCreateImpl& wizard, Status status) {
  if (status) return status;
  const Error& err = status.error();
  return Fail(Error::WithCause(
      fmt::format("{}\n\nCreate failed after preflight. {}", err.Message(),
                  InteractiveCreateFailureSuggestion(InteractiveCreateKindWord(wizard))),
      err));
}

void PrintPostCreateVisibility(const InteractiveCreateImpl& wizard, std::ostream& out,
                               const google::protobuf::Message* resource) {
  if (resource == nullptr) return;
  const std::string id = ResourceId(*resource);
  if (id.empty()) return;
  const std::string name = CommandName();
  const char* kind = wizard.run.endpoint ? kKindEndpoint : kKindJob;
  out << "\nStartup and deploy visibility:\n"
      << "  Backend operation completed. Current state and state details were printed above "
         "when available.\n"
      << fmt::format("  Re-check status: {} ai {} get {}\n", name, kind, id)
      << fmt::format("  Stream logs: {} ai {} logs {} --follow\n", name, kind, id)
      << "  If the workload fails later, inspect state_details and logs before retrying.\n";
  out.flush();
}

}  // namespace quorix::cli::ai
