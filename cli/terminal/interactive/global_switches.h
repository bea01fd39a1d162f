// The two global switches the interactive layer reads: --color and --no-progress.
//
// The runtime binds the global flags and hands their values over here once they are
// parsed (SetGlobalSwitches); until then the switches hold the flags' defaults: colour on
// when standard error is a terminal and TERM is not "dumb", progress shown.
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_GLOBAL_SWITCHES_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_GLOBAL_SWITCHES_H_

namespace quorix::cli::interactive {

struct GlobalSwitches {
  /// --color: questions in bold, previews and progress in colour.
  bool color = false;
  /// --no-progress: no spinners, and operation waits without the progress display.
  bool no_progress = false;
};

/// The switches as last set (or their defaults).
GlobalSwitches CurrentGlobalSwitches();

/// Sets the switches for the rest of the process.
void SetGlobalSwitches(GlobalSwitches switches);

/// The default of --color: standard error is a terminal and TERM is not exactly "dumb".
bool DefaultColor();

}  // namespace quorix::cli::interactive

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_GLOBAL_SWITCHES_H_
