// The temporary files of a package must not outlive `ai job run`, also when Ctrl+C ends it
// before the following starts (while it creates the output bucket or submits the job). While
// an InterruptCleanup lives, SIGINT removes the files it was armed with and then ends the
// process as it always does; an interrupt that comes before it is armed (while packaging)
// is held until then.
//
//   InterruptCleanup on_interrupt;             // before packaging
//   Status s = PackageScript(root, entry, &pkg);
//   on_interrupt.Arm(pkg.TemporaryFiles());    // a held interrupt takes effect here
//   ...
//   pkg.Cleanup();                             // before `on_interrupt` goes
//
// A SigintSubscription made meanwhile takes SIGINT over until it goes.
#ifndef QUORIX_CLI_COMMANDS_AI_JOBRUN_JOB_RUN_INTERRUPT_CLEANUP_H_
#define QUORIX_CLI_COMMANDS_AI_JOBRUN_JOB_RUN_INTERRUPT_CLEANUP_H_

#include <csignal>
#include <string>
#include <vector>

namespace quorix::cli::ai {

class InterruptCleanup {
 public:
  InterruptCleanup();
  /// Restores SIGINT's previous disposition; an interrupt still held then takes effect.
  ~InterruptCleanup();
  InterruptCleanup(const InterruptCleanup&) = delete;
  InterruptCleanup& operator=(const InterruptCleanup&) = delete;

  /// From now on an interrupt removes `paths` (at most two are kept) before the process
  /// ends; an interrupt held so far does so at once.
  void Arm(const std::vector<std::string>& paths);

 private:
  struct sigaction previous_ {};
};

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_JOBRUN_JOB_RUN_INTERRUPT_CLEANUP_H_
