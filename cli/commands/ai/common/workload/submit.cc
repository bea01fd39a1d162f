// Create: sends the request, reports the new resource's ID, follows the operation and shows
// what it made. Where each text goes, by mode:
//
//   mode                                  output stream                  error stream
//   dry run                               nothing (the caller reports)   nothing
//   wait, no --format                     ID, success line, view, block  token, progress
//   wait, --format                        the resource in the format     token, ID, progress
//   --async (no --format, table or text)  ID                             token
//   --async, --format json|yaml|jsonpath  the operation in the format    token, ID
#include <chrono>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "cli/commands/ai/common/error_helpers.h"
#include "cli/commands/ai/common/parse_vrid.h"
#include "cli/commands/ai/common/workload/run_impl.h"
#include "cli/commands/ai/display/color.h"
#include "cli/commands/ai/display/useful_commands.h"
#include "cli/commands/ai/display/workload_layout.h"
#include "cli/operationwait/wait.h"
#include "cli/output/output.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/common/v1/operation.pb.h"
#include "vosdk/operations/operation.h"
#include "vosdk/proto/sanitize/sanitize.h"
#include "vosdk/services/quorix/ai/v1/services.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;
namespace clients = ::vosdk::services::ai::v1;
using Message = google::protobuf::Message;

bool MachineKind(const io::OutputFormat& format) {
  const std::string& kind = format.Kind();
  return kind == io::kFormatJSON || kind == io::kFormatYAML || kind == io::kFormatJSONPath;
}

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

Status PrintSubmissionResult(std::ostream& out, const vosdk::operations::Operation& operation,
                             const io::OutputFormat& format) {
  // The operation may echo the request, with the user's secrets and the generated token:
  // those are hidden, as a secret is never printed back.
  ::quorix::common::v1::Operation shown = *operation.Raw();
  vosdk::proto::Sanitize(&shown);
  auto text = io::MarshalOutput(shown, /*emit_unpopulated=*/false, format);
  if (!text) return Fail(text.error());
  out << *text;
  if (!out) return Fail(Internal("print submission result: write failed"));
  return Ok();
}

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
  if (deps.sdk == nullptr) return Fail(Internal("SDK is not initialized"));
  std::ostream& out = *deps.io.out;
  std::ostream& err = *deps.io.err;

  auto request = Proto(dry_run);
  if (!request) return Fail(errors::NewExtraCallError(request.error()));

  // A generated token is shown once, before the call, so that a failure after the endpoint
  // exists does not lose it. It goes nowhere else: not to the output, not to the log.
  if (endpoint && !dry_run && TokenGenerated()) {
    err << "Token: " << token << "\n";
  }

  auto operation = Send(deps, **request);
  if (!operation) return Fail(operation.error());
  if (dry_run) return std::unique_ptr<Message>();

  const io::OutputFormat* format = deps.format;
  const bool machine = async && format != nullptr && MachineKind(*format);
  const std::string resource_id = (*operation)->ResourceID();
  if (!resource_id.empty()) {
    std::ostream& id_out = (machine || (format != nullptr && !async)) ? err : out;
    id_out << Title() << " ID: " << resource_id << "\n";
    if (Status s = Written(id_out, std::string("print ") + Kind() + " ID"); !s)
      return Fail(s.error());
  }

  if (async) {
    if (resource_id.empty()) {
      return Fail(Internal(std::string(Kind()) + " create operation did not return resource ID"));
    }
    if ((*operation)->Done()) {
      if (Status s = vosdk::operations::NewError(*operation); !s) return Fail(s.error());
    }
    if (machine) {
      if (Status s = PrintSubmissionResult(out, **operation, *format); !s) return Fail(s.error());
    }
    return std::unique_ptr<Message>();
  }

  std::vector<operationwait::Option> wait_options = {operationwait::WithWriter(err)};
  wait_options.insert(wait_options.end(), deps.wait.begin(), deps.wait.end());
  if (Status s = operationwait::Wait(deps.ctx, *operation, wait_options); !s) {
    return Fail(s.error());
  }

  // The final state names the resource; a service may name it only once done.
  auto id = ParseVrid((*operation)->ResourceID());
  if (!id) return Fail(id.error());
  std::unique_ptr<Message> resource;
  if (endpoint) {
    auto got = GetEndpoint(deps, *id);
    if (!got) return Fail(errors::NewExtraCallError(got.error()));
    resource = std::make_unique<pb::Endpoint>(std::move(*got));
  } else {
    auto got = GetJob(deps, *id);
    if (!got) return Fail(errors::NewExtraCallError(got.error()));
    resource = std::make_unique<pb::Job>(std::move(*got));
  }

  if (format != nullptr) {
    auto text = io::MarshalOutput(*resource, /*emit_unpopulated=*/false, *format);
    if (!text) return Fail(text.error());
    out << *text;
    return resource;
  }
  out << Title() << " created successfully.\n";
  if (Status s = Written(out, std::string("print ") + Kind() + " create success"); !s) {
    return Fail(s.error());
  }
  const Timestamp now = deps.io.now ? deps.io.now() : Timestamp(std::chrono::system_clock::now());
  const bool color = ColorsOn(deps.styling);
  if (endpoint) {
    PrintEndpoint(out, static_cast<const pb::Endpoint&>(*resource), now, color);
  } else {
    PrintJob(out, static_cast<const pb::Job&>(*resource), now, color);
  }
  PrintUsefulCommands(out, Kind(), id->Serialize(), parent_id, /*with_details=*/true, color);
  return resource;
}

}  // namespace quorix::cli::ai
