#include "cli/commands/ai/jobrun/job_run_interrupt_cleanup.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace quorix::cli::ai {
namespace {

// What the handler may touch: fixed buffers and atomics only.
constexpr int kMaxPaths = 2;
char armed_paths[kMaxPaths][PATH_MAX];
std::atomic<int> armed_count{0};
std::atomic<bool> armed{false};
std::atomic<bool> held{false};

// Removes the armed files and ends the process by SIGINT's default action. From a handler
// the signal is blocked, so it takes effect as soon as the handler returns.
void RemoveAndEnd() {
  const int n = armed_count.load();
  for (int i = 0; i < n; ++i) ::unlink(armed_paths[i]);
  struct sigaction usual {};
  usual.sa_handler = SIG_DFL;
  sigemptyset(&usual.sa_mask);
  ::sigaction(SIGINT, &usual, nullptr);
  ::raise(SIGINT);
}

void OnInterrupt(int) {
  if (!armed.load()) {
    held.store(true);
    return;
  }
  RemoveAndEnd();
}

}  // namespace

InterruptCleanup::InterruptCleanup() {
  armed.store(false);
  held.store(false);
  armed_count.store(0);
  struct sigaction sa {};
  sa.sa_handler = &OnInterrupt;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGINT, &sa, &previous_);
}

InterruptCleanup::~InterruptCleanup() {
  ::sigaction(SIGINT, &previous_, nullptr);
  armed.store(false);
  armed_count.store(0);
  if (held.exchange(false)) ::raise(SIGINT);
}

void InterruptCleanup::Arm(const std::vector<std::string>& paths) {
  int n = 0;
  for (const std::string& path : paths) {
    if (n == kMaxPaths || path.size() >= PATH_MAX) continue;
    std::memcpy(armed_paths[n], path.c_str(), path.size() + 1);
    ++n;
  }
  armed_count.store(n);
  armed.store(true);
  if (held.exchange(false)) RemoveAndEnd();
}

}  // namespace quorix::cli::ai
