#include "cli/terminal/interactive/status_line.h"

#include <mutex>
#include <ostream>
#include <string>

#include "base/display_width.h"

namespace quorix::cli::interactive {
namespace {

struct StatusLine {
  // Recursive: a writer of WriteOnCleanLine may itself print a warning line.
  std::recursive_mutex mu;
  std::ostream* out = nullptr;  // where the line is up; null when none is
  size_t width = 0;             // its widest frame since it went up
};

StatusLine& Line() {
  static StatusLine* line = new StatusLine();  // used by threads up to the process's end
  return *line;
}

void EraseLocked(StatusLine& line) {
  if (line.out == nullptr) return;
  *line.out << '\r' << std::string(line.width, ' ') << '\r';
  line.out->flush();
  line.out = nullptr;
  line.width = 0;
}

}  // namespace

void DrawStatusLine(std::ostream& out, const term::DisplayText& text) {
  StatusLine& line = Line();
  std::lock_guard lock(line.mu);
  if (line.out != nullptr && line.out != &out) EraseLocked(line);
  line.out = &out;
  line.width = std::max(line.width, text.Width());
  out << '\r' << text.str();
  out.flush();
}

void EraseStatusLine() {
  StatusLine& line = Line();
  std::lock_guard lock(line.mu);
  EraseLocked(line);
}

void WriteOnCleanLine(const std::function<void()>& write) {
  StatusLine& line = Line();
  std::lock_guard lock(line.mu);
  EraseLocked(line);
  write();
}

}  // namespace quorix::cli::interactive
