// Word wrapping by the columns a terminal shows (VisibleWidth of display_width.h: escape
// sequences take none), for the Markdown renderer and the tables that fit a line.
//
//   WrapAtSpaces("one two three", 7)  // {"one two", "three"}
#ifndef QUORIX_BASE_TEXT_WRAP_H_
#define QUORIX_BASE_TEXT_WRAP_H_

#include <string>
#include <string_view>
#include <vector>

namespace quorix {

/// `line` broken at spaces into pieces no wider than `width` columns (a longer word stays
/// whole on a piece of its own); the line itself when `width` is not positive or it fits.
std::vector<std::string> WrapAtSpaces(std::string_view line, int width);

/// The pieces of WrapAtSpaces(line, width) appended to `out`, with "\n" between them.
void AppendWrappedAtSpaces(std::string& out, std::string_view line, int width);

/// As AppendWrappedAtSpaces, but an indented line (leading spaces and no-break spaces)
/// stays indented: every piece starts with the line's indentation, and the text after it
/// is wrapped at what is left of `width` (one column at least: a word then stands alone
/// on its line).
///
///   AppendIndentedWrappedAtSpaces(out, "  one two three", 9)  // "  one two\n  three"
void AppendIndentedWrappedAtSpaces(std::string& out, std::string_view line, int width);

}  // namespace quorix

#endif  // QUORIX_BASE_TEXT_WRAP_H_
