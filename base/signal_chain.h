// Handlers that pieces of the program install on the termination signals over the one in
// place, each doing its part (removing its files, ending its children) and passing the
// signal on to the one it replaced, down to the default action, which ends the process.
//
//   struct sigaction previous[NSIG];
//   void OnSignal(int sig, siginfo_t* info, void* context) {
//     ...;  // this piece's part
//     PassEndingSignalOn(sig, info, context, previous[sig]);
//   }
//   ChainEndingHandler(&OnSignal, previous);
//
// The job-control stops go the same way, down to the default action, which stops the
// process there and then; the handler goes on once the process is continued:
//
//   void OnStop(int sig, siginfo_t* info, void* context) {
//     ...;  // before the stop
//     PassStopSignalOn(sig, info, context, previous[sig]);
//     ...;  // continued (SIGCONT)
//   }
//   ChainStopHandler(&OnStop, previous);
#ifndef QUORIX_BASE_SIGNAL_CHAIN_H_
#define QUORIX_BASE_SIGNAL_CHAIN_H_

#include <signal.h>

namespace quorix {

/// The signals that end the program unless it handles them and that it may act on later:
/// those sent to it (a terminal's keys, kill, a service manager, a limit of CPU time, a
/// closed pipe's reader), with SIGQUIT's and SIGXCPU's core dump. Not among them: the
/// faults, which tell of a step of the program itself that went wrong and cannot be gone on
/// from (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS, SIGABRT), and SIGXFSZ, which the
/// program turns into a failed write. The real-time signals (SIGRTMIN to SIGRTMAX, whose
/// numbers the C library tells at run time) end it too: see IsEndingSignal.
inline constexpr int kEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT,   SIGTERM, SIGUSR1, SIGUSR2, SIGPIPE,
    SIGALRM,   SIGXCPU, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

/// Whether `sig` is one of kEndingSignals or a real-time signal.
bool IsEndingSignal(int sig);

/// The signals that stop the program unless it handles them: the terminal's suspend key,
/// and a read or write of the terminal from a background group. SIGSTOP, which no handler
/// sees, is not among them.
inline constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

using SignalAction = void (*)(int, siginfo_t*, void*);

/// The mask a handler of an ending or fault signal runs with, whoever installs it: the stop
/// signals. Nothing such a handler does stops the process halfway through its end, where
/// the ending signal, blocked in the handler, could never end it: neither a write to the
/// terminal nor a change of its modes from a background group (the kernel's SIGTTOU), nor
/// the suspend key. A stop that comes meanwhile waits, and the process ends before it. And
/// SIGRTMAX, the mark by which the kernel tells another thread that such a handler runs
/// (PassStopSignalOn stops nothing then); it waits for the handler's end, as they do.
/// Async-signal-safe.
sigset_t EndingHandlerMask();

/// Installs `handler` on `sig` unless it is ignored (an ignored signal does nothing to
/// chain to), keeping the action it replaces at `previous[sig]`. A handler of any signal
/// but a stop runs with EndingHandlerMask.
void ChainHandler(int sig, SignalAction handler, struct sigaction (&previous)[NSIG]);

/// ChainHandler on each ending signal (IsEndingSignal): kEndingSignals, then SIGRTMIN to
/// SIGRTMAX. Safe while other threads run: each handler replaced is kept before the new one
/// is in place, and a signal at its default action, as the kernel tells (/proc/self/status),
/// takes the new one in one call.
void ChainEndingHandler(SignalAction handler, struct sigaction (&previous)[NSIG]);

/// Names what puts the program's own ending handler in place, the one at the bottom of
/// every chain (quorix's: the waited children's end and the transient files' removal,
/// fs::WatchEndingSignals); `install` must do its work once however often it is called.
/// It is put in place at the first need, not at start: a run that starts no child, makes no
/// transient file, holds no signal and changes no signal's action has nothing for it to do
/// (it would pass every signal on to the default action), and putting it on some fifty
/// signals costs some 8,000 instructions.
void SetEndingHandlerInstall(void (*install)());

/// Puts the program's ending handler in place (SetEndingHandlerInstall), when one is named.
/// Called before a child is registered and by every part of the program that puts an action
/// of its own on a signal, before it does: the program's handler then lies under that
/// action, and is back once the action is given back.
void EnsureEndingHandler();
/// ChainHandler on each stop signal (kStopSignals), all three blocked meanwhile, as
/// ChainEndingHandler puts its own: one call a signal and two for the mask, where a call
/// of ChainHandler for each would take three.
void ChainStopHandler(SignalAction handler, struct sigaction (&previous)[NSIG]);

/// Marks the process as ending by a signal, first thing in every handler on the way to that
/// end (the program's ending handler, and what another piece puts over it and passes the
/// signal on from). From then on nothing stops the process: the stop signals are ignored,
/// which drops one already sent, lets a write to the terminal or a change of its modes
/// through from a background group on every thread (the kernel sends SIGTTOU to no one
/// that ignores it), and leaves PassStopSignalOn nothing to stop by; and the process sends
/// itself SIGCONT, which continues it where another thread's stop came just before. A
/// killed job so ends by the signal, running, stopped or in the background, however its
/// threads were at it. Async-signal-safe; errno kept.
void BeginEnding();

/// Whether BeginEnding was called.
bool EndingBegun();

/// Passes `sig` on to `previous`: to its handler, or, where that is the default action,
/// runs `before_default` (when given) and ends the process by the signal (the default
/// restored and the signal raised again, delivered once the handler returns).
/// Async-signal-safe.
void PassEndingSignalOn(int sig, siginfo_t* info, void* context, const struct sigaction& previous,
                        void (*before_default)() = nullptr);

/// Passes the stop signal `sig` on to `previous`: to its handler, or, where that is the
/// default action, stops the process by it and returns once the process is continued, with
/// the handler in place again (the default restored, the signal unblocked and raised, then
/// both undone). Where the system drops the stop (a process group no job-control shell
/// watches over, an orphaned one) it returns at once. Not once the process is ending, nor
/// while an ending signal waits to be handled (one sent while the process was stopped, or
/// a moment before the stop): the stop then does nothing, and the ending signal is handled
/// first. Async-signal-safe; errno kept.
void PassStopSignalOn(int sig, siginfo_t* info, void* context, const struct sigaction& previous);

}  // namespace quorix

#endif  // QUORIX_BASE_SIGNAL_CHAIN_H_
