#include "base/waited_children.h"

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>

#include "base/process_group.h"
#include "base/signal_chain.h"

namespace quorix {
namespace {

// Fixed slots, so that a signal handler can walk them: a slot's pid is valid once its
// state is kSlotReady.
enum WaitedSlotState : int { kSlotFree = 0, kSlotClaimed = 1, kSlotReady = 2 };
constexpr int kWaitedSlots = 16;
constinit std::atomic<int> slot_states[kWaitedSlots]{};
constinit std::atomic<pid_t> slot_pids[kWaitedSlots]{};
// The process group of its own that the slot's child is in, whose leader is the group's
// warden (base/child_process.h); 0 where the child is in this process's group.
constinit std::atomic<pid_t> slot_groups[kWaitedSlots]{};

struct sigaction previous_actions[NSIG];
std::once_flag installed;
std::once_flag stop_installed;

// Milliseconds on the monotonic clock. Async-signal-safe.
int64_t NowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

void SleepMs(int ms) {
  timespec pause{0, ms * 1'000'000L};
  ::nanosleep(&pause, nullptr);
}

// Whether the child has ended, without reaping it (its waiter does): a zombie, or already
// reaped by its waiter.
bool Ended(pid_t pid) {
  siginfo_t info{};
  if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0)
    return errno == ECHILD;
  return info.si_pid == pid;
}

// A registered child as the handler found it.
struct Found {
  pid_t pid;
  pid_t group;  // the group of its own it is in, or 0
};

// Whether the child, and, where it is in a group of its own, every other member of it but
// the group's warden, has ended: a shim's own child may clean up after the shim is gone.
bool Ended(const Found& child) {
  return Ended(child.pid) &&
         (child.group == 0 || !GroupHasRunningMember(child.group, /*besides=*/child.group));
}

// The registered children, into `children` (kWaitedSlots of room); how many. A child being
// started on another thread is known a moment later, and is waited for.
int FindChildren(Found* children) {
  int count = 0;
  const int64_t claim_deadline = NowMs() + 1000;
  for (int i = 0; i < kWaitedSlots; ++i) {
    int state = slot_states[i].load(std::memory_order_seq_cst);  // after the mark: Forget
    while (state == kSlotClaimed && NowMs() < claim_deadline) {
      SleepMs(1);
      state = slot_states[i].load(std::memory_order_acquire);
    }
    if (state == kSlotReady) {
      children[count++] = {slot_pids[i].load(std::memory_order_relaxed),
                           slot_groups[i].load(std::memory_order_relaxed)};
    }
  }
  return count;
}

// Whether the child is still registered: the ID it had is still its own.
bool StillRegistered(const Found& child) {
  for (int i = 0; i < kWaitedSlots; ++i) {
    if (slot_states[i].load(std::memory_order_acquire) == kSlotReady &&
        slot_pids[i].load(std::memory_order_relaxed) == child.pid)
      return true;
  }
  return false;
}

// Sends `sig` to the child, or to its whole group. Neither the child nor the group's warden
// is reaped yet (their waiter forgets the child first), so neither ID is anyone else's;
// the warden, every signal blocked, stays.
void Send(const Found& child, int sig) { ::kill(child.group != 0 ? -child.group : child.pid, sig); }

// Waits until each of `children` has ended or `limit_ms` passed; whether they all ended.
bool AwaitEnd(const Found* children, int count, int64_t limit_ms) {
  const int64_t deadline = NowMs() + limit_ms;
  while (true) {
    bool all = true;
    for (int i = 0; i < count && all; ++i) all = Ended(children[i]);
    if (all) return true;
    if (NowMs() >= deadline) return false;
    SleepMs(5);
  }
}

// Whether the terminal sent `sig` to its whole foreground group, this process's: an
// interrupt or quit key, or the hang-up a session leader's end sends that group. The
// hang-up of a closed terminal goes to the session leader alone; a signal some process
// sent (kill, sigqueue, tgkill: a code of 0 or less) went where it was sent.
bool FromTheTerminalToTheGroup(int sig, const siginfo_t* info) {
  if (info == nullptr || info->si_code <= 0) return false;
  if (sig == SIGINT || sig == SIGQUIT) return true;
  return sig == SIGHUP && ::getsid(0) != ::getpid();
}

void OnEndingSignal(int sig, siginfo_t* info, void* context) {
  // The handler passed on to may let the process go on (a hold of the signal): the code it
  // interrupted reads errno as its own call left it.
  const int saved_errno = errno;
  EndWaitedChildrenNow(sig, info);
  PassEndingSignalOn(sig, info, context, previous_actions[sig]);
  errno = saved_errno;
}

// Every signal that ends the process, the quit key's among them: a child in a group of its
// own, which the key does not reach, is ended with it.
void InstallHandlers() { ChainEndingHandler(&OnEndingSignal, previous_actions); }

// A stop of the process stops each child in a group of its own, which the terminal's
// suspend key does not reach (a child in this process's group got the key itself), and
// its continuation continues them. They are sent SIGTSTP whatever stopped the process: the
// stop a program may prepare for, which a job-control shell sends. Not once a termination
// signal is ending the process: neither it nor its children stop then (a stopped child
// would miss its moment, and the process, stopped inside the ending handler, would never
// end), whichever thread the stop reaches; a background group's write to a terminal that
// stops such writers (an editor's last words) sends one to the whole group.
void OnStopSignal(int sig, siginfo_t* info, void* context) {
  const int saved_errno = errno;
  if (EndingBegun()) return;
  Found found[kWaitedSlots];
  const int registered = FindChildren(found);
  Found groups[kWaitedSlots];
  int count = 0;
  for (int i = 0; i < registered; ++i) {
    if (found[i].group != 0) groups[count++] = found[i];
  }
  for (int i = 0; i < count; ++i) Send(groups[i], SIGTSTP);
  PassStopSignalOn(sig, info, context, previous_actions[sig]);
  // Where the system dropped the stop, at once: the children go on as this process does.
  for (int i = 0; i < count; ++i) {
    if (StillRegistered(groups[i])) Send(groups[i], SIGCONT);
  }
  errno = saved_errno;
}

void InstallStopHandlers() { ChainStopHandler(&OnStopSignal, previous_actions); }

}  // namespace

