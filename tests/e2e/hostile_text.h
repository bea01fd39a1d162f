// Outside texts that would take a terminal over if drawn as they came, and the checks that
// a display drew them through the terminal rule: what the terminal got holds none of their
// controls, and no cut of a line left an escaped form short.
//
//   RunResult r = RunOnTerminal(cli_, {"compute", "disk", "operation", "wait", kHostileId});
//   EXPECT_EQ(HostileControlsIn(r.out), "") << r.out;
//   EXPECT_EQ(CutEscapesIn(r.out), "") << r.out;
#ifndef QUORIX_TESTS_E2E_HOSTILE_TEXT_H_
#define QUORIX_TESTS_E2E_HOSTILE_TEXT_H_

#include <string>
#include <string_view>

namespace quorix::e2e {

/// A description that sets the window title, clears the screen, turns on blink, reverses
/// what follows (U+202E) and starts a C1 control sequence.
inline constexpr char kHostileDescription[] =
    "desc \x1b]0;pwned\a \x1b[2J \x1b[5m \u202e \xc2\x9b"
    "31m end";
/// An operation ID that sets the title and clears the screen.
inline constexpr char kHostileId[] = "op-\x1b]0;pwned\a-\x1b[2J";
/// A bucket name that sets the title.
inline constexpr char kHostileBucket[] = "evil\x1b]0;pwned\aname";

/// The controls of the texts above that `out` holds as they are (the title sequence, the
/// clear, the blink, the override, the C1 control, the bell after "pwned"), each named once;
/// empty when none.
std::string HostileControlsIn(std::string_view out);

/// The escaped forms in `out` cut short: a "\x" without its two hex digits, a "\u" without
/// its four, or a lone backslash before an ellipsis, with what follows them; empty when none.
std::string CutEscapesIn(std::string_view out);

}  // namespace quorix::e2e

#endif  // QUORIX_TESTS_E2E_HOSTILE_TEXT_H_
