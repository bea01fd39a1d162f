#include "cli/commands/ai/common/workload/follow_create.h"

#include <chrono>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "base/error.h"
#include "cli/commands/ai/common/error_helpers.h"
#include "cli/commands/ai/display/color.h"
#include "cli/commands/ai/display/useful_commands.h"
#include "cli/operationwait/wait.h"
#include "cli/output/output.h"
#include "quorix/common/v1/operation.pb.h"
#include "vosdk/operations/operation.h"
#include "vosdk/proto/sanitize/sanitize.h"

namespace quorix::cli::ai {
namespace {

using Message = google::protobuf::Message;

bool MachineKind(const io::OutputFormat& format) {
  const std::string& kind = format.Kind();
  return kind == io::kFormatJSON || kind == io::kFormatYAML || kind == io::kFormatJSONPath;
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

Result<std::unique_ptr<Message>> FollowCreate(
    const CreateDeps& deps, const WorkloadState& state,
    const vosdk::services::client::OperationPtr& operation, const CreatedKind& kind) {
  std::ostream& out = *deps.io.out;
  std::ostream& err = *deps.io.err;
  const std::string kind_word(kind.kind);
  const io::OutputFormat* format = deps.format;
  const bool machine =
      kind.async_operation_output && state.async && format != nullptr && MachineKind(*format);

  const std::string resource_id = operation->ResourceID();
  if (!resource_id.empty()) {
    std::ostream& id_out = (machine || (format != nullptr && !state.async)) ? err : out;
    id_out << kind.title << " ID: " << resource_id << "\n";
    if (Status s = Written(id_out, "print " + kind_word + " ID"); !s) return Fail(s.error());
    if (kind.after_id) {
      if (Status s = kind.after_id(id_out); !s) return Fail(s.error());
    }
  }

  if (state.async) {
    if (resource_id.empty()) {
      return Fail(Internal(kind_word + " create operation did not return resource ID"));
    }
    if (operation->Done()) {
      if (Status s = vosdk::operations::NewError(operation); !s) return Fail(s.error());
    }
    if (machine) {
      if (Status s = PrintSubmissionResult(out, *operation, *format); !s) return Fail(s.error());
    }
    return std::unique_ptr<Message>();
  }

  std::vector<operationwait::Option> wait_options = {operationwait::WithWriter(err)};
  wait_options.insert(wait_options.end(), deps.wait.begin(), deps.wait.end());
  if (Status s = operationwait::Wait(deps.ctx, operation, wait_options); !s) {
    return Fail(s.error());
  }

  // The final state names the resource; a service may name it only once done.
  auto created = kind.get(operation->ResourceID());
  if (!created) return Fail(std::move(created).error());

  if (format != nullptr) {
    auto text = io::MarshalOutput(*created->resource, /*emit_unpopulated=*/false, *format);
    if (!text) return Fail(text.error());
    out << *text;
    return std::move(created->resource);
  }
  out << kind.title << " created successfully.\n";
  if (Status s = Written(out, "print " + kind_word + " create success"); !s) {
    return Fail(s.error());
  }
  const Timestamp now = deps.io.now ? deps.io.now() : Timestamp(std::chrono::system_clock::now());
  const bool color = ColorsOn(deps.styling);
  kind.show(out, *created->resource, now, color);
  PrintUsefulCommands(out, kind.kind, created->id, state.parent_id, /*with_details=*/true, color);
  return std::move(created->resource);
}

}  // namespace quorix::cli::ai
