// The one wait for a lock that another process holds on a file of the program: a reader's
// for a write in place under way (ReadSettledFile, content_lock.h), a writer's for the lock
// of the file's name, for the file's content lock and for its in-place mark (RewriteFile,
// rewrite_file.h), which readers hold while they read and anyone who may read the file may
// take (`flock -s`, a range lock), a cache's for its locks.
//
// A holder stopped midway (kill -STOP, a debugger) or another user who holds the file on
// purpose must not keep a run for good: the lock is tried again with pauses that grow to
// 50 ms, what is waited for is said once after a second of waiting, and past the patience
// the wait gives up. Nothing is held while it waits, signals included, so a Ctrl-C ends it
// at once. One wait may span several locks (those of one rewrite): its patience and its one
// notice count the time it has waited for any of them.
//
// The time it reads, its pauses and the line it says go through one seam (WaitCalls), so
// that a test runs a wait on a clock of its own and records when it said what.
#ifndef QUORIX_BASE_FS_LOCK_WAIT_H_
#define QUORIX_BASE_FS_LOCK_WAIT_H_

#include <chrono>
#include <functional>
#include <string_view>

namespace quorix::fs {

/// How long a lock another process holds is waited for, in all, by one reader or writer.
inline constexpr std::chrono::milliseconds kLockWaitPatience{10000};

/// How long it is waited for before the wait says what it waits for.
inline constexpr std::chrono::milliseconds kLockWaitNoticeAfter{1000};

/// The calls a wait makes; these are the system's: the steady clock, a sleep, a write of the
/// whole line to standard error.
class WaitCalls {
 public:
  virtual ~WaitCalls() = default;
  virtual std::chrono::steady_clock::time_point Now();
  virtual void Pause(std::chrono::steady_clock::duration length);
  virtual void Say(std::string_view line);
};

/// The calls in use: the system's, or those SetWaitCallsForTesting installed.
WaitCalls& WaitCallsInUse();

/// Installs `calls` (not owned; it must outlive its use), or the system's again for null.
void SetWaitCallsForTesting(WaitCalls* calls);

/// How a LockWait waits.
struct WaitPatience {
  /// How long it waits in all before it gives up.
  std::chrono::milliseconds patience = kLockWaitPatience;
  /// After how long of waiting it gives its notice, once.
  std::chrono::milliseconds notice_after = kLockWaitNoticeAfter;
};

/// One bounded wait (see the file comment).
class LockWait {
 public:
  /// One try at a lock.
  enum class Try {
    kTaken,
    kBusy,    // another process holds it: tried again
    kFailed,  // the try failed otherwise (its errno stands)
  };

  explicit LockWait(WaitPatience how = {});
  LockWait(const LockWait&) = delete;
  LockWait& operator=(const LockWait&) = delete;

  /// Tries `attempt` until it gives kTaken or kFailed, which this returns, pausing between
  /// tries. Once this wait has waited `notice_after` in all, `notice` is called, the first
  /// time only; once it has waited its patience, with the lock still busy, it gives kBusy.
  Try Until(const std::function<Try()>& attempt, const std::function<void()>& notice);

  /// The patience, in whole seconds rounded up, for messages ("after 10 s").
  long long PatienceSeconds() const;

 private:
  WaitPatience how_;
  std::chrono::steady_clock::duration waited_{};
  bool told_ = false;
};

/// The try of flock `operation` (LOCK_SH or LOCK_EX) on `fd`, without waiting, through the
/// file calls (file_calls.h), again while a signal interrupts it.
LockWait::Try TryFlock(int fd, int operation);

/// Says `line` through the calls in use (a notice of the default kind).
void SayWhileWaiting(std::string_view line);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_LOCK_WAIT_H_
