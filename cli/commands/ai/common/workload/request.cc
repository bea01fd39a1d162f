// The create request of a resolved RunImpl: the fields every workload's request shares,
// then what jobs and endpoints add to them.
#include <chrono>
#include <cstdint>
#include <memory>
#include <utility>

#include "base/error.h"
#include "cli/commands/ai/common/workload/fill_spec.h"
#include "cli/commands/ai/common/workload/run_impl.h"
#include "quorix/compute/v1/disk.pb.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;

// What jobs and endpoints add to the fields every workload's request shares.
template <typename Spec>
Status FillSpec(const RunImpl& run, Spec& spec) {
  if (Status s = FillWorkloadSpec(run, spec); !s) return s;
  if (!run.registry_username.empty() || !run.registry_password.empty()) {
    auto* registry = spec.mutable_registry_credentials();
    registry->set_username(run.registry_username);
    registry->set_password(run.registry_password);
    registry->set_keepcask_secret_version(run.registry_secret_version);
  }
  spec.mutable_disk()->set_type(::quorix::compute::v1::DiskSpec::NETWORK_SSD);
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
  return Ok();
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
