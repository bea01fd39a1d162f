#include "vosdk/operations/operation.h"

#include <fmt/format.h>

#include "vosdk/conn/rpc_status.h"
#include "vosdk/operations/polled.h"
#include "vosdk/serviceerror/service_error.h"

namespace vosdk::operations {
namespace {

using quorix::Result;
using quorix::Status;
using Tracker = pb::ProgressTracker;

// One consistent state of the operation: the message and what was unpacked from it.
struct Snapshot {
  std::shared_ptr<const pb::Operation> raw;
  std::shared_ptr<const google::protobuf::Message> request;
  std::shared_ptr<const google::protobuf::Message> progress_data;
  ::vosdk::operations::RequestHeaders headers;
};

std::optional<quorix::Timestamp> TimeOf(bool has, const google::protobuf::Timestamp& ts) {
  if (!has) return std::nullopt;
  return ToTime(ts);
}

std::optional<double> Fraction(const Tracker::WorkDone& work) {
  if (work.total_tick_count() == 0) return std::nullopt;
  return static_cast<double>(work.done_tick_count()) / static_cast<double>(work.total_tick_count());
}

class Step : public CurrentStep {
 public:
  // `step` lives in `owner`, the snapshot's message.
  Step(std::shared_ptr<const pb::Operation> owner, const Tracker::Step* step)
      : owner_(std::move(owner)), step_(step) {}
  std::string Description() const override { return step_->description(); }
  std::optional<quorix::Timestamp> FinishedAt() const override {
    return TimeOf(step_->has_finished_at(), step_->finished_at());
  }
  std::optional<quorix::Timestamp> StartedAt() const override {
    return TimeOf(step_->has_started_at(), step_->started_at());
  }
  std::shared_ptr<const Tracker::WorkDone> WorkDone() const override {
    if (!step_->has_work_done()) return nullptr;
    return std::shared_ptr<const Tracker::WorkDone>(owner_, &step_->work_done());
  }
  std::optional<double> WorkFraction() const override {
    if (!step_->has_work_done()) return std::nullopt;
    return Fraction(step_->work_done());
  }

 private:
  std::shared_ptr<const pb::Operation> owner_;
  const Tracker::Step* step_;
};

class OpWrapper;

class ProgressTrackerView : public OperationProgressTracker {
 public:
  explicit ProgressTrackerView(std::shared_ptr<const OpWrapper> op) : op_(std::move(op)) {}
  std::string Description() const override;
  std::optional<quorix::Timestamp> EstimatedFinishedAt() const override;
  std::optional<quorix::Timestamp> FinishedAt() const override;
  std::optional<quorix::Timestamp> StartedAt() const override;
  std::vector<std::shared_ptr<const CurrentStep>> Steps() const override;
  std::optional<double> TimeFractionAt(quorix::Timestamp now) const override;
  std::shared_ptr<const Tracker::WorkDone> WorkDone() const override;
  std::optional<double> WorkFraction() const override;

 private:
  std::shared_ptr<const pb::Operation> Current() const;
  std::shared_ptr<const OpWrapper> op_;
};

class OpWrapper : public Operation, public std::enable_shared_from_this<OpWrapper> {
 public:
  OpWrapper(std::shared_ptr<OperationServiceClient> client, std::shared_ptr<const Snapshot> snap)
      : client_(std::move(client)), state_(std::move(snap)) {}

  // The snapshot current now; every accessor reads exactly one.
  std::shared_ptr<const Snapshot> Current() const { return state_.Current(); }

  quorix::Timestamp CreatedAt() const override { return ToTime(Current()->raw->created_at()); }
  std::string CreatedBy() const override { return Current()->raw->created_by(); }
  std::string Description() const override { return Current()->raw->description(); }
  bool Done() const override { return Current()->raw->has_status(); }
  std::optional<quorix::Timestamp> FinishedAt() const override {
    auto snap = Current();
    return TimeOf(snap->raw->has_finished_at(), snap->raw->finished_at());
  }
  std::string ID() const override { return Current()->raw->id(); }
  std::shared_ptr<const google::protobuf::Message> ProgressData() const override {
    return Current()->progress_data;
  }
  std::shared_ptr<const OperationProgressTracker> ProgressTracker() const override {
    if (!Current()->raw->has_progress_tracker()) return nullptr;
    return std::make_shared<ProgressTrackerView>(shared_from_this());
  }
  std::shared_ptr<const pb::Operation> Raw() const override { return Current()->raw; }
  std::shared_ptr<const google::protobuf::Message> Request() const override {
    return Current()->request;
  }
  ::vosdk::operations::RequestHeaders RequestHeaders() const override { return Current()->headers; }
  std::string ResourceID() const override { return Current()->raw->resource_id(); }
  std::optional<google::rpc::Status> Status() const override {
    auto snap = Current();
    if (!snap->raw->has_status()) return std::nullopt;
    return snap->raw->status();
  }
  bool Successful() const override {
    auto snap = Current();
    return snap->raw->has_status() && snap->raw->status().code() == 0;
  }

