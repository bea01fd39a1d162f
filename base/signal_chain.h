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
#ifndef QUORIX_BASE_SIGNAL_CHAIN_H_
#define QUORIX_BASE_SIGNAL_CHAIN_H_

#include <signal.h>

namespace quorix {

/// The signals that end the program unless it handles them.
inline constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGTERM};

using SignalAction = void (*)(int, siginfo_t*, void*);

/// Installs `handler` on each of kEndingSignals that is not ignored (an ignored signal ends
/// nothing), keeping the action it replaces at `previous[sig]`.
void ChainEndingHandler(SignalAction handler, struct sigaction (&previous)[NSIG]);

/// Passes `sig` on to `previous`: to its handler, or, where that is the default action,
/// runs `before_default` (when given) and ends the process by the signal (the default
/// restored and the signal raised again, delivered once the handler returns).
/// Async-signal-safe.
void PassEndingSignalOn(int sig, siginfo_t* info, void* context, const struct sigaction& previous,
                        void (*before_default)() = nullptr);

}  // namespace quorix

#endif  // QUORIX_BASE_SIGNAL_CHAIN_H_
