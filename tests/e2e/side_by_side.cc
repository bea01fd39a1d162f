#include "tests/e2e/side_by_side.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <thread>

namespace quorix::e2e {

int SideBySideRuns() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int usable = ::sched_getaffinity(0, sizeof cpus, &cpus) == 0
                         ? CPU_COUNT(&cpus)
                         : static_cast<int>(std::thread::hardware_concurrency());
  return std::max(2, usable);
}

std::vector<RunResult> RunSideBySide(int count, const std::function<RunResult(int)>& run) {
  std::vector<RunResult> results(static_cast<size_t>(std::max(count, 0)));
  std::atomic<int> next{0};
  std::vector<std::thread> lanes;
  const int width = std::min(SideBySideRuns(), count);
  for (int lane = 0; lane < width; ++lane) {
    lanes.emplace_back([&] {
      for (int i = next++; i < count; i = next++) results[static_cast<size_t>(i)] = run(i);
    });
  }
  for (std::thread& lane : lanes) lane.join();
  return results;
}

}  // namespace quorix::e2e
