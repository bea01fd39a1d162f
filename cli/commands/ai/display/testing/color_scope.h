// Colours on or off for one test: the run's styling is installed as the entry decides it,
// from NO_COLOR (unset when null) and the switch, with standard output a terminal exactly
// when the switch is on, while the object lives; then the one before is put back.
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_TESTING_COLOR_SCOPE_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_TESTING_COLOR_SCOPE_H_

#include <utility>

#include "base/environment.h"
#include "cli/commands/ai/display/color.h"
#include "cli/terminal/interactive/term/run_styling.h"

namespace quorix::cli::ai::testing {

class ColorScope {
 public:
  /// The switch `on`, NO_COLOR set to `no_color` (unset when null).
  explicit ColorScope(bool on, const char* no_color = nullptr) : was_(term::RunStyling()) {
    Environment::Vars vars;
    if (no_color != nullptr) vars.emplace("NO_COLOR", no_color);
    term::SetRunStyling(term::Styling::Of(Environment::Of(std::move(vars)), on, on, false));
  }
  ColorScope(const ColorScope&) = delete;
  ColorScope& operator=(const ColorScope&) = delete;
  ~ColorScope() { term::SetRunStyling(was_); }

 private:
  term::Styling was_;
};

}  // namespace quorix::cli::ai::testing

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_TESTING_COLOR_SCOPE_H_
