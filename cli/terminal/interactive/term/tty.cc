#include "cli/terminal/interactive/term/tty.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <ext/stdio_filebuf.h>
#include <ext/stdio_sync_filebuf.h>
#include <istream>
#include <ostream>

#include "cli/core/output_buffer.h"

namespace quorix::cli::term {
namespace {

int BufFd(std::streambuf* buf) {
  if (buf == nullptr) return -1;
  if (auto* o = dynamic_cast<OutputBuffer*>(buf)) return o->fd();
  if (auto* f = dynamic_cast<__gnu_cxx::stdio_filebuf<char>*>(buf)) return f->fd();
  if (auto* s = dynamic_cast<__gnu_cxx::stdio_sync_filebuf<char>*>(buf)) {
    return s->file() != nullptr ? fileno(s->file()) : -1;
  }
  return -1;
}

}  // namespace

// The standard streams run over stdio_sync_filebuf (or stdio_filebuf once synchronisation
// with stdio is off), std::cout over the program's OutputBuffer; a stream whose buffer was
// replaced reports its new buffer's file.
int StreamFd(const std::istream& stream) { return BufFd(stream.rdbuf()); }
int StreamFd(const std::ostream& stream) { return BufFd(stream.rdbuf()); }

bool IsTerminalFd(int fd) { return fd >= 0 && isatty(fd) == 1; }

bool IsTerminalStream(const std::istream& stream) { return IsTerminalFd(StreamFd(stream)); }
bool IsTerminalStream(const std::ostream& stream) { return IsTerminalFd(StreamFd(stream)); }

std::optional<WindowSize> GetWindowSize(int fd) {
  if (fd < 0) return std::nullopt;
  winsize ws{};
  if (ioctl(fd, TIOCGWINSZ, &ws) != 0) return std::nullopt;
  if (ws.ws_col == 0 && ws.ws_row == 0) return std::nullopt;
  return WindowSize{ws.ws_col, ws.ws_row};
}

}  // namespace quorix::cli::term
