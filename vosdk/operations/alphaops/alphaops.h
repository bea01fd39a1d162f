// Operations of the services still on the alpha API (quorix.common.v1alpha1.Operation).
//
// The same wrapper as operations::Operation, as a concrete type: validation, unpacking,
// Poll and Wait alike, plus the unpacked `resource`, without a progress tracker. A failed
// alpha operation's error is always the plain "operation failed [id=…, code=…]: …": its
// status details are not decoded into service errors. Its wait takes the options of every
// operation's wait (vosdk/operations/wait_options.h).
#ifndef QUORIX_VOSDK_OPERATIONS_ALPHAOPS_ALPHAOPS_H_
#define QUORIX_VOSDK_OPERATIONS_ALPHAOPS_ALPHAOPS_H_

#include <grpcpp/support/status_code_enum.h>

#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "base/text.h"
#include "google/rpc/status.pb.h"
#include "quorix/common/v1alpha1/operation_service.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/conn/call_option.h"
#include "vosdk/conn/connection.h"
#include "vosdk/operations/operation_service.h"
#include "vosdk/operations/polled.h"
#include "vosdk/operations/support.h"

namespace vosdk::operations::alphaops {

namespace pb = ::quorix::common::v1alpha1;

/// The operations of quorix.common.v1alpha1.OperationService.
using OperationServiceClient =
    OperationService<pb::Operation, pb::GetOperationRequest, pb::ListOperationsRequest,
                     pb::ListOperationsResponse>;

/// A client that calls over `connection`, holding `owner` (see OperationServiceOver).
std::shared_ptr<OperationServiceClient> NewOperationServiceClient(
    std::shared_ptr<conn::Connection> connection, std::shared_ptr<const void> owner = nullptr);

/// An alpha operation; see the file comment.
class Operation : public std::enable_shared_from_this<Operation> {
 public:
  bool Done() const;
  bool Successful() const;
  /// As operations::Operation::Poll.
  quorix::Status Poll(const conn::CallContext& ctx, const conn::CallOptions& options = {});
  /// As operations::Operation::Wait, ending in NewError of the operation.
  quorix::Status Wait(const conn::CallContext& ctx, const conn::CallOptions& options = {});
  std::string ID() const;
  std::string Description() const;
  quorix::Timestamp CreatedAt() const;
  std::string CreatedBy() const;
  std::optional<quorix::Timestamp> FinishedAt() const;
  std::shared_ptr<const google::protobuf::Message> Request() const;
  ::vosdk::operations::RequestHeaders RequestHeaders() const;
  std::string ResourceID() const;
  /// The unpacked `resource`, or null.
  std::shared_ptr<const google::protobuf::Message> Resource() const;
  std::shared_ptr<const google::protobuf::Message> ProgressData() const;
  std::optional<google::rpc::Status> Status() const;
  std::shared_ptr<const pb::Operation> Raw() const;

  struct Snapshot;
  /// Use Wrap.
  Operation(std::shared_ptr<OperationServiceClient> client, std::shared_ptr<const Snapshot> snap);

 private:
  std::shared_ptr<const Snapshot> Current() const;

  std::shared_ptr<OperationServiceClient> client_;
  PolledState<Snapshot> state_;
};

/// The kind of the error of a failed alpha operation.
struct Error : quorix::ErrorKind {
  Error(std::shared_ptr<const Operation> operation, grpc::StatusCode code, std::string message)
      : operation(std::move(operation)), code(code), message(std::move(message)) {}
  std::shared_ptr<const Operation> operation;
  grpc::StatusCode code;
  std::string message;
};

/// Wraps `message` (validated as operations::New does).
quorix::Result<std::shared_ptr<Operation>> Wrap(pb::Operation message,
                                                std::shared_ptr<OperationServiceClient> client);

/// OK for a successful operation, else its plain Error.
quorix::Status NewError(const std::shared_ptr<const Operation>& operation);

}  // namespace vosdk::operations::alphaops

#endif  // QUORIX_VOSDK_OPERATIONS_ALPHAOPS_ALPHAOPS_H_
