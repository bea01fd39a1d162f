#include "vosdk/operations/alphaops/alphaops.h"

#include <fmt/format.h>

#include <mutex>

#include "vosdk/operations/wait_options.h"

namespace vosdk::operations::alphaops {

struct Operation::Snapshot {
  std::shared_ptr<const pb::Operation> raw;
  std::shared_ptr<const google::protobuf::Message> request;
  std::shared_ptr<const google::protobuf::Message> resource;
  std::shared_ptr<const google::protobuf::Message> progress_data;
  ::vosdk::operations::RequestHeaders headers;
};

namespace {

using quorix::Result;

class Client : public OperationServiceClient {
 public:
  explicit Client(std::shared_ptr<conn::Connection> connection)
      : connection_(std::move(connection)) {}

  Result<pb::Operation> Get(const conn::CallContext& ctx, const pb::GetOperationRequest& request,
                            const conn::CallOptions& options) override {
    pb::Operation response;
    quorix::Status s = connection_->Invoke(ctx, "/quorix.common.v1alpha1.OperationService/Get",
                                           request, &response, options);
    if (!s) return quorix::Fail(std::move(s.error()));
    return response;
  }

  Result<pb::ListOperationsResponse> List(const conn::CallContext& ctx,
                                          const pb::ListOperationsRequest& request,
                                          const conn::CallOptions& options) override {
    pb::ListOperationsResponse response;
    quorix::Status s = connection_->Invoke(ctx, "/quorix.common.v1alpha1.OperationService/List",
                                           request, &response, options);
    if (!s) return quorix::Fail(std::move(s.error()));
    return response;
  }

 private:
  std::shared_ptr<conn::Connection> connection_;
};

Result<std::shared_ptr<const Operation::Snapshot>> Unpack(pb::Operation message) {
  if (quorix::Status s = ValidateOperation(message); !s) return quorix::Fail(s.error());
  auto snap = std::make_shared<Operation::Snapshot>();
  auto raw = std::make_shared<const pb::Operation>(std::move(message));
  snap->request = UnpackAny(raw->has_request() ? &raw->request() : nullptr);
  snap->resource = UnpackAny(raw->has_resource() ? &raw->resource() : nullptr);
  snap->progress_data = UnpackAny(raw->has_progress_data() ? &raw->progress_data() : nullptr);
  snap->headers = HeadersOf(*raw);
  snap->raw = std::move(raw);
  return std::shared_ptr<const Operation::Snapshot>(std::move(snap));
}

}  // namespace

std::shared_ptr<OperationServiceClient> NewOperationServiceClient(
    std::shared_ptr<conn::Connection> connection) {
  return std::make_shared<Client>(std::move(connection));
}

std::shared_ptr<const conn::CallOption> WithPollInterval(std::chrono::nanoseconds interval) {
  return std::make_shared<const PollIntervalOption>(interval);
}

std::shared_ptr<const conn::CallOption> WithPollErrorBackoff(PollErrorBackoffOption::Backoff backoff) {
  return std::make_shared<const PollErrorBackoffOption>(std::move(backoff));
}

Operation::Operation(std::shared_ptr<OperationServiceClient> client,
                     std::shared_ptr<const Snapshot> snap)
    : client_(std::move(client)), snap_(std::move(snap)) {}

std::shared_ptr<const Operation::Snapshot> Operation::Current() const {
  std::shared_lock lock(mu_);
  return snap_;
}

bool Operation::Done() const { return Current()->raw->has_status(); }

bool Operation::Successful() const {
  auto snap = Current();
  return snap->raw->has_status() && snap->raw->status().code() == 0;
}

quorix::Status Operation::Poll(const conn::CallContext& ctx, const conn::CallOptions& options) {
  auto snap = Current();
  if (snap->raw->has_status()) return quorix::Ok();
  pb::GetOperationRequest request;
  request.set_id(snap->raw->id());
  Result<pb::Operation> fetched = client_->Get(ctx, request, options);
  if (!fetched) return quorix::Fail(quorix::Error::Wrap("can't get operation", fetched.error()));
  Result<std::shared_ptr<const Snapshot>> next = Unpack(std::move(*fetched));
  if (!next) return quorix::Fail(std::move(next.error()));
  std::unique_lock lock(mu_);
  snap_ = std::move(*next);
  return quorix::Ok();
}

quorix::Status Operation::Wait(const conn::CallContext& ctx, const conn::CallOptions& options) {
  std::chrono::nanoseconds interval = std::chrono::seconds(1);
  PollErrorBackoffOption::Backoff backoff = [](const conn::CallContext&, unsigned n) {
    return DefaultPollErrorBackoff(n);
  };
  if (const auto* o = conn::FindLast<PollIntervalOption>(options);
      o && o->interval() > std::chrono::nanoseconds::zero()) {
    interval = o->interval();
  }
  if (const auto* o = conn::FindLast<PollErrorBackoffOption>(options)) backoff = o->backoff();
  quorix::Status waited =
      PollUntilDone(ctx, interval, PollRetryOf(options, std::move(backoff)),
                    [this] { return Done(); }, [&] { return Poll(ctx, options); });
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
  Result<std::shared_ptr<const Operation::Snapshot>> snap = Unpack(std::move(message));
  if (!snap) return quorix::Fail(std::move(snap.error()));
  return std::make_shared<Operation>(std::move(client), std::move(*snap));
}

quorix::Status NewError(const std::shared_ptr<const Operation>& operation) {
  if (operation->Successful()) return quorix::Ok();
  google::rpc::Status status = operation->Status().value_or(google::rpc::Status());
  return quorix::Fail(quorix::Error::Of(
      Error(operation, static_cast<grpc::StatusCode>(status.code()), status.message()),
      fmt::format("operation failed [id={}, code={}]: {}", operation->ID(), status.code(),
                  status.message())));
}

}  // namespace vosdk::operations::alphaops
