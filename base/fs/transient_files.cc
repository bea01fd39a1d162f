#include "base/fs/transient_files.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace quorix::fs {
namespace {

// Fixed slots, so that a signal handler can walk them: a slot's path is complete once its
// state is kReady.
enum SlotState : int { kFree = 0, kFilling = 1, kReady = 2 };
constexpr int kSlots = 32;
constexpr size_t kPathBytes = 4096;

struct Slot {
  std::atomic<int> state{kFree};
  char path[kPathBytes];
};
Slot slots[kSlots];

void RemoveRegistered() {
  for (Slot& slot : slots) {
    if (slot.state.load(std::memory_order_acquire) == kReady) ::unlink(slot.path);
  }
}

constexpr int kSignals[] = {SIGHUP, SIGINT, SIGTERM};
struct sigaction previous[NSIG];

// Async-signal-safe: atomics, unlink, sigaction and raise only.
void OnSignal(int sig, siginfo_t* info, void* context) {
  const struct sigaction& prev = previous[sig];
  if ((prev.sa_flags & SA_SIGINFO) != 0 && prev.sa_sigaction != nullptr) {
    prev.sa_sigaction(sig, info, context);
    return;
  }
  if (prev.sa_handler != SIG_DFL && prev.sa_handler != SIG_IGN) {
    prev.sa_handler(sig);
    return;
  }
  // The default action ends the process: nothing it made stays behind.
  RemoveRegistered();
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  ::sigaction(sig, &dfl, nullptr);
  // Delivered when the handler returns, the signal now unblocked.
  ::raise(sig);
}

void InstallHandlers() {
  for (int sig : kSignals) {
    struct sigaction prev {};
    if (::sigaction(sig, nullptr, &prev) != 0) continue;
    // An ignored signal ends nothing.
    if ((prev.sa_flags & SA_SIGINFO) == 0 && prev.sa_handler == SIG_IGN) continue;
    previous[sig] = prev;
    struct sigaction act {};
    act.sa_sigaction = &OnSignal;
    act.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&act.sa_mask);
    ::sigaction(sig, &act, nullptr);
  }
}

std::once_flag handlers_installed;

std::mutex mu;
std::condition_variable changed;
int active = 0;
bool finishing = false;

}  // namespace

TransientFile::TransientFile(std::string_view path) {
  std::call_once(handlers_installed, InstallHandlers);
  {
    // After the program's end has removed what was left, nothing new is made.
    std::unique_lock lock(mu);
    changed.wait(lock, [] { return !finishing; });
  }
  if (path.size() >= kPathBytes) return;
  for (int i = 0; i < kSlots; ++i) {
    int expected = kFree;
    if (!slots[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) {
      continue;
    }
    std::memcpy(slots[i].path, path.data(), path.size());
    slots[i].path[path.size()] = '\0';
    slots[i].state.store(kReady, std::memory_order_release);
    slot_ = i;
    return;
  }
}

void TransientFile::Forget() {
  if (slot_ < 0) return;
  slots[slot_].state.store(kFree, std::memory_order_release);
  slot_ = -1;
}

FileWriteScope::FileWriteScope() {
  std::unique_lock lock(mu);
  changed.wait(lock, [] { return !finishing; });
  ++active;
}

FileWriteScope::~FileWriteScope() {
  std::lock_guard lock(mu);
  --active;
  changed.notify_all();
}

void FinishFileWrites(std::chrono::milliseconds limit) {
  std::unique_lock lock(mu);
  finishing = true;
  changed.wait_for(lock, limit, [] { return active == 0; });
  RemoveRegistered();
}

}  // namespace quorix::fs
