// What every AI workload create does once its create call has returned an operation (not in
// a dry run): reports the new resource's ID, follows the operation unless --async, and shows
// what it made. Each kind gives its words and its own steps:
//
//   CreatedKind kind{.kind = "duzezo", .title = "Duzezo", .get = ..., .show = ...};
//   auto made = FollowCreate(deps, run, operation, kind);
//
// Where each text goes, by mode:
//
//   mode                                   output stream                    error stream
//   wait, no --format                      ID (and after_id), success, view progress
//   wait, --format                         the resource in the format       ID (and after_id),
//   progress
//   --async (no --format, or no machine    ID (and after_id)                nothing
//   format, or no async_operation_output)
//   --async, --format json|yaml|jsonpath,  the operation in the format      ID
//   with async_operation_output
#ifndef QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_FOLLOW_CREATE_H_
#define QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_FOLLOW_CREATE_H_

#include <google/protobuf/message.h>

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "base/text.h"
#include "cli/commands/ai/common/workload/workload_state.h"
#include "cli/output/output_format.h"
#include "vosdk/operations/operation.h"
#include "vosdk/services/client/invoke.h"

namespace quorix::cli::ai {

/// A resource a create made, read back once its operation is done.
struct CreatedResource {
  std::unique_ptr<google::protobuf::Message> resource = nullptr;
  /// Its ID as the useful commands name it.
  std::string id = {};
};

/// What one kind of workload brings to FollowCreate.
struct CreatedKind {
  /// "job", "endpoint", "duzezo": in the error texts and the useful commands.
  std::string_view kind;
  /// "Job", "Endpoint", "Duzezo": in the ID and success lines.
  std::string_view title;
  /// Whether --async with a machine format (json, yaml, jsonpath) prints the operation
  /// (the ID line then goes to the error stream).
  bool async_operation_output = false;
  /// Lines written after the ID line, to the same stream; none when unset.
  std::function<Status(std::ostream&)> after_id = nullptr;
  /// The resource `id` names once the operation is done; its errors are final.
  std::function<Result<CreatedResource>(const std::string& id)> get = nullptr;
  /// The readable view of the resource (after the success line).
  std::function<void(std::ostream&, const google::protobuf::Message&, Timestamp now, bool color)>
      show = nullptr;
};

/// Writes the operation message of `operation` in `format` to `out`, no line break added;
/// the secrets of the request it may carry are hidden.
Status PrintSubmissionResult(std::ostream& out, const vosdk::operations::Operation& operation,
                             const io::OutputFormat& format);

/// See the file comment. The created resource after a wait; null with --async.
Result<std::unique_ptr<google::protobuf::Message>> FollowCreate(
    const CreateDeps& deps, const WorkloadState& state,
    const vosdk::services::client::OperationPtr& operation, const CreatedKind& kind);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_COMMON_WORKLOAD_FOLLOW_CREATE_H_
