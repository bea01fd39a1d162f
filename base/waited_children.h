// The children a run is waiting for, and what a termination signal does to them: none of
// them outlives the process that such a signal ends; and what a job-control stop does: none
// of them runs on while the process is stopped.
//
//   SetEndingHandlerInstall(&fs::WatchEndingSignals);  // the entry, at start: its handler
//   StopChildrenWithTheProcess();    // ends the children (EndWaitedChildrenNow), then
//   ...                              // removes files
//   RunChild(run);                   // registers its child while it waits for it
//
// RunChild registers every child from its start until it is reaped, the program's ending
// handler put in place first (EnsureEndingHandler, base/signal_chain.h). Once
// EndChildrenOnEndingSignals is installed, a signal that ends the process (SIGHUP, SIGINT,
// SIGTERM, SIGQUIT and the others of IsEndingSignal, base/signal_chain.h) first ends them: the
// signal is sent on to each, each is given a moment to end, and what is left is killed
// (SIGKILL); then the signal has the effect it had before. A child in a process group of its
// own (one that does not own the terminal) is sent the signal and the kill as a group, and
// its moment lasts until every member but the group's warden has ended, so that a shim's own child
// neither outlives the run nor is killed while it cleans up. A child in this process's
// group (one that owns the terminal) is not sent what the terminal sent the whole
// foreground group (an interrupt or quit key; the hang-up at a session leader's end),
// which reached it already; the hang-up of a closed terminal, which the kernel sends the
// session leader alone, is sent on to it. A handler that ends the process itself (the
// editor launcher's) calls EndWaitedChildrenNow first.
//
// Once StopChildrenWithTheProcess is installed, a stop of the process by SIGTSTP (the
// terminal's suspend key), SIGTTIN or SIGTTOU first sends SIGTSTP to the group of each
// child in one of its own, which the terminal does not reach; then the process stops as it
// did before, and once it is continued (SIGCONT, `fg`) it continues those groups. A child
// in this process's group got the key itself, and the continuation with the group. With
// no such child, the stop is the process's alone. Where the system drops the stop (a
// process group no job-control shell watches over), the children are continued at once.
// Once a termination signal is ending the process (BeginEnding, base/signal_chain.h, the
// first step of EndWaitedChildrenNow), a stop does nothing: the process ends from a
// stopped or background job as from the foreground.
#ifndef QUORIX_BASE_WAITED_CHILDREN_H_
#define QUORIX_BASE_WAITED_CHILDREN_H_

#include <signal.h>
#include <sys/types.h>

#include <chrono>

namespace quorix {

/// How long a child that was sent the signal may take to end before it is killed.
inline constexpr std::chrono::milliseconds kChildEndGrace{2000};

/// Installs the ending of the waited children on every ending signal (IsEndingSignal), over the
/// disposition each has now (one that is ignored stays ignored); once per process. A
/// handler installed afterwards finds it as the disposition to pass the signal on to. The
/// removal of transient files (base/fs/transient_files.h) must be in place before it, so
/// that it runs after the children are gone. A program with that removal in place, as
/// quorix is, needs none of this: its handler ends the children first.
void EndChildrenOnEndingSignals();

/// Installs the stopping of the children that lead groups of their own with the process,
/// on SIGTSTP, SIGTTIN and SIGTTOU, over the disposition each has now (one that is ignored
/// stays ignored: the process does not stop); once per process.
void StopChildrenWithTheProcess();

/// Ends every registered child as `sig` would (see the file comment) and returns once they
/// are gone. `info` is the signal's, or null for one this process sends on anyway.
/// Async-signal-safe.
void EndWaitedChildrenNow(int sig, const siginfo_t* info);

/// Where a termination signal is ending the process on another thread, waits for that end
/// (up to a bound), so that the run neither starts a child the signal's handler would miss
/// nor goes on as if its child had ended by itself; otherwise returns at once.
void HoldWhileEnding();

/// One child in the registry, from just before it is started to just before it is reaped.
/// The thread that starts it keeps the ending and stop signals blocked from Claim to Started, so
/// that a handler never waits on its own thread for the slot.
class WaitedChild {
 public:
  WaitedChild() = default;
  ~WaitedChild() { Forget(); }
  WaitedChild(const WaitedChild&) = delete;
  WaitedChild& operator=(const WaitedChild&) = delete;

  /// Takes a slot for a child about to start (after HoldWhileEnding); false when every slot
  /// is taken.
  bool Claim();
  /// The child started as `pid`, or (-1) did not start; `group`: the process group of its
  /// own it is in, led by the group's warden (base/child_process.h), or 0 where it is in
  /// this process's group.
  void Started(pid_t pid, pid_t group);
  /// Gives the slot back: the child is about to be reaped, and its pid is no longer its own.
  /// Then HoldWhileEnding.
  void Forget();

 private:
  int slot_ = -1;  // the slot held, or -1
};

}  // namespace quorix

#endif  // QUORIX_BASE_WAITED_CHILDREN_H_
