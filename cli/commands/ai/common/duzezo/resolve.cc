// Init: from what the user typed to complete, checked values. Steps run in a fixed order
// and the first failure ends the call; lookups (the platform's presets, secrets, the S3
// configuration, a source job) run only where a default or a reference needs them.
#include <fmt/format.h>

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/quote.h"
#include "base/text.h"
#include "cli/commands/ai/common/duzezo/run_impl.h"
#include "cli/commands/ai/common/duzezo/template_lookup.h"
#include "cli/commands/ai/common/error_helpers.h"
#include "cli/commands/ai/common/quote_for_server_split.h"
#include "cli/commands/ai/common/random_name.h"
#include "cli/core/abs_path.h"
#include "vosdk/vrid/vrid.h"

namespace quorix::cli::ai {
namespace {

// What keeps the container of a Duzezo made from a job up once its workspace is ready.
constexpr char kIdleLoop[] = "\nwhile :; do sleep 3600; done";

bool IsHttp(std::string_view protocol) {
  return protocol.empty() || EqualFoldAscii(protocol, "http");
}

}  // namespace

std::vector<FileInjection> MergeFileInjections(std::vector<FileInjection> base,
                                               const std::vector<FileInjection>& extra) {
  std::map<std::string, size_t> at;
  for (size_t i = 0; i < base.size(); ++i) at[CleanPath(base[i].container_path)] = i;
  for (const FileInjection& file : extra) {
    const std::string path = CleanPath(file.container_path);
    if (auto found = at.find(path); found != at.end()) {
      base[found->second] = file;
      continue;
    }
    at[path] = base.size();
    base.push_back(file);
  }
  return base;
}

Status DuzezoRunImpl::ResolveName() {
  if (!name.empty()) return Ok();
  name = source_job ? RaverereName() : RandomName("duzezo-");
  return Ok();
}

Status DuzezoRunImpl::ResolvePortsAndRoute() {
  if (Status s = ParsePorts(); !s) return s;
  if (primary_route_port == 0) return Ok();
  const int64_t route = primary_route_port;
  bool declared = false;
  for (const Port& port : ports) {
    if (port.container_port != route) continue;
    if (!IsHttp(port.protocol)) {
      return Fail(InvalidArgument(fmt::format(
          "--primary-route-port {} is also declared as a non-HTTP --container-port; the primary "
          "route must be HTTP",
          route)));
    }
    declared = true;
  }
  if (declared) return Ok();
  for (const Port& port : ports) {
    const int64_t host = port.host_port != 0 ? port.host_port : port.container_port;
    if (host == route) {
      return Fail(InvalidArgument(fmt::format(
          "--primary-route-port {} conflicts with the effective host port of container port {}",
          route, port.container_port)));
    }
  }
  ports.push_back(Port{.container_port = route, .host_port = route, .protocol = "http"});
  return Ok();
}

Status DuzezoRunImpl::ResolveTemplateAndContainer() {
  if (!template_id.empty()) {
    if (!image.empty()) {
      return Fail(InvalidArgument(
          "the image is declared by the template; do not set --image with --template"));
    }
    if (!container_command.empty() || !container_args.empty() || !working_dir.empty()) {
      return Fail(InvalidArgument(
          "--container-command, --args and --working-dir are declared by the template and must "
          "not be set with --template"));
    }
    if (primary_route_port != 0) {
      return Fail(InvalidArgument(
          "the primary route is declared by the template; do not set --primary-route-port with "
          "--template"));
    }
    auto id = ResolveDuzezoTemplateId(template_id);
    if (!id) return Fail(std::move(id).error());
    template_id = *std::move(id);
  } else {
    if (!input_strings.empty()) return Fail(InvalidArgument("--input requires --template"));
    if (image.empty()) return Fail(InvalidArgument("--image is required unless --template is set"));
    if (primary_route_port == 0) {
      return Fail(InvalidArgument("--primary-route-port is required unless --template is set"));
    }
    if (workspace_path.empty()) workspace_path = kDefaultWorkspacePath;
  }
  // The container root as the workspace would make the whole file system the persistent
  // volume and leave no place for anything mounted or injected.
  if (!workspace_path.empty() && CleanPath(workspace_path) == "/") {
    return Fail(InvalidArgument(
        fmt::format("--workspace-path {} is the container root; choose an absolute path below it",
                    Quote(workspace_path))));
  }
  return Ok();
}

Status DuzezoRunImpl::ResolveSizes() {
  if (disk_size_string.empty()) disk_size_string = kDefaultDiskSize;
  if (Status s = ParseDiskSize(); !s) return s;
  // A template declares its own shared memory.
  if (Status s = ResolveShmSize(/*gpu_default=*/template_id.empty()); !s) return s;
  if (disk_type == ::quorix::compute::v1::DiskSpec::UNSPECIFIED) {
    disk_type = ::quorix::compute::v1::DiskSpec::NETWORK_SSD;
  }
  return Ok();
}

Status DuzezoRunImpl::ResolveAuthTokenSecret(const CreateDeps& deps) {
  if (auth_token_secret.empty()) return Ok();
  auto ref = ResolveSecretSelector(deps, parent_id, "auth token secret", auth_token_secret);
  if (!ref) return Fail(std::move(ref).error());
  auth_token_secret_ref = *ref;
  return Ok();
}

Status DuzezoRunImpl::ResolveVolumes(const CreateDeps& deps) {
  // A Duzezo carries no inline S3 keys: only a secret may hold them.
  return ParseVolumes(deps, [](const S3Config& s3) -> Status {
    if (s3.keepcask_secret_selector.empty() && !s3.HasKeepCaskSecret()) {
      return Fail(InvalidArgument(
          "duzezo S3 volumes require PROFILE@SECRET_SELECTOR KeepCask authentication"));
    }
    return Ok();
  });
}

Status DuzezoRunImpl::ResolveInputs() {
  if (input_strings.empty()) return Ok();
  std::map<std::string, google::protobuf::Value> values;
  for (const std::string& entry : input_strings) {
    const size_t eq = entry.find('=');
    if (eq == std::string::npos || eq == 0) {
      return Fail(
          InvalidArgument(fmt::format("invalid input {}: expected KEY=VALUE", Quote(entry))));
    }
    std::string key = entry.substr(0, eq);
    google::protobuf::Value value;
    value.set_string_value(entry.substr(eq + 1));
    if (!values.emplace(key, std::move(value)).second) {
      return Fail(InvalidArgument(fmt::format("duplicate template input {}", Quote(key))));
    }
  }
  input_field_values = std::move(values);
  return Ok();
}

Status DuzezoRunImpl::Init(const CreateDeps& deps) {
  ClearDerived();
  input_field_values.reset();
  auth_token_secret_ref.reset();
  disk_type = ::quorix::compute::v1::DiskSpec::UNSPECIFIED;
  source_job.reset();
  raverere_directory.clear();
  // Values an earlier Init wrote for a Duzezo made from a job are not the user's.
  if (!image.empty() && image == inherited_image) image.clear();
  if (!generated_command.empty() && container_command == generated_command &&
      container_args == generated_args) {
    container_command.clear();
    container_args.clear();
  }
  if (!workspace_path.empty() && workspace_path == placed_workspace) workspace_path.clear();
  inherited_image.clear();
  generated_command.clear();
  generated_args.clear();
  placed_workspace.clear();
  const bool workspace_given = !workspace_path.empty();

  if (Status s = RequireSdk(deps); !s) return s;

  if (!from_job_id.empty()) {
    if (Status s = InheritFromJob(deps); !s) return s;
  }

  if (Status s = ResolveParentId(deps); !s) return s;
  // The parser's own error, not ParseVrid's.
  auto parent = vosdk::vrid::Parse(parent_id);
  if (!parent) return Fail(InvalidBecause("invalid parent id " + parent_id, parent.error()));

  if (Status s = ResolveName(); !s) return s;
  if (Status s = ResolvePlatformAndPreset(deps, *parent); !s) return s;

  // A Duzezo made from a job needs its route before the template rules see it.
  if (source_job) {
    if (Status s = ResolvePortsAndRoute(); !s) return s;
    ResolveRaverereRoute();
  }
  if (Status s = ResolveTemplateAndContainer(); !s) return s;
  if (Status s = ResolveSizes(); !s) return s;

  if (Status s = ResolveEnvs(deps); !s) return s;
  if (Status s = ResolveRegistrySecret(deps); !s) return s;
  if (Status s = ResolveAuthTokenSecret(deps); !s) return s;
  if (!source_job) {
    if (Status s = ResolvePortsAndRoute(); !s) return s;
  }
  if (Status s = ResolveVolumes(deps); !s) return s;

  auto injected = ParseInjectedFiles(inject_file_strings);
  if (!injected) return Fail(std::move(injected).error());
  files = MergeFileInjections(std::move(files), *injected);

  if (source_job) {
    if (Status s = PlaceRaverere(workspace_given); !s) return s;
    if (!workspace_given) placed_workspace = workspace_path;
    auto debugging = RaverereFiles();
    if (!debugging) return Fail(std::move(debugging).error());
    const size_t total = files.size() + debugging->size();
    if (total > kMaxDuzezoInjectedFiles) {
      return Fail(InvalidArgument(fmt::format(
          "source Job and RaverEre require {} injected files, but a Duzezo supports at most {}",
          total, kMaxDuzezoInjectedFiles)));
    }
    for (FileInjection& file : *debugging) files.push_back(std::move(file));
    if (container_command.empty() && container_args.empty()) {
      container_command = "sh";
      container_args = "-c " + QuoteForServerSplit(RaverereBootstrapScript() + kIdleLoop);
      generated_command = container_command;
      generated_args = container_args;
    }
  }

  return ResolveInputs();
}

}  // namespace quorix::cli::ai
