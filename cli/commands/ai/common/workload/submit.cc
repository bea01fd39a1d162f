// Create of a job or an endpoint: the token line, the create call, then FollowCreate with
// the kind's words, its Get and its readable view. The ID line and the operation of
// --async with a machine format go as FollowCreate tells.
#include <ostream>
#include <string>
#include <utility>

#include "base/error.h"
#include "cli/commands/ai/common/error_helpers.h"
#include "cli/commands/ai/common/parse_vrid.h"
#include "cli/commands/ai/common/workload/follow_create.h"
#include "cli/commands/ai/common/workload/run_impl.h"
#include "cli/commands/ai/display/workload_layout.h"
#include "cli/runtime/errors/errors.h"
#include "vosdk/services/quorix/ai/v1/services.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;
namespace clients = ::vosdk::services::ai::v1;
using Message = google::protobuf::Message;

Result<vosdk::services::client::OperationPtr> Send(const CreateDeps& deps, Message& request) {
  if (auto* job = dynamic_cast<pb::CreateJobRequest*>(&request)) {
    return clients::NewJobService(deps.sdk)->Create(deps.ctx, *job, {});
  }
  if (auto* endpoint = dynamic_cast<pb::CreateEndpointRequest*>(&request)) {
    return clients::NewEndpointService(deps.sdk)->Create(deps.ctx, *endpoint, {});
  }
  return Fail(Internal("unexpected request type: " + request.GetDescriptor()->full_name()));
}

}  // namespace

Result<std::unique_ptr<Message>> RunImpl::Get(const CreateDeps& deps,
                                              const vosdk::vrid::Vrid& id) const {
  if (deps.sdk == nullptr) return Fail(Internal("SDK is not initialized"));
  if (endpoint) {
    pb::GetEndpointRequest request;
    request.set_id(id.Serialize());
    auto got = clients::NewEndpointService(deps.sdk)->Get(deps.ctx, request, {});
    if (!got) return Fail(got.error());
    return std::unique_ptr<Message>(std::make_unique<pb::Endpoint>(std::move(*got)));
  }
  pb::GetJobRequest request;
  request.set_id(id.Serialize());
  auto got = clients::NewJobService(deps.sdk)->Get(deps.ctx, request, {});
  if (!got) return Fail(got.error());
  return std::unique_ptr<Message>(std::make_unique<pb::Job>(std::move(*got)));
}

Result<pb::Job> RunImpl::GetJob(const CreateDeps& deps, const vosdk::vrid::Vrid& id) const {
  auto got = Get(deps, id);
  if (!got) return Fail(errors::NewExtraCallError(got.error()));
  auto* job = dynamic_cast<pb::Job*>(got->get());
  if (job == nullptr) return Fail(Internal("job type but got " + (*got)->GetTypeName()));
  return std::move(*job);
}

Result<pb::Endpoint> RunImpl::GetEndpoint(const CreateDeps& deps,
                                          const vosdk::vrid::Vrid& id) const {
  auto got = Get(deps, id);
  if (!got) return Fail(errors::NewExtraCallError(got.error()));
  auto* found = dynamic_cast<pb::Endpoint*>(got->get());
  if (found == nullptr) return Fail(Internal("endpoint type but got " + (*got)->GetTypeName()));
  return std::move(*found);
}

Result<std::unique_ptr<Message>> RunImpl::Create(const CreateDeps& deps, bool dry_run) const {
  if (Status s = RequireSdk(deps); !s) return Fail(s.error());
  auto request = Proto(dry_run);
  if (!request) return Fail(errors::NewExtraCallError(request.error()));

  // A generated token is shown once, before the call, so that a failure after the endpoint
  // exists does not lose it. It goes nowhere else: not to the output, not to the log.
  if (endpoint && !dry_run && TokenGenerated()) {
    *deps.io.err << "Token: " << token << "\n";
  }

  auto operation = Send(deps, **request);
  if (!operation) return Fail(operation.error());
  if (dry_run) return std::unique_ptr<Message>();

  CreatedKind kind{.kind = Kind(), .title = Title(), .async_operation_output = true};
  kind.get = [&](const std::string& resource_id) -> Result<CreatedResource> {
    auto id = ParseVrid(resource_id);
    if (!id) return Fail(id.error());
    CreatedResource created{.id = id->Serialize()};
    if (endpoint) {
      auto got = GetEndpoint(deps, *id);
      if (!got) return Fail(errors::NewExtraCallError(got.error()));
      created.resource = std::make_unique<pb::Endpoint>(std::move(*got));
    } else {
      auto got = GetJob(deps, *id);
      if (!got) return Fail(errors::NewExtraCallError(got.error()));
      created.resource = std::make_unique<pb::Job>(std::move(*got));
    }
    return created;
  };
  kind.show = [this](std::ostream& out, const Message& resource, Timestamp now, bool color) {
    if (endpoint) {
      PrintEndpoint(out, static_cast<const pb::Endpoint&>(resource), now, color);
    } else {
      PrintJob(out, static_cast<const pb::Job&>(resource), now, color);
    }
  };
  return FollowCreate(deps, *this, *operation, kind);
}

}  // namespace quorix::cli::ai
