// The create request of a resolved DuzezoRunImpl.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "base/error.h"
#include "cli/commands/ai/common/duzezo/run_impl.h"
#include "cli/commands/ai/common/error_helpers.h"
#include "cli/commands/ai/values/keepcask_secret_field.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;

constexpr char kAuthTokenSecretField[] = "auth_token_keepcask_secret";

std::string Cased(std::string text, int (*to)(int)) {
  std::ranges::transform(text, text.begin(), [to](unsigned char c) { return to(c); });
  return text;
}

Result<pb::DuzezoSpec::Port::Protocol> Protocol(const std::string& text) {
  const std::string upper = Cased(text, ::toupper);
  if (upper.empty() || upper == "HTTP") return pb::DuzezoSpec::Port::HTTP;
  if (upper == "TCP") return pb::DuzezoSpec::Port::TCP;
  if (upper == "UDP") return pb::DuzezoSpec::Port::UDP;
  return Fail(InvalidArgument("invalid port protocol: " + text));
}

Result<pb::DuzezoSpec::VolumeMount::Mode> Mode(const std::string& text) {
  const std::string lower = Cased(text, ::tolower);
  if (lower.empty() || lower == "rw" || lower == "read_write")
    return pb::DuzezoSpec::VolumeMount::READ_WRITE;
  if (lower == "ro" || lower == "read_only") return pb::DuzezoSpec::VolumeMount::READ_ONLY;
  return Fail(InvalidArgument("invalid volume mode: " + text + ", expected rw or ro"));
}

}  // namespace

Result<pb::CreateDuzezoRequest> DuzezoRunImpl::Proto(bool dry_run) const {
  pb::CreateDuzezoRequest request;
  request.mutable_metadata()->set_parent_id(parent_id);
  request.mutable_metadata()->set_name(name);
  request.set_dry_run(dry_run);
  pb::DuzezoSpec& spec = *request.mutable_spec();

  spec.set_image(image);
  for (const Env& env : envs) {
    auto* variable = spec.add_environment_variables();
    variable->set_name(env.name);
    if (env.keepcask_secret) {
      if (Status s = SetKeepCaskSecretRef(*variable, kKeepCaskSecretField, env.keepcask_secret); !s)
        return Fail(s.error());
    } else {
      variable->set_value(env.value);  // an empty value is still a value
    }
  }
  for (const Port& port : ports) {
    auto protocol = Protocol(port.protocol);
    if (!protocol) return Fail(protocol.error());
    auto container = PortNumber(port.container_port);
    if (!container) return Fail(container.error());
    auto host = PortNumber(port.host_port);
    if (!host) return Fail(host.error());
    auto* message = spec.add_ports();
    message->set_container_port(*container);
    message->set_host_port(*host);
    message->set_protocol(*protocol);
  }
  spec.set_container_command(container_command);
  spec.set_args(container_args);
  spec.set_working_dir(working_dir);
  for (const Volume& volume : volumes) {
    auto mode = Mode(volume.mode);
    if (!mode) return Fail(mode.error());
    auto* mount = spec.add_volumes();
    mount->set_source_path(volume.source_path);
    mount->set_container_path(volume.container_path);
    mount->set_mode(*mode);
    if (!volume.s3) {
      mount->set_source(volume.source);
      continue;
    }
    const S3Config& s3 = *volume.s3;
    if (!s3.HasKeepCaskSecret())
      return Fail(InvalidArgument("duzezo S3 volumes require KeepCask authentication"));
    mount->set_source("s3://" + s3.bucket);
    auto* config = mount->mutable_s3_config();
    config->set_endpoint(s3.endpoint);
    config->set_region(s3.region);
    if (Status s = SetKeepCaskSecretRef(
            *config, kKeepCaskSecretField,
            KeepCaskSecretRef{s3.keepcask_secret_id, s3.keepcask_secret_version_id});
        !s)
      return Fail(s.error());
  }
  if (!registry_secret_version.empty()) {
    spec.mutable_registry_credentials()->set_keepcask_secret_version(registry_secret_version);
  }
  for (const FileInjection& file : files) {
    auto* injected = spec.add_injected_files();
    injected->set_container_path(file.container_path);
    injected->set_content(file.content);
  }
  spec.set_platform(platform);
  spec.set_preset(preset);
  spec.set_shm_size_bytes(shm_size_bytes);
  spec.mutable_disk()->set_type(disk_type);
  spec.mutable_disk()->set_size_bytes(disk_size_bytes);
  spec.set_subnet_id(subnet_id);
  spec.set_public_ip(public_ip);
  for (const std::string& key : ssh_key_strings) spec.add_ssh_authorized_keys(key);
  // Present even when empty: a template then declares the path.
  spec.mutable_workspace()->set_container_path(workspace_path);
  if (Status s = SetKeepCaskSecretRef(spec, kAuthTokenSecretField, auth_token_secret_ref); !s)
    return Fail(s.error());
  if (primary_route_port != 0) spec.mutable_primary_route()->set_container_port(primary_route_port);
  if (!template_id.empty()) {
    auto* chosen = spec.mutable_template_();
    chosen->set_id(template_id);
    if (input_field_values) {
      for (const auto& [key, value] : *input_field_values) {
        (*chosen->mutable_input_field_values())[key] = value;
      }
    }
  }
  return request;
}

}  // namespace quorix::cli::ai
