#include "tests/e2e/slow_connect.h"

#include <iostream>

namespace quorix::e2e {

bool EndedOnADeadline(const RunResult& r) {
  return r.exit_code != 0 && r.err.find("code = DeadlineExceeded") != std::string::npos;
}

RunResult RunPastSlowConnects(const std::function<RunResult()>& run,
                              const std::function<bool(const RunResult&)>& ran_out) {
  RunResult r = run();
  for (int runs = 1; runs < kRunsPastSlowConnects && ran_out(r); ++runs) {
    std::cerr << "run " << runs << " ran out of its bound before it did what the test judges;"
              << " running it again:\n"
              << r.err;
    r = run();
  }
  return r;
}

}  // namespace quorix::e2e
