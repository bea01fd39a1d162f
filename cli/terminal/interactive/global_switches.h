// The global switch the interactive layer reads: --no-progress.
//
// The runtime binds the global flags and hands the value over here once it is parsed
// (SetGlobalSwitches); until then progress is shown. Colour is the run's styling
// (term/styling.h).
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_GLOBAL_SWITCHES_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_GLOBAL_SWITCHES_H_

namespace quorix::cli::interactive {

struct GlobalSwitches {
  /// --no-progress: no spinners, and operation waits without the progress display.
  bool no_progress = false;
};

/// The switches as last set (or their defaults).
GlobalSwitches CurrentGlobalSwitches();

/// Sets the switches for the rest of the process.
void SetGlobalSwitches(GlobalSwitches switches);

}  // namespace quorix::cli::interactive

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_GLOBAL_SWITCHES_H_
