// Interrupts while `ai job run` follows its job: Ctrl+C stops the following, not the
// process, and the job keeps running.
//
//   Interrupts interrupts;
//   {
//     SigintSubscription sigint(interrupts);   // SIGINT now only notifies `interrupts`
//     if (interrupts.Wait(ctx)) ...            // an interrupt came before ctx ended
//   }                                          // SIGINT has its previous effect again
#ifndef QUORIX_CLI_COMMANDS_AI_JOBRUN_FOLLOW_INTERRUPT_H_
#define QUORIX_CLI_COMMANDS_AI_JOBRUN_FOLLOW_INTERRUPT_H_

#include <csignal>

#include "vosdk/conn/call_context.h"

namespace quorix::cli::ai {

/// A channel of interrupts that holds one: further ones are dropped until it is read.
class Interrupts {
 public:
  Interrupts();
  ~Interrupts();
  Interrupts(const Interrupts&) = delete;
  Interrupts& operator=(const Interrupts&) = delete;

  /// Puts an interrupt into the channel; safe in a signal handler.
  void Notify();
  /// Waits for an interrupt (and takes it) or for the end of `ctx`: true for an interrupt.
  bool Wait(const vosdk::conn::CallContext& ctx);

 private:
  friend class SigintSubscription;
  int pipe_[2] = {-1, -1};
};

/// While it lives, SIGINT notifies `interrupts` instead of having its usual effect. One
/// subscription is live at a time; the previous disposition comes back on destruction.
class SigintSubscription {
 public:
  explicit SigintSubscription(Interrupts& interrupts);
  ~SigintSubscription();
  SigintSubscription(const SigintSubscription&) = delete;
  SigintSubscription& operator=(const SigintSubscription&) = delete;

 private:
  int previous_fd_ = -1;
  struct sigaction previous_ {};
};

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_JOBRUN_FOLLOW_INTERRUPT_H_
