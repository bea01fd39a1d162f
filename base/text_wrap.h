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

}  // namespace quorix

#endif  // QUORIX_BASE_TEXT_WRAP_H_
