// How long the terminal harnesses wait for a program to draw something or to end.
#ifndef QUORIX_TESTS_PTY_TERMINAL_WAIT_H_
#define QUORIX_TESTS_PTY_TERMINAL_WAIT_H_

#include <chrono>

namespace quorix::testing {

/// The default deadline of every wait for a terminal's text or a program's end. It is
/// reached only when something is really wrong: a wait returns as soon as its condition
/// holds, and on a loaded machine (CI has two cores) starting a program, a TLS handshake
/// or an ssh login can take many seconds.
inline constexpr std::chrono::milliseconds kTerminalWait{60000};

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_PTY_TERMINAL_WAIT_H_