  quorix::Status Poll(const conn::CallContext& ctx, const conn::CallOptions& options) override {
    return PollOnce<pb::GetOperationRequest>(state_, *client_, ctx, options);
  }

  quorix::Status Wait(const conn::CallContext& ctx, const conn::CallOptions& options) override {
    quorix::Status waited = WaitWithOptions(
        ctx, options, [this] { return Done(); }, [&] { return Poll(ctx, options); });
    if (!waited) return waited;
    return NewError(shared_from_this());
  }

 private:
  const std::shared_ptr<OperationServiceClient> client_;
  PolledState<Snapshot> state_;
};

std::shared_ptr<const pb::Operation> ProgressTrackerView::Current() const {
  return op_->Current()->raw;
}

std::string ProgressTrackerView::Description() const {
  return Current()->progress_tracker().description();
}

std::optional<quorix::Timestamp> ProgressTrackerView::EstimatedFinishedAt() const {
  auto raw = Current();
  const Tracker& t = raw->progress_tracker();
  if (t.has_finished_at()) return ToTime(t.finished_at());
  if (raw->has_finished_at()) return ToTime(raw->finished_at());
  if (t.has_estimated_finished_at()) return ToTime(t.estimated_finished_at());
  return std::nullopt;
}

std::optional<quorix::Timestamp> ProgressTrackerView::FinishedAt() const {
  auto raw = Current();
  return TimeOf(raw->progress_tracker().has_finished_at(), raw->progress_tracker().finished_at());
}

std::optional<quorix::Timestamp> ProgressTrackerView::StartedAt() const {
  auto raw = Current();
  return TimeOf(raw->progress_tracker().has_started_at(), raw->progress_tracker().started_at());
}

std::vector<std::shared_ptr<const CurrentStep>> ProgressTrackerView::Steps() const {
  auto raw = Current();
  std::vector<std::shared_ptr<const CurrentStep>> out;
  for (const Tracker::Step& step : raw->progress_tracker().steps()) {
    out.push_back(std::make_shared<Step>(raw, &step));
  }
  return out;
}

std::optional<double> ProgressTrackerView::TimeFractionAt(quorix::Timestamp now) const {
  auto raw = Current();
  if (raw->has_status()) return 1.0;
  const Tracker& t = raw->progress_tracker();
  if (!t.has_started_at() || !t.has_estimated_finished_at()) return std::nullopt;
  const quorix::Timestamp start = ToTime(t.started_at());
  const quorix::Timestamp estimate = ToTime(t.estimated_finished_at());
  if (now < start) return 0.0;
  if (now > estimate) return 1.0;
  using Seconds = std::chrono::duration<double>;
  const double total = std::chrono::duration_cast<Seconds>(estimate - start).count();
  const double elapsed = std::chrono::duration_cast<Seconds>(now - start).count();
  if (total > 0) return elapsed / total;
  return std::nullopt;
}

std::shared_ptr<const Tracker::WorkDone> ProgressTrackerView::WorkDone() const {
  auto raw = Current();
  if (!raw->progress_tracker().has_work_done()) return nullptr;
  return std::shared_ptr<const Tracker::WorkDone>(raw, &raw->progress_tracker().work_done());
}

std::optional<double> ProgressTrackerView::WorkFraction() const {
  auto raw = Current();
  if (raw->has_status()) return 1.0;
  if (!raw->progress_tracker().has_work_done()) return std::nullopt;
  return Fraction(raw->progress_tracker().work_done());
}

}  // namespace

std::optional<double> OperationProgressTracker::TimeFraction() const {
  return TimeFractionAt(
      std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now()));
}

Result<std::shared_ptr<Operation>> New(pb::Operation message,
                                       std::shared_ptr<OperationServiceClient> client) {
  Result<std::shared_ptr<const Snapshot>> snap = UnpackSnapshot<Snapshot>(std::move(message));
  if (!snap) return quorix::Fail(std::move(snap.error()));
  return std::shared_ptr<Operation>(
      std::make_shared<OpWrapper>(std::move(client), std::move(*snap)));
}

quorix::Status NewError(const std::shared_ptr<const Operation>& operation) {
  if (operation->Successful()) return quorix::Ok();
  google::rpc::Status status = operation->Status().value_or(google::rpc::Status());
  const grpc::StatusCode code = vosdk::conn::StatusCodeFromNumber(status.code());
  quorix::Error failed =
      quorix::Error::Of(Error(operation, code, status.message()),
                        fmt::format("operation failed [id={}, code={}]: {}", operation->ID(),
                                    status.code(), status.message()));
  const std::vector<google::protobuf::Any> details(status.details().begin(),
                                                   status.details().end());
  return quorix::Fail(serviceerror::FromError(failed, details));
}

}  // namespace vosdk::operations
