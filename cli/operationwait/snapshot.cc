#include "cli/operationwait/snapshot.h"

namespace quorix::cli::operationwait {

std::optional<WorkDoneSnapshot> WorkDoneFromProto(
    const ::quorix::common::v1::ProgressTracker::WorkDone* work_done) {
  if (work_done == nullptr || work_done->total_tick_count() <= 0) return std::nullopt;
  return WorkDoneSnapshot{work_done->done_tick_count(), work_done->total_tick_count()};
}

TrackerSnapshot SnapshotFromTracker(const vosdk::operations::OperationProgressTracker& tracker) {
  TrackerSnapshot s;
  s.description = tracker.Description();
  s.started_at = tracker.StartedAt();
  s.estimated_finished_at = tracker.EstimatedFinishedAt();
  s.work_done = WorkDoneFromProto(tracker.WorkDone().get());
  for (const auto& step : tracker.Steps()) {
    s.steps.push_back({step->Description(), step->StartedAt(), step->FinishedAt(),
                       WorkDoneFromProto(step->WorkDone().get())});
  }
  return s;
}

}  // namespace quorix::cli::operationwait
