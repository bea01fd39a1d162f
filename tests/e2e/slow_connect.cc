#include "tests/e2e/slow_connect.h"

#include <iostream>

namespace quorix::e2e {

bool RanOutBeforeThePlatform(const RunResult& r, const std::function<bool()>& reached) {
  return r.exit_code != 0 && r.err.find("code = DeadlineExceeded") != std::string::npos &&
         !reached();
}

RunResult RunPastSlowConnects(const std::function<RunResult()>& run,
                              const std::function<bool()>& reached) {
  RunResult r = run();
  for (int runs = 1; runs < kRunsPastSlowConnects && RanOutBeforeThePlatform(r, reached); ++runs) {
    std::cerr << "run " << runs << " ran out of its deadline before it reached the platform;"
              << " running it again:\n"
              << r.err;
    r = run();
  }
  return r;
}

}  // namespace quorix::e2e
