#include "cli/terminal/interactive/term/color_choice.h"

namespace quorix::cli::term {

bool ColorOn(const Environment& env, const ColorQuestion& question) {
  const bool no_color =
      question.no_color == NoColorTest::kSet ? env.Has("NO_COLOR") : env.NonEmpty("NO_COLOR");
  if (no_color) return false;
  if (question.color_switch != Switch::kNotFollowed) return question.color_switch == Switch::kOn;
  return ColorSwitchDefault(env, question.terminal);
}

bool ColorSwitchDefault(const Environment& env, bool terminal) {
  return terminal && env.Value("TERM") != "dumb";
}

}  // namespace quorix::cli::term
