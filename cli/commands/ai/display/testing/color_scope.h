// Colours on or off for one test: the process-wide switch and NO_COLOR are set while the
// object lives, then put back.
#ifndef QUORIX_CLI_COMMANDS_AI_DISPLAY_TESTING_COLOR_SCOPE_H_
#define QUORIX_CLI_COMMANDS_AI_DISPLAY_TESTING_COLOR_SCOPE_H_

#include "cli/commands/ai/display/color.h"
#include "cli/terminal/console.h"
#include "vosdk/config/testing/temp_home.h"

namespace quorix::cli::ai::testing {

class ColorScope {
 public:
  /// The switch `on`, NO_COLOR set to `no_color` (unset when null).
  explicit ColorScope(bool on, const char* no_color = nullptr)
      : no_color_("NO_COLOR", no_color), was_on_(!io::NoColor()) {
    SetColorSwitch(on);
  }
  ColorScope(const ColorScope&) = delete;
  ColorScope& operator=(const ColorScope&) = delete;
  ~ColorScope() { SetColorSwitch(was_on_); }

 private:
  vosdk::config::testing::ScopedEnv no_color_;
  bool was_on_;
};

}  // namespace quorix::cli::ai::testing

#endif  // QUORIX_CLI_COMMANDS_AI_DISPLAY_TESTING_COLOR_SCOPE_H_
