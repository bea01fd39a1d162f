// A run that ran out of a short bound before it did what the test judges, told apart and
// run again.
//
//   RunResult r = RunPastSlowConnects([&] { return cli.Run(args); }, EndedOnADeadline);
//
// Under ThreadSanitizer on two busy cores a TCP connection to a test's in-process fake
// platform has taken over 5 s (a release build's: milliseconds). A run whose first call is
// bounded that tightly then fails on its deadline, having sent nothing or too late, which
// says nothing of what the test checks: the token cache above an exchange that acts as
// another account cuts each acquisition after 5 s, a bound no flag reaches
// (--per-retry-timeout and --timeout bound the call, not the acquisition), and a test's own
// short --timeout bounds the connection too. The fake platform answers at once, so such a
// run is run again, a few times at most; any other outcome is the test's to judge, and so
// is the last run's.
#ifndef QUORIX_TESTS_E2E_SLOW_CONNECT_H_
#define QUORIX_TESTS_E2E_SLOW_CONNECT_H_

#include <functional>

#include "tests/e2e/cli_runner.h"

namespace quorix::e2e {

/// How many times RunPastSlowConnects runs at most.
inline constexpr int kRunsPastSlowConnects = 4;

/// Whether `r` failed on a deadline ("code = DeadlineExceeded").
bool EndedOnADeadline(const RunResult& r);

/// `run()`, again while `ran_out` says of its result that it ran out of its bound before it
/// did what the test judges, at most kRunsPastSlowConnects times: the last run's result.
/// `run` puts back what a run that ran out changed (the calls recorded, say). Each run again
/// is noted on standard error with the error it follows.
RunResult RunPastSlowConnects(const std::function<RunResult()>& run,
                              const std::function<bool(const RunResult&)>& ran_out);

}  // namespace quorix::e2e

#endif  // QUORIX_TESTS_E2E_SLOW_CONNECT_H_
