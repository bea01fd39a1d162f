// The temporary files of a package must not outlive `ai job run`, whatever ends it. They are
// registered as transient files (base/fs/transient_files.h) from the moment they exist, so
// SIGHUP, SIGINT and SIGTERM at their default action remove them before the process ends
// by the signal. Ctrl+C while packaging is held, not acted on, until the package is whole
// (its files then registered); while an InterruptCleanup lives and is not yet armed, SIGINT
// waits.
//
//   InterruptCleanup on_interrupt;             // before packaging
//   Status s = PackageScript(root, entry, &pkg);
//   on_interrupt.Arm();                        // a held interrupt takes effect here
//   ...
//   pkg.Cleanup();                             // before `on_interrupt` goes
//
// A SigintSubscription made meanwhile takes SIGINT over until it goes.
#ifndef QUORIX_CLI_COMMANDS_AI_JOBRUN_JOB_RUN_INTERRUPT_CLEANUP_H_
#define QUORIX_CLI_COMMANDS_AI_JOBRUN_JOB_RUN_INTERRUPT_CLEANUP_H_

#include <csignal>

namespace quorix::cli::ai {

class InterruptCleanup {
 public:
  /// Holds SIGINT from now on, unless it is ignored.
  InterruptCleanup();
  /// Arms, when that has not happened yet.
  ~InterruptCleanup();
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;

  /// Gives SIGINT back its disposition from before, which removes the registered files
  /// before the process ends; an interrupt held so far takes effect at once.
  void Arm();

 private:
  struct sigaction previous_ {};
  bool holding_ = false;
};

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_JOBRUN_JOB_RUN_INTERRUPT_CLEANUP_H_
