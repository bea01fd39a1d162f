// The styling of a run for one test's AI views: NO_COLOR (unset when null) and the colour
// switch as given, with standard output a terminal exactly when the switch is on.
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_TESTING_COLOR_STYLING_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_TESTING_COLOR_STYLING_H_

#include <utility>

#include "base/environment.h"
#include "cli/core/styling.h"

namespace quorix::cli::ai::testing {

/// The switch `on`, NO_COLOR set to `no_color` (unset when null).
inline term::Styling ColorStyling(bool on, const char* no_color = nullptr) {
  Environment::Vars vars;
  if (no_color != nullptr) vars.emplace("NO_COLOR", no_color);
  return term::Styling::Of(Environment::Of(std::move(vars)), on, on, false);
}

}  // namespace quorix::cli::ai::testing

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_TESTING_COLOR_STYLING_H_
