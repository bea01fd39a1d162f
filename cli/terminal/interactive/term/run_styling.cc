#include "cli/terminal/interactive/term/run_styling.h"

#include <atomic>

namespace quorix::cli::term {
namespace {

// The record as bits, so that a reader on another thread than the entry's reads it whole.
constexpr int kSwitch = 1, kNoColor = 2, kNoColorSet = 4, kDumb = 8, kStdoutTerminal = 16,
              kStderrTerminal = 32;

std::atomic<int> run_styling{0};

}  // namespace

Styling RunStyling() {
  const int bits = run_styling.load(std::memory_order_acquire);
  return {.color_switch = (bits & kSwitch) != 0,
          .no_color = (bits & kNoColor) != 0,
          .no_color_set = (bits & kNoColorSet) != 0,
          .dumb_terminal = (bits & kDumb) != 0,
          .stdout_terminal = (bits & kStdoutTerminal) != 0,
          .stderr_terminal = (bits & kStderrTerminal) != 0};
}

void SetRunStyling(const Styling& styling) {
  run_styling.store((styling.color_switch ? kSwitch : 0) | (styling.no_color ? kNoColor : 0) |
                        (styling.no_color_set ? kNoColorSet : 0) |
                        (styling.dumb_terminal ? kDumb : 0) |
                        (styling.stdout_terminal ? kStdoutTerminal : 0) |
                        (styling.stderr_terminal ? kStderrTerminal : 0),
                    std::memory_order_release);
}

}  // namespace quorix::cli::term
