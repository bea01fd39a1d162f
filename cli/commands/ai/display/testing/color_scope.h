// Colours on or off for one test: the run's colour for its output is decided as the entry
// does, from NO_COLOR (unset when null) and the switch, while the object lives, then put
// back.
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_TESTING_COLOR_SCOPE_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_TESTING_COLOR_SCOPE_H_

#include <utility>

#include "base/environment.h"
#include "cli/commands/ai/display/color.h"
#include "cli/terminal/interactive/term/run_colors.h"

namespace quorix::cli::ai::testing {

class ColorScope {
 public:
  /// The switch `on`, NO_COLOR set to `no_color` (unset when null).
  explicit ColorScope(bool on, const char* no_color = nullptr) : was_(term::RunColors()) {
    Environment::Vars vars;
    if (no_color != nullptr) vars.emplace("NO_COLOR", no_color);
    term::SetRunColors(term::DecideColors(Environment::Of(std::move(vars)), on, false));
    SetColorSwitch(on);
  }
  ColorScope(const ColorScope&) = delete;
  ColorScope& operator=(const ColorScope&) = delete;
  ~ColorScope() { term::SetRunColors(was_); }

 private:
  term::Colors was_;
};

}  // namespace quorix::cli::ai::testing

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_TESTING_COLOR_SCOPE_H_
