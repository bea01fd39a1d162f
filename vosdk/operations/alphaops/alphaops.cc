#include "vosdk/operations/alphaops/alphaops.h"

#include <fmt/format.h>

#include "vosdk/conn/rpc_status.h"
#include "vosdk/operations/polled.h"

namespace vosdk::operations::alphaops {

struct Operation::Snapshot {
  std::shared_ptr<const pb::Operation> raw;
  std::shared_ptr<const google::protobuf::Message> request;
  std::shared_ptr<const google::protobuf::Message> resource;
  std::shared_ptr<const google::protobuf::Message> progress_data;
  ::vosdk::operations::RequestHeaders headers;
};

using quorix::Result;

std::shared_ptr<OperationServiceClient> NewOperationServiceClient(
    std::shared_ptr<conn::Connection> connection, std::shared_ptr<const void> owner) {
  return OperationServiceOver<OperationServiceClient>(
      std::move(connection), "/quorix.common.v1alpha1.OperationService", std::move(owner));
}

Operation::Operation(std::shared_ptr<OperationServiceClient> client,
                     std::shared_ptr<const Snapshot> snap)
    : client_(std::move(client)), state_(std::move(snap)) {}

std::shared_ptr<const Operation::Snapshot> Operation::Current() const { return state_.Current(); }

bool Operation::Done() const { return Current()->raw->has_status(); }

bool Operation::Successful() const {
  auto snap = Current();
  return snap->raw->has_status() && snap->raw->status().code() == 0;
}

quorix::Status Operation::Poll(const conn::CallContext& ctx, const conn::CallOptions& options) {
  return PollOnce<pb::GetOperationRequest>(state_, *client_, ctx, options);
}

quorix::Status Operation::Wait(const conn::CallContext& ctx, const conn::CallOptions& options) {
  quorix::Status waited = WaitWithOptions(
      ctx, options, [this] { return Done(); }, [&] { return Poll(ctx, options); });
  if (!waited) return waited;
  return NewError(shared_from_this());
}

std::string Operation::ID() const { return Current()->raw->id(); }
std::string Operation::Description() const { return Current()->raw->description(); }
quorix::Timestamp Operation::CreatedAt() const { return ToTime(Current()->raw->created_at()); }
std::string Operation::CreatedBy() const { return Current()->raw->created_by(); }

std::optional<quorix::Timestamp> Operation::FinishedAt() const {
  auto snap = Current();
  if (!snap->raw->has_finished_at()) return std::nullopt;
  return ToTime(snap->raw->finished_at());
}

std::shared_ptr<const google::protobuf::Message> Operation::Request() const {
  return Current()->request;
}
::vosdk::operations::RequestHeaders Operation::RequestHeaders() const { return Current()->headers; }
std::string Operation::ResourceID() const { return Current()->raw->resource_id(); }
std::shared_ptr<const google::protobuf::Message> Operation::Resource() const {
  return Current()->resource;
}
std::shared_ptr<const google::protobuf::Message> Operation::ProgressData() const {
  return Current()->progress_data;
}

std::optional<google::rpc::Status> Operation::Status() const {
  auto snap = Current();
  if (!snap->raw->has_status()) return std::nullopt;
  return snap->raw->status();
}

std::shared_ptr<const pb::Operation> Operation::Raw() const { return Current()->raw; }

Result<std::shared_ptr<Operation>> Wrap(pb::Operation message,
                                        std::shared_ptr<OperationServiceClient> client) {
  Result<std::shared_ptr<const Operation::Snapshot>> snap =
      UnpackSnapshot<Operation::Snapshot>(std::move(message));
  if (!snap) return quorix::Fail(std::move(snap.error()));
  return std::make_shared<Operation>(std::move(client), std::move(*snap));
}

quorix::Status NewError(const std::shared_ptr<const Operation>& operation) {
  if (operation->Successful()) return quorix::Ok();
  google::rpc::Status status = operation->Status().value_or(google::rpc::Status());
  return quorix::Fail(quorix::Error::Of(
      Error(operation, vosdk::conn::StatusCodeFromNumber(status.code()), status.message()),
      fmt::format("operation failed [id={}, code={}]: {}", operation->ID(), status.code(),
                  status.message())));
}

}  // namespace vosdk::operations::alphaops
