// The create request of a resolved RunImpl. Jobs and endpoints share the shape of their
// specs, so one template fills both; the enums go by value name, since the two kinds
// number their volume modes differently.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>

#include "base/error.h"
#include "cli/commands/ai/common/error_helpers.h"
#include "cli/commands/ai/common/workload/run_impl.h"
#include "cli/commands/ai/values/keepcask_secret_field.h"
#include "quorix/compute/v1/disk.pb.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;

std::string UpperCase(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::toupper(c); });
  return text;
}

std::string LowerCase(std::string text) {
  std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

template <typename Spec>
Status FillSpec(const RunImpl& run, Spec& spec) {
  using PortMessage = typename Spec::Port;
  using Mount = typename Spec::VolumeMount;

  spec.set_image(run.image);
  for (const Env& env : run.envs) {
    auto* variable = spec.add_environment_variables();
    variable->set_name(env.name);
    variable->set_value(env.value);
    if (env.keepcask_secret) {
      if (Status s = SetKeepCaskSecretRef(*variable, kKeepCaskSecretField, env.keepcask_secret); !s)
        return s;
    }
  }
  for (const Port& port : run.ports) {
    const std::string protocol = UpperCase(port.protocol);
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
  spec.set_container_command(run.container_command);
  spec.set_args(run.container_args);
  spec.set_working_dir(run.working_dir);
  for (const Volume& volume : run.volumes) {
    const std::string mode = LowerCase(volume.mode);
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
    if (volume.s3) {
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
      } else {
        auto* credentials = config->mutable_credentials();
        credentials->set_access_key_id(s3.access_key_id);
        credentials->set_secret_access_key(s3.secret_access_key);
        credentials->set_session_token(s3.session_token);
      }
    } else {
      mount->set_source(volume.source);
    }
  }
  if (!run.registry_username.empty() || !run.registry_password.empty()) {
    auto* registry = spec.mutable_registry_credentials();
    registry->set_username(run.registry_username);
    registry->set_password(run.registry_password);
    registry->set_keepcask_secret_version(run.registry_secret_version);
  } else if (!run.registry_secret_version.empty()) {
    spec.mutable_registry_credentials()->set_keepcask_secret_version(run.registry_secret_version);
  }
  for (const FileInjection& file : run.files) {
    auto* injected = spec.add_injected_files();
    injected->set_container_path(file.container_path);
    injected->set_content(file.content);
  }
  spec.set_platform(run.platform);
  spec.set_preset(run.preset);
  spec.set_shm_size_bytes(run.shm_size_bytes);
  spec.mutable_disk()->set_type(::quorix::compute::v1::DiskSpec::NETWORK_SSD);
  spec.mutable_disk()->set_size_bytes(run.disk_size_bytes);
  spec.set_subnet_id(run.subnet_id);
  // A job is reachable over SSH only on a public address; an endpoint asks for one.
  spec.set_public_ip(run.endpoint ? run.public_ip : !run.ssh_key_strings.empty());
  spec.set_preemptible(run.preemptible);
  if (run.on_demand) {
    spec.mutable_pricing_model()->mutable_on_demand();
  } else if (run.follows_spot_price) {
    spec.mutable_pricing_model()->mutable_follows_spot_price();
  } else if (!run.spot_pricing_policy_id.empty()) {
    spec.mutable_pricing_model()->mutable_spot_pricing_policy()->set_id(run.spot_pricing_policy_id);
  }
  for (const std::string& key : run.ssh_key_strings) spec.add_ssh_authorized_keys(key);
  return Ok();
}

template <typename Request>
void FillMetadata(const RunImpl& run, bool dry_run, Request& request) {
  request.mutable_metadata()->set_parent_id(run.parent_id);
  request.mutable_metadata()->set_name(run.name);
  request.set_dry_run(dry_run);
}

}  // namespace

Result<pb::CreateJobRequest> RunImpl::JobRequest(bool dry_run) const {
  pb::CreateJobRequest request;
  FillMetadata(*this, dry_run, request);
  pb::JobSpec& spec = *request.mutable_spec();
  if (Status s = FillSpec(*this, spec); !s) return Fail(s.error());
  spec.set_restart_attempts(restart_attempts);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(timeout);
  spec.mutable_timeout()->set_seconds(seconds.count());
  spec.mutable_timeout()->set_nanos(static_cast<int32_t>((timeout - seconds).count()));
  return request;
}

Result<pb::CreateEndpointRequest> RunImpl::EndpointRequest(bool dry_run) const {
  pb::CreateEndpointRequest request;
  FillMetadata(*this, dry_run, request);
  pb::EndpointSpec& spec = *request.mutable_spec();
  if (Status s = FillSpec(*this, spec); !s) return Fail(s.error());
  if (!token.empty()) {
    spec.set_auth_token(token);
  } else if (token_secret_ref) {
    spec.mutable_auth_token_keepcask_secret()->set_secret_id(token_secret_ref->secret_id);
    spec.mutable_auth_token_keepcask_secret()->set_version_id(token_secret_ref->version_id);
  }
  return request;
}

Result<std::unique_ptr<google::protobuf::Message>> RunImpl::Proto(bool dry_run) const {
  if (endpoint) {
    auto request = EndpointRequest(dry_run);
    if (!request) return Fail(request.error());
    return std::unique_ptr<google::protobuf::Message>(
        std::make_unique<pb::CreateEndpointRequest>(std::move(*request)));
  }
  auto request = JobRequest(dry_run);
  if (!request) return Fail(request.error());
  return std::unique_ptr<google::protobuf::Message>(
      std::make_unique<pb::CreateJobRequest>(std::move(*request)));
}

}  // namespace quorix::cli::ai
