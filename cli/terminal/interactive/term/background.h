// The terminal's background colour, asked of the terminal itself.
//
// A terminal that supports the colour report answers the query ESC "]11;?" ESC "\" with
// ESC "]11;rgb:RRRR/GGGG/BBBB" and BEL or ESC "\" (one to four hex digits per channel).
// Terminals that do not support it stay silent, so the answer is awaited for a short time
// only. The input is in raw mode while waiting, so the answer is neither echoed nor left
// for the program's next read.
//
//   if (auto bg = term::QueryBackground(STDIN_FILENO, STDOUT_FILENO, kWait); bg && IsDark(*bg))
#ifndef QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_BACKGROUND_H_
#define QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_BACKGROUND_H_

#include <chrono>
#include <optional>
#include <string_view>

namespace quorix::cli::term {

/// A colour, each channel from 0 to 1.
struct Rgb {
  double r = 0;
  double g = 0;
  double b = 0;
};

/// The query that asks a terminal for its background colour.
inline constexpr std::string_view kBackgroundQuery = "\x1b]11;?\x1b\\";

/// The colour in a report "\x1b]11;rgb:…" ended by BEL or ESC "\"; nothing when `reply`
/// holds no complete, well-formed report (bytes before the report are skipped).
std::optional<Rgb> ParseBackgroundReport(std::string_view reply);

/// The colour's relative luminance (sRGB channels linearised, weighted 0.2126, 0.7152,
/// 0.0722), from 0 (black) to 1 (white).
double RelativeLuminance(const Rgb& color);

/// Whether text should be drawn for a dark background: its lightness lies below the middle
/// of the perceptual scale (CIE L* 50, a relative luminance of 0.184).
bool IsDark(const Rgb& background);

/// Writes the query to `out_fd` and reads the answer from `in_fd` for at most `wait`.
/// Nothing when either is not a terminal, the input cannot be put into raw mode, or no
/// report arrives in time.
std::optional<Rgb> QueryBackground(int in_fd, int out_fd, std::chrono::milliseconds wait);

}  // namespace quorix::cli::term

#endif  // QUORIX_CLI_TERMINAL_INTERACTIVE_TERM_BACKGROUND_H_
