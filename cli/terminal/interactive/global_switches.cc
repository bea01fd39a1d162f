#include "cli/terminal/interactive/global_switches.h"

#include <unistd.h>

#include <atomic>

#include "base/environment.h"
#include "cli/terminal/interactive/term/color_choice.h"
#include "cli/terminal/interactive/term/tty.h"

namespace quorix::cli::interactive {
namespace {

// 0: not set yet; otherwise 1 + color + 2 * no_progress.
std::atomic<int> g_switches{0};

}  // namespace

bool DefaultColor() {
  return term::ColorSwitchDefault(ProcessEnvironment(), term::IsTerminalFd(STDERR_FILENO));
}

GlobalSwitches CurrentGlobalSwitches() {
  const int v = g_switches.load(std::memory_order_acquire);
  if (v == 0) return {.color = DefaultColor(), .no_progress = false};
  return {.color = ((v - 1) & 1) != 0, .no_progress = ((v - 1) & 2) != 0};
}

void SetGlobalSwitches(GlobalSwitches switches) {
  g_switches.store(1 + (switches.color ? 1 : 0) + (switches.no_progress ? 2 : 0),
                   std::memory_order_release);
}

}  // namespace quorix::cli::interactive
