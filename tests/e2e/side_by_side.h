// Runs of the program that a test starts side by side, as many at a time as the machine
// serves.
//
//   std::vector<RunResult> results = RunSideBySide(40, [&](int i) {
//     return cli.Run({"de8v", "cluster", "get-credentials", "--id", Id(i)});
//   });
//
// A run of an instrumented build (ThreadSanitizer's above all) spends seconds of CPU before
// its first call. Forty at once on two cores starve each other, and every other test of the
// machine, of the time their TLS handshakes have before gRPC's connect deadline: calls then
// fail for want of time, and the test says nothing of what it checks. So no more runs are
// in flight at a time than the CPUs this process may use (two at the least): the runs still
// overlap, and contend for what they share, at every step.
#ifndef QUORIX_TESTS_E2E_SIDE_BY_SIDE_H_
#define QUORIX_TESTS_E2E_SIDE_BY_SIDE_H_

#include <functional>
#include <vector>

#include "tests/e2e/cli_runner.h"

namespace quorix::e2e {

/// How many runs RunSideBySide keeps in flight: the CPUs this process may run on (its
/// affinity, which `taskset` narrows), at least two.
int SideBySideRuns();

/// Runs `run(i)` for each i below `count`, SideBySideRuns() at a time on threads of their
/// own, and gives each result at its index.
std::vector<RunResult> RunSideBySide(int count, const std::function<RunResult(int)>& run);

}  // namespace quorix::e2e

#endif  // QUORIX_TESTS_E2E_SIDE_BY_SIDE_H_
