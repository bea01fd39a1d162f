// Test helper: the context of a call a run makes, which carries the run's record as every
// run's calls do (main/entry.cc), for the tests that drive a wait, a check or a client of
// the platform without a run:
//
//   Wait(testing_tree::RunCall(), op, {WithWriter(out)});
#ifndef QUORIX_CLI_CORE_TESTING_RUN_CALL_H_
#define QUORIX_CLI_CORE_TESTING_RUN_CALL_H_

#include <memory>
#include <utility>

#include "cli/core/run_record.h"
#include "cli/core/testing/test_run_record.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::testing_tree {

/// `ctx` carrying `run`, by default a record at its defaults (progress shown, no debug lines,
/// nothing styled, the process's standard streams). A call context without one has no
/// answer for the writers a call reaches, which stop the program.
inline vosdk::conn::CallContext RunCall(
    const vosdk::conn::CallContext& ctx = {},
    std::shared_ptr<const RunRecord> run = std::make_shared<const RunRecord>(TestRunRecord())) {
  return WithRunRecord(ctx, std::move(run));
}

}  // namespace quorix::cli::testing_tree

#endif  // QUORIX_CLI_CORE_TESTING_RUN_CALL_H_
