// Operation: a long-running operation of the platform, followed until it ends.
//
// Every mutating API method returns a quorix.common.v1.Operation message. New wraps it with
// the operation service client of its connection: the wrapper exposes the message's fields
// as plain values, unpacks its request and progress data, refreshes itself (Poll), waits
// for its end (Wait) and turns a failed end into an error (NewError).
//
//   auto op = operations::New(response, operations::NewOperationServiceClient(conn));
//   if (!op) return quorix::Fail(op.error());
//   if (quorix::Status s = (*op)->Wait(ctx); !s) return s;  // "operation failed […]: …"
//
// One task may poll or wait while others read: every accessor reads one consistent
// snapshot of the current message, and a poll replaces the snapshot whole.
#ifndef QUORIX_VOSDK_OPERATIONS_OPERATION_H_
#define QUORIX_VOSDK_OPERATIONS_OPERATION_H_

#include <grpcpp/support/status_code_enum.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/text.h"
#include "google/rpc/status.pb.h"
#include "quorix/common/v1/operation.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/conn/call_option.h"
#include "vosdk/operations/operation_service_client.h"
#include "vosdk/operations/support.h"
#include "vosdk/operations/wait_options.h"

namespace vosdk::operations {

namespace pb = ::quorix::common::v1;

/// One step of a progress tracker, from the snapshot it was taken from.
class CurrentStep {
 public:
  virtual ~CurrentStep() = default;
  virtual std::string Description() const = 0;
  /// Absent when the step has no finish time.
  virtual std::optional<quorix::Timestamp> FinishedAt() const = 0;
  virtual std::optional<quorix::Timestamp> StartedAt() const = 0;
  /// Null when the step has no work counts.
  virtual std::shared_ptr<const pb::ProgressTracker::WorkDone> WorkDone() const = 0;
  /// done / total ticks when the step has counts with a non-zero total; else unknown.
  virtual std::optional<double> WorkFraction() const = 0;
};

/// A live view of the progress tracker: every call reads the message current then.
class OperationProgressTracker {
 public:
  virtual ~OperationProgressTracker() = default;
  virtual std::string Description() const = 0;
  /// The tracker's finish time, else the operation's, else the tracker's estimate.
  virtual std::optional<quorix::Timestamp> EstimatedFinishedAt() const = 0;
  virtual std::optional<quorix::Timestamp> FinishedAt() const = 0;
  virtual std::optional<quorix::Timestamp> StartedAt() const = 0;
  virtual std::vector<std::shared_ptr<const CurrentStep>> Steps() const = 0;
  /// 1 when done; the elapsed share of start to estimate at `now`; unknown without both.
  virtual std::optional<double> TimeFractionAt(quorix::Timestamp now) const = 0;
  /// TimeFractionAt the current time.
  std::optional<double> TimeFraction() const;
  virtual std::shared_ptr<const pb::ProgressTracker::WorkDone> WorkDone() const = 0;
  /// 1 when done; done / total ticks when the total is not 0; else unknown.
  virtual std::optional<double> WorkFraction() const = 0;
};

/// See the file comment.
class Operation {
 public:
  virtual ~Operation() = default;
  virtual quorix::Timestamp CreatedAt() const = 0;
  virtual std::string CreatedBy() const = 0;
  virtual std::string Description() const = 0;
  /// Whether the current message has a status.
  virtual bool Done() const = 0;
  virtual std::optional<quorix::Timestamp> FinishedAt() const = 0;
  virtual std::string ID() const = 0;
  /// Fetches the message once unless done: "can't get operation: …" when the call fails,
  /// a validation error when the new message is invalid; the operation is then unchanged.
  virtual quorix::Status Poll(const conn::CallContext& ctx,
                              const conn::CallOptions& options = {}) = 0;
  /// The unpacked progress_data, or null.
  virtual std::shared_ptr<const google::protobuf::Message> ProgressData() const = 0;
  /// A live view of the tracker, or null while the current message has none.
  virtual std::shared_ptr<const OperationProgressTracker> ProgressTracker() const = 0;
  /// The current message (shared; read only).
  virtual std::shared_ptr<const pb::Operation> Raw() const = 0;
  /// The unpacked request, or null.
  virtual std::shared_ptr<const google::protobuf::Message> Request() const = 0;
  /// A fresh copy of the request headers.
  virtual ::vosdk::operations::RequestHeaders RequestHeaders() const = 0;
  virtual std::string ResourceID() const = 0;
  /// A copy of the status; absent while not done.
  virtual std::optional<google::rpc::Status> Status() const = 0;
  /// Done with status code OK.
  virtual bool Successful() const = 0;
  /// Polls until done (the first poll one interval after the call), then returns
  /// NewError of the operation; the end of `ctx` or a poll failure that is not retried
  /// end it early with that error. Wait options ride in `options`.
  virtual quorix::Status Wait(const conn::CallContext& ctx,
                              const conn::CallOptions& options = {}) = 0;
};

/// The kind of the error of a failed operation: "operation failed [id=…, code=…]: …".
struct Error : quorix::ErrorKind {
  Error(std::shared_ptr<const Operation> operation, grpc::StatusCode code, std::string message)
      : operation(std::move(operation)), code(code), message(std::move(message)) {}
  std::shared_ptr<const Operation> operation;
  grpc::StatusCode code;
  std::string message;
};

/// Wraps `message`; its validation errors ("id: empty operation ID", "created_at: …",
/// "finished_at: …", one a line) and no operation when it is invalid.
quorix::Result<std::shared_ptr<Operation>> New(pb::Operation message,
                                               std::shared_ptr<OperationServiceClient> client);

/// OK for a successful operation; otherwise its Error (code and message of its status),
/// wrapped in a service error when a quorix.common.v1.ServiceError detail of the status
/// decodes.
quorix::Status NewError(const std::shared_ptr<const Operation>& operation);

}  // namespace vosdk::operations

#endif  // QUORIX_VOSDK_OPERATIONS_OPERATION_H_
