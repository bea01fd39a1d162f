// The parts of a create request that every AI workload kind fills the same way from its
// WorkloadState: the metadata and the container, its sizes and its place. The job, endpoint
// and Duzezo specs share the shape of these fields, so one template fills them all; each
// kind's request then adds its own fields.
//
//   FillMetadata(run, dry_run, request);
//   if (Status s = FillWorkloadSpec(run, *request.mutable_spec()); !s) return Fail(s.error());
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_FILL_SPEC_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_FILL_SPEC_H_

#include <algorithm>
#include <cctype>
#include <string>

#include "base/result.h"
#include "cli/commands/ai/common/error_helpers.h"
#include "cli/commands/ai/common/workload/workload_state.h"
#include "cli/commands/ai/values/keepcask_secret_field.h"

namespace quorix::cli::ai {

namespace fill_spec_internal {

/// `text` with `to` (toupper or tolower) applied to each byte.
inline std::string Cased(std::string text, int (*to)(int)) {
  std::ranges::transform(text, text.begin(), [to](unsigned char c) { return to(c); });
  return text;
}

}  // namespace fill_spec_internal

/// The metadata (parent, name) and the dry-run switch of a create request.
template <typename Request>
void FillMetadata(const WorkloadState& state, bool dry_run, Request& request) {
  request.mutable_metadata()->set_parent_id(state.parent_id);
  request.mutable_metadata()->set_name(state.name);
  request.set_dry_run(dry_run);
}

/// The image, variables, ports, command, volumes, registry secret, injected files,
/// platform, preset, sizes, subnet and SSH keys of `spec`. The enums go by value name, since
/// the kinds number them differently. The first value that cannot be sent (in the order
/// variables, ports, volumes) is an invalid-argument error naming it. A spec whose S3
/// volumes take no inline keys (the Duzezo's) refuses an S3 volume without a secret.
template <typename Spec>
Status FillWorkloadSpec(const WorkloadState& state, Spec& spec) {
  using PortMessage = typename Spec::Port;
  using Mount = typename Spec::VolumeMount;
  constexpr bool kInlineS3Keys = requires(typename Mount::S3Config config) {
    config.mutable_credentials();
  };

  spec.set_image(state.image);
  for (const Env& env : state.envs) {
    auto* variable = spec.add_environment_variables();
    variable->set_name(env.name);
    // Set even when empty: where the value and the reference are one choice, the
    // reference set next replaces it.
    variable->set_value(env.value);
    if (Status s = SetKeepCaskSecretRef(*variable, kKeepCaskSecretField, env.keepcask_secret); !s)
      return s;
  }
  for (const Port& port : state.ports) {
    const std::string protocol = fill_spec_internal::Cased(port.protocol, ::toupper);
    typename PortMessage::Protocol number;
    if (protocol.empty() || protocol == "HTTP") {
      number = PortMessage::HTTP;
    } else if (protocol == "TCP") {
      number = PortMessage::TCP;
    } else if (protocol == "UDP") {
      number = PortMessage::UDP;
    } else {
      return Fail(InvalidArgument("invalid port protocol: " + port.protocol));
    }
    auto container = PortNumber(port.container_port);
    if (!container) return Fail(container.error());
    auto host = PortNumber(port.host_port);
    if (!host) return Fail(host.error());
    auto* message = spec.add_ports();
    message->set_container_port(*container);
    message->set_host_port(*host);
    message->set_protocol(number);
  }
  spec.set_container_command(state.container_command);
  spec.set_args(state.container_args);
  spec.set_working_dir(state.working_dir);
  for (const Volume& volume : state.volumes) {
    const std::string mode = fill_spec_internal::Cased(volume.mode, ::tolower);
    typename Mount::Mode number;
    if (mode == "ro" || mode == "read_only") {
      number = Mount::READ_ONLY;
    } else if (mode.empty() || mode == "rw" || mode == "read_write") {
      number = Mount::READ_WRITE;
    } else {
      return Fail(InvalidArgument("invalid volume mode: " + volume.mode + ", expected rw or ro"));
    }
    auto* mount = spec.add_volumes();
    mount->set_container_path(volume.container_path);
    mount->set_source_path(volume.source_path);
    mount->set_mode(number);
    if (!volume.s3) {
      mount->set_source(volume.source);
      continue;
    }
    const S3Config& s3 = *volume.s3;
    mount->set_source("s3://" + s3.bucket);
    auto* config = mount->mutable_s3_config();
    config->set_endpoint(s3.endpoint);
    config->set_region(s3.region);
    if (s3.HasKeepCaskSecret()) {
      if (Status s = SetKeepCaskSecretRef(
              *config, kKeepCaskSecretField,
              KeepCaskSecretRef{s3.keepcask_secret_id, s3.keepcask_secret_version_id});
          !s)
        return s;
    } else if constexpr (kInlineS3Keys) {
      auto* credentials = config->mutable_credentials();
      credentials->set_access_key_id(s3.access_key_id);
      credentials->set_secret_access_key(s3.secret_access_key);
      credentials->set_session_token(s3.session_token);
    } else {
      return Fail(InvalidArgument("duzezo S3 volumes require KeepCask authentication"));
    }
  }
  if (!state.registry_secret_version.empty()) {
    spec.mutable_registry_credentials()->set_keepcask_secret_version(state.registry_secret_version);
  }
  for (const FileInjection& file : state.files) {
    auto* injected = spec.add_injected_files();
    injected->set_container_path(file.container_path);
    injected->set_content(file.content);
  }
  spec.set_platform(state.platform);
  spec.set_preset(state.preset);
  spec.set_shm_size_bytes(state.shm_size_bytes);
  spec.mutable_disk()->set_size_bytes(state.disk_size_bytes);
  spec.set_subnet_id(state.subnet_id);
  for (const std::string& key : state.ssh_key_strings) spec.add_ssh_authorized_keys(key);
  return Ok();
}

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_FILL_SPEC_H_
