// The progress data of an operation as the progress display last read it.
//
// The display does not read the operation while it draws: after every poll the wait takes
// a snapshot of the operation's progress tracker (or, for an operation that has never
// carried one, of its description and creation time), and the view renders the snapshot.
#ifndef QUORIX_CLI_OPERATIONWAIT_SNAPSHOT_H_
#define QUORIX_CLI_OPERATIONWAIT_SNAPSHOT_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/text.h"
#include "quorix/common/v1/progress_tracker.pb.h"
#include "vosdk/operations/operation.h"

namespace quorix::cli::operationwait {

/// Work counts; `total` is always above 0, `done` is not clamped.
struct WorkDoneSnapshot {
  int64_t done = 0;
  int64_t total = 1;
  bool operator==(const WorkDoneSnapshot&) const = default;
};

/// One step of the operation.
struct StepSnapshot {
  std::string description;
  std::optional<Timestamp> started_at;
  std::optional<Timestamp> finished_at;  ///< absent while the step runs
  std::optional<WorkDoneSnapshot> work_done;
};

/// The progress of the whole operation.
struct TrackerSnapshot {
  std::string description;
  std::optional<Timestamp> started_at;
  std::optional<Timestamp> estimated_finished_at;
  std::optional<WorkDoneSnapshot> work_done;
  std::vector<StepSnapshot> steps;
};

/// The API's work counts as a snapshot: none for absent counts or a total of 0 or less.
std::optional<WorkDoneSnapshot> WorkDoneFromProto(
    const ::quorix::common::v1::ProgressTracker::WorkDone* work_done);

/// Everything the view needs of a tracker, read once.
TrackerSnapshot SnapshotFromTracker(const vosdk::operations::OperationProgressTracker& tracker);

}  // namespace quorix::cli::operationwait

#endif  // QUORIX_CLI_OPERATIONWAIT_SNAPSHOT_H_
