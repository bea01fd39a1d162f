// Text pieces of the operation progress display: widths, cutting, bars, times, colours.
//
// Every length here counts terminal columns (base/display_width.h), never bytes. Styling
// wraps a range in ESC "[" attributes "m" … ESC "[0m"; nothing is styled unless the caller
// says so. The words of a line (an operation's description and ID, a step's description, a
// retry's notice) reach it only as term::DisplayText (base/term/display_text.h): through
// the one terminal rule, their escaped forms counted and never split by a cut.
#ifndef QUORIX_CLI_OPERATIONWAIT_RENDER_H_
#define QUORIX_CLI_OPERATIONWAIT_RENDER_H_

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text.h"
#include "cli/operationwait/snapshot.h"
#include "cli/terminal/interactive/term/style.h"

namespace quorix::cli::operationwait {

/// The styles of the display.
struct ColorStyles {
  term::Style progress = {term::kYellow};  ///< the bars
  term::Style spinner = {term::kYellow};   ///< spinner frames
  term::Style tick = {term::kGreen};       ///< tick marks of finished work
};

/// The fixed look of the display.
struct RenderConstants {
  ColorStyles color_styles;
  std::string finished_tickmark = "✓";
  std::string ellipsis = "…";
  std::string pad_line_symbol = " ";
  /// 15 frames of two braille characters.
  std::vector<std::string> spinner_frames;
  /// 11 glyphs: the left cap, nine fill levels from empty to full, the right cap.
  std::vector<std::string> bar_glyphs;
};

/// The constants with their fixed values.
RenderConstants DefaultRenderConstants();

/// `text` cut to `w` columns: whole when it fits; else its first columns and the ellipsis
/// when the ellipsis is narrower than w; else its first w columns ("" for w ≤ 0).
std::string TruncateToWidth(const term::DisplayText& text, int w,
                            const term::DisplayText& ellipsis = "…");

/// `text` on lines of at most `w` columns each, at most `max_lines` of them (the last one
/// then cut as TruncateToWidth cuts); none for an empty text, w ≤ 1 or max_lines ≤ 0.
std::vector<std::string> WrapToWidth(const term::DisplayText& text, int w, int max_lines,
                                     const term::DisplayText& ellipsis = "…");

/// Carriage returns removed; cut before the first line feed, with the ellipsis appended;
/// what is left through the terminal rule.
term::DisplayText SanitizeDescription(std::string_view text, std::string_view ellipsis = "…");

/// Whole seconds (rounded, halves away from zero; negative spans as 0) as hours, minutes and
/// seconds, leading zero units left out: "0s", "45s", "2m0s", "1h0m5s".
std::string FormatDuration(std::chrono::nanoseconds d);

/// "elapsed <now − start>" and, with an estimate, ", eta <estimate − now>"; "" without a
/// start time.
std::string FormatTimeSuffix(std::optional<Timestamp> start, std::optional<Timestamp> estimate,
                             Timestamp now);
/// FormatTimeSuffix without the estimate.
std::string FormatElapsedOnly(std::optional<Timestamp> start, Timestamp now);

/// A bar of `w` characters for the fraction `f` (clamped to 0…1) with the 11 glyphs.
std::string RenderPlainBar(int w, double f, const std::vector<std::string>& glyphs);

/// The width of a bar in a line of `width` columns: 5 below 20, 7 below 40, else 12.
int BarWidth(int width);

/// label, separator (none without a label; ":" before a bar; else ": "), bar, the text cut
/// to the room left, and " " + suffix; the whole cut to `width` ("" for width ≤ 0).
std::string BuildLineWithBar(int width, const term::DisplayText& label,
                             const term::DisplayText& bar, const term::DisplayText& text,
                             const term::DisplayText& suffix,
                             const term::DisplayText& ellipsis = "…");

/// The steps to show in `max` lines: running steps (earliest start first) win the room; the
/// rest goes to the most recently finished steps, shown oldest first above the running ones.
/// Equal times are ordered by description.
std::vector<StepSnapshot> SelectSteps(const std::vector<StepSnapshot>& steps, int max);

/// The tick mark padded with spaces to the frame's length (the tick alone for a frame of
/// at most one character).
std::string FinishedMark(std::string_view frame, std::string_view tick = "✓");

/// The columns from `start` up to `start` + `count` styled (a negative start counts as 0;
/// unchanged without a style, for count ≤ 0, or a start past the end).
std::string ColorizeRange(std::string_view line, int start, int count, const term::Style& style);

/// `line` padded with `symbol` to `width`; a plain line longer than `width` is cut, a line
/// with escape sequences is measured by its visible columns and never cut.
std::string PadLine(std::string_view line, int width, std::string_view symbol);

/// Columns a terminal shows (escape sequences skipped).
size_t VisibleLen(std::string_view line);

/// Columns of text without escape sequences.
int Len(std::string_view text);

}  // namespace quorix::cli::operationwait

#endif  // QUORIX_CLI_OPERATIONWAIT_RENDER_H_
