#include "cli/terminal/interactive/global_switches.h"

#include <atomic>

namespace quorix::cli::interactive {
namespace {

std::atomic<bool> g_no_progress{false};

}  // namespace

GlobalSwitches CurrentGlobalSwitches() {
  return {.no_progress = g_no_progress.load(std::memory_order_acquire)};
}

void SetGlobalSwitches(GlobalSwitches switches) {
  g_no_progress.store(switches.no_progress, std::memory_order_release);
}

}  // namespace quorix::cli::interactive
