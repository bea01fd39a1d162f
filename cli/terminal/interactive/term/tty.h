// Which operating-system file a stream writes to or reads from, and what that file is.
//
// Prompts and views are given the command's streams. The process's standard streams
// (std::cin, std::cout, std::cerr, std::clog) and streams over a libstdc++ stdio_filebuf
// have a file descriptor; string streams and other buffers have none, and are never a
// terminal.
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_TTY_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_TTY_H_

#include <iosfwd>
#include <optional>

namespace quorix::cli::term {

/// The file descriptor under `stream`, or -1 when it has none.
int StreamFd(const std::istream& stream);
int StreamFd(const std::ostream& stream);

/// Whether `fd` is open and refers to a terminal (false for -1).
bool IsTerminalFd(int fd);

/// Whether the stream is an operating-system file that is a terminal.
bool IsTerminalStream(const std::istream& stream);
bool IsTerminalStream(const std::ostream& stream);

/// A terminal's size in character cells.
struct WindowSize {
  int cols = 0;
  int rows = 0;
  bool operator==(const WindowSize&) const = default;
};

/// The size of the terminal behind `fd`; nothing when it is no terminal or reports 0×0.
std::optional<WindowSize> GetWindowSize(int fd);

}  // namespace quorix::cli::term

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_TTY_H_
