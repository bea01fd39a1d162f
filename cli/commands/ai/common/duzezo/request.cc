// The create request of a resolved DuzezoRunImpl: the fields every workload's request
// shares, then what a Duzezo adds to them.
#include "base/error.h"
#include "cli/commands/ai/common/duzezo/run_impl.h"
#include "cli/commands/ai/common/workload/fill_spec.h"
#include "cli/commands/ai/values/keepcask_secret_field.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;

constexpr char kAuthTokenSecretField[] = "auth_token_keepcask_secret";

}  // namespace

Result<pb::CreateDuzezoRequest> DuzezoRunImpl::Proto(bool dry_run) const {
  pb::CreateDuzezoRequest request;
  FillMetadata(*this, dry_run, request);
  pb::DuzezoSpec& spec = *request.mutable_spec();
  if (Status s = FillWorkloadSpec(*this, spec); !s) return Fail(s.error());
  spec.mutable_disk()->set_type(disk_type);
  spec.set_public_ip(public_ip);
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
