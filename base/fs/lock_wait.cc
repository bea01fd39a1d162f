#include "base/fs/lock_wait.h"

#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <optional>
#include <thread>

#include "base/fs/file_calls.h"
#include "base/net/write_all.h"

namespace quorix::fs {
namespace {

using Duration = std::chrono::steady_clock::duration;

constexpr Duration kFirstPause = std::chrono::milliseconds(2);
constexpr Duration kLongestPause = std::chrono::milliseconds(50);

WaitCalls system_wait_calls;
std::atomic<WaitCalls*> installed_wait_calls{nullptr};

}  // namespace

std::chrono::steady_clock::time_point WaitCalls::Now() { return std::chrono::steady_clock::now(); }

void WaitCalls::Pause(Duration length) { std::this_thread::sleep_for(length); }

// A notice that cannot be written is no reason to stop waiting, nor to fail the wait.
void WaitCalls::Say(std::string_view line) { (void)net::WriteAll(STDERR_FILENO, line); }

WaitCalls& WaitCallsInUse() {
  WaitCalls* calls = installed_wait_calls.load(std::memory_order_acquire);
  return calls != nullptr ? *calls : system_wait_calls;
}

void SetWaitCallsForTesting(WaitCalls* calls) {
  installed_wait_calls.store(calls, std::memory_order_release);
}

LockWait::LockWait(WaitPatience how) : how_(how) {}

LockWait::Try LockWait::Until(const std::function<Try()>& attempt,
                              const std::function<void()>& notice) {
  WaitCalls& calls = WaitCallsInUse();
  std::optional<std::chrono::steady_clock::time_point> busy_since;
  const Duration before = waited_;
  for (Duration pause = kFirstPause;; pause = std::min(pause * 2, kLongestPause)) {
    const Try got = attempt();
    // A lock taken at the first try reads no clock.
    if (got != Try::kBusy && !busy_since) return got;
    const auto now = calls.Now();
    if (!busy_since) busy_since = now;
    waited_ = before + (now - *busy_since);
    if (got != Try::kBusy) return got;
    if (waited_ >= how_.patience) return Try::kBusy;
    Duration next = std::min<Duration>(pause, how_.patience - waited_);
    if (!told_) {
      if (waited_ >= how_.notice_after) {
        told_ = true;
        notice();
      } else {
        // Woken when the notice is due, not up to a pause after.
        next = std::min<Duration>(next, how_.notice_after - waited_);
      }
    }
    calls.Pause(next);
  }
}

long long LockWait::PatienceSeconds() const { return (how_.patience.count() + 999) / 1000; }

LockWait::Try TryFlock(int fd, int operation) {
  for (;;) {
    if (Calls().Flock(fd, operation | LOCK_NB) == 0) return LockWait::Try::kTaken;
    if (errno == EINTR) continue;
    return errno == EWOULDBLOCK ? LockWait::Try::kBusy : LockWait::Try::kFailed;
  }
}

void SayWhileWaiting(std::string_view line) { WaitCallsInUse().Say(line); }

}  // namespace quorix::fs