void EndChildrenOnEndingSignals() { std::call_once(installed, InstallHandlers); }

void StopChildrenWithTheProcess() { std::call_once(stop_installed, InstallStopHandlers); }

void EndWaitedChildrenNow(int sig, const siginfo_t* info) {
  // A signal the terminal sent its foreground group reached the children in this process's
  // group as well (those that own the terminal), and a second one would make some stop at
  // once; a child in a group of its own never gets it but from here.
  // First of all, before any call: a waiter on another thread whose child ends meanwhile
  // (one the same signal reached) then holds instead of going on as if it ended by itself,
  // and nothing stops the process any more.
  BeginEnding();
  const bool group_got_it = FromTheTerminalToTheGroup(sig, info);
  Found children[kWaitedSlots];
  const int count = FindChildren(children);
  if (count == 0) return;
  for (int i = 0; i < count; ++i) {
    if (children[i].group != 0 || !group_got_it) Send(children[i], sig);
    // A stopped child acts on the signal only once it runs again.
    Send(children[i], SIGCONT);
  }
  if (AwaitEnd(children, count, kChildEndGrace.count())) return;
  for (int i = 0; i < count; ++i) {
    if (!Ended(children[i])) Send(children[i], SIGKILL);
  }
  AwaitEnd(children, count, kChildEndGrace.count());
}

void HoldWhileEnding() {
  if (!EndingBegun()) return;
  // The handler ends the children, then the process; this is the most it may take.
  const int64_t deadline = NowMs() + 2 * kChildEndGrace.count() + 2000;
  while (NowMs() < deadline) SleepMs(10);
}

bool WaitedChild::Claim() {
  // The program's handler ends the child with the process: in place before the child is.
  EnsureEndingHandler();
  HoldWhileEnding();
  for (int i = 0; i < kWaitedSlots; ++i) {
    int expected = kSlotFree;
    if (slot_states[i].compare_exchange_strong(expected, kSlotClaimed, std::memory_order_acquire)) {
      slot_ = i;
      return true;
    }
  }
  return false;
}

void WaitedChild::Started(pid_t pid, pid_t group) {
  if (slot_ < 0) return;
  if (pid <= 0) {
    Forget();
    return;
  }
  slot_pids[slot_].store(pid, std::memory_order_relaxed);
  slot_groups[slot_].store(group, std::memory_order_relaxed);
  slot_states[slot_].store(kSlotReady, std::memory_order_release);
}

void WaitedChild::Forget() {
  if (slot_ < 0) return;
  // Ordered before HoldWhileEnding's look at the ending, as the handler's mark of it is
  // before its look at the slots: one of the two sees the other, so the handler never
  // signals a child its waiter goes on to reap, nor the waiter goes on past an ending.
  slot_states[slot_].store(kSlotFree, std::memory_order_seq_cst);
  slot_ = -1;
  HoldWhileEnding();
}

}  // namespace quorix
