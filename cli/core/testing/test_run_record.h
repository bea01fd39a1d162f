// Test helper: a run's record as a test hands one to what it drives, its logger given a
// maker as every record of a run is (a record given none stops the program when its
// logger is read):
//
//   auto run = std::make_shared<const RunRecord>(TestRunRecord({.no_progress = true}));
#ifndef QUORIX_CLI_CORE_TESTING_TEST_RUN_RECORD_H_
#define QUORIX_CLI_CORE_TESTING_TEST_RUN_RECORD_H_

#include <utility>

#include "base/log.h"
#include "cli/core/run_record.h"

namespace quorix::cli::testing_tree {

/// `run` with a logger that discards, the one of a run without --debug.
inline RunRecord TestRunRecord(RunRecord run = {}) {
  run.logger = RunLogger([] { return log::Logger(); });
  return run;
}

}  // namespace quorix::cli::testing_tree

#endif  // QUORIX_CLI_CORE_TESTING_TEST_RUN_RECORD_H_
