// The terminal's modes put back on a way out: by a signal's handler as the process ends,
// and by the normal end of what changed them (a prompt's raw mode, an editor's run).
//
//   termios saved;
//   tcgetattr(fd, &saved);
//   ...                                   // the modes change
//   RestoreTerminalModes(fd, saved);      // also from a handler
//
// One rule holds on every such path: the modes are put back only by a process of the
// terminal's foreground group. A job a shell stopped or started in the background does
// not own them (the shell does, and gives the job its own modes back with `fg`); the
// kernel would answer the change with SIGTTOU, which stops the process, and a handler
// stopped so could not end it (the ending signal is blocked in it). So from the
// background nothing is changed, and the change is made with SIGTTOU blocked, so that a
// group moved to the background a moment before is not stopped either.
#ifndef QUORIX_BASE_TERMINAL_MODES_H_
#define QUORIX_BASE_TERMINAL_MODES_H_

#include <termios.h>

namespace quorix {

/// Whether this process may set the modes of the terminal `fd`: it is no controlling
/// terminal of this process (no job control stands in the way), or this process's group
/// is its foreground group. Async-signal-safe.
bool MaySetTerminalModes(int fd);

/// Sets `modes` on the terminal `fd` (TCSANOW) where MaySetTerminalModes, with SIGTTOU
/// blocked for the call; whether they were set. Async-signal-safe; errno kept.
bool RestoreTerminalModes(int fd, const termios& modes);

}  // namespace quorix

#endif  // QUORIX_BASE_TERMINAL_MODES_H_
