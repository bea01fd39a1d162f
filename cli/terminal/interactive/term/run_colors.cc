#include "cli/terminal/interactive/term/run_colors.h"

#include <atomic>

#include "cli/terminal/interactive/term/color_choice.h"

namespace quorix::cli::term {
namespace {

// The record as bits, so that the threads that write (a spinner, the version check) read
// it whole.
constexpr int kSwitch = 1, kNoColor = 2, kLines = 4, kOutput = 8, kViews = 16;

std::atomic<int> run_colors{0};

}  // namespace

Colors DecideColors(const Environment& env, bool color_switch, bool stdout_terminal) {
  return {
      .color_switch = color_switch,
      .no_color = env.NonEmpty("NO_COLOR"),
      .lines = ColorOn(env, {.color_switch = Follow(color_switch)}),
      .output = ColorOn(env, {.terminal = stdout_terminal}),
      .views = ColorOn(env, {.terminal = stdout_terminal, .no_color = NoColorTest::kSet}),
  };
}

Colors RunColors() {
  const int bits = run_colors.load(std::memory_order_acquire);
  return {.color_switch = (bits & kSwitch) != 0,
          .no_color = (bits & kNoColor) != 0,
          .lines = (bits & kLines) != 0,
          .output = (bits & kOutput) != 0,
          .views = (bits & kViews) != 0};
}

void SetRunColors(const Colors& colors) {
  run_colors.store((colors.color_switch ? kSwitch : 0) | (colors.no_color ? kNoColor : 0) |
                       (colors.lines ? kLines : 0) | (colors.output ? kOutput : 0) |
                       (colors.views ? kViews : 0),
                   std::memory_order_release);
}

}  // namespace quorix::cli::term
