#include "base/fs/transient_files.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <mutex>

#include "base/signal_chain.h"
#include "base/waited_children.h"

namespace quorix::fs {
namespace {

// Fixed slots, so that a signal handler can walk them: a slot's path is complete once its
// state is kReady. The states lie together, apart from the paths: a walk over them reads
// one page, not a page of every slot (33 pages touched by every run of the program), and
// both arrays are zeroed at compile time, with no initialiser run at start-up.
enum RegistrySlotState : int { kSlotFree = 0, kSlotFilling = 1, kSlotReady = 2 };
constexpr int kRegistrySlots = 32;
constexpr size_t kPathBytes = 4096;

constinit std::atomic<int> slot_states[kRegistrySlots]{};
constinit char slot_paths[kRegistrySlots][kPathBytes]{};

void RemoveRegisteredFiles() {
  for (int i = 0; i < kRegistrySlots; ++i) {
    if (slot_states[i].load(std::memory_order_acquire) == kSlotReady) ::unlink(slot_paths[i]);
  }
}

struct sigaction previous_actions[NSIG];

// The holds under way (EndingSignalHold), and the signals that arrived during them, bit
// `sig - 1` for each.
constinit std::atomic<int> holds{0};
constinit std::atomic<uint64_t> held_signals{0};

constexpr uint64_t Bit(int sig) { return uint64_t{1} << (sig - 1); }

// Async-signal-safe: atomics, unlink, sigaction, raise and the children's end (itself so).
void OnEndingSignal(int sig, siginfo_t* info, void* context) {
  // The children the run waits for end first, held or not (base/waited_children.h): one
  // handler on each of some fifty signals does both, where two would be installed at every
  // start.
  const int saved_errno = errno;
  EndWaitedChildrenNow(sig, info);
  errno = saved_errno;
  if (holds.load() > 0) {
    held_signals.fetch_or(Bit(sig));
    // The hold may have gone meanwhile, before it could see the signal: whichever of the two
    // takes it back acts on it.
    if (holds.load() > 0 || (held_signals.fetch_and(~Bit(sig)) & Bit(sig)) == 0) return;
  }
  // The default action ends the process: nothing it made stays behind.
  PassEndingSignalOn(sig, info, context, previous_actions[sig], &RemoveRegisteredFiles);
}

void InstallEndingHandlers() { ChainEndingHandler(&OnEndingSignal, previous_actions); }

std::once_flag ending_handlers_installed;

std::mutex registry_mu;
std::condition_variable registry_changed;
int stretches_active = 0;
// Set when the program's end begins: no stretch starts, those under way go on.
bool end_begun = false;
// Set once the end has removed what was left: nothing is made any more.
std::atomic<bool> end_done{false};
// The stretches the thread is in: one in a stretch goes on while the end waits for it.
thread_local int stretch_depth = 0;

// Outside a stretch nothing is made once the end begins, inside one nothing once the end
// has removed what was left. Called with registry_mu held.
bool MayMake() { return stretch_depth > 0 ? !end_done : !end_begun; }

}  // namespace

void WatchEndingSignals() { std::call_once(ending_handlers_installed, InstallEndingHandlers); }

void RemoveTransientFilesNow() { RemoveRegisteredFiles(); }

EndingSignalHold::EndingSignalHold() {
  WatchEndingSignals();
  holds.fetch_add(1);
}

EndingSignalHold::~EndingSignalHold() {
  if (holds.fetch_sub(1) != 1) return;
  // Delivered to this thread, whose handler now acts on each: the first that ends the
  // process ends it.
  const uint64_t held = held_signals.exchange(0);
  for (int sig = 1; sig < NSIG && sig <= 64; ++sig) {
    if ((held & Bit(sig)) != 0) ::raise(sig);
  }
}

TransientFile::TransientFile(std::string_view path) {
  WatchEndingSignals();
  {
    std::unique_lock lock(registry_mu);
    registry_changed.wait(lock, MayMake);
  }
  if (path.size() >= kPathBytes) return;
  for (int i = 0; i < kRegistrySlots; ++i) {
    int expected = kSlotFree;
    if (!slot_states[i].compare_exchange_strong(expected, kSlotFilling,
                                                std::memory_order_acquire)) {
      continue;
    }
    std::memcpy(slot_paths[i], path.data(), path.size());
    slot_paths[i][path.size()] = '\0';
    slot_states[i].store(kSlotReady, std::memory_order_release);
    slot_ = i;
    return;
  }
}

void TransientFile::Forget() {
  if (slot_ < 0) return;
  slot_states[slot_].store(kSlotFree, std::memory_order_release);
  slot_ = -1;
}

FileWriteScope::FileWriteScope() {
  std::unique_lock lock(registry_mu);
  registry_changed.wait(lock, MayMake);
  ++stretches_active;
  ++stretch_depth;
}

FileWriteScope::~FileWriteScope() {
  std::lock_guard lock(registry_mu);
  --stretches_active;
  --stretch_depth;
  registry_changed.notify_all();
}

bool FileWritesFinished() { return end_done.load(); }

void FinishFileWrites(std::chrono::milliseconds limit) {
  std::unique_lock lock(registry_mu);
  end_begun = true;
  registry_changed.wait_for(lock, limit, [] { return stretches_active == 0; });
  end_done = true;
  RemoveRegisteredFiles();
}

}  // namespace quorix::fs
