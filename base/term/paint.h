// The painter: the one writer of styled text. It takes the styling's answer for the text
// (cli/core/styling.h decides it) and a style (sgr.h), and writes
// the text inside the style's sequences when the answer is yes, as it is otherwise:
//
//   out << term::Paint(styling.On(term::Text::kLines, term::Stream::kStderr), text,
//                      {term::kYellow});
//   term::AppendPainted(page, escapes, heading, theme.heading);
//
// A plain style (no start parameters) paints nothing either. Text drawn piece by piece
// inside one style (the nested spans of Markdown) takes the style's start and end
// sequences on their own.
#ifndef QUORIX_BASE_TERM_PAINT_H_
#define QUORIX_BASE_TERM_PAINT_H_

#include <string>
#include <string_view>

#include "base/term/sgr.h"

namespace quorix::term {

/// `text` in `style` when `on`, else as it is.
std::string Paint(bool on, std::string_view text, const Style& style);

/// Appends Paint(on, text, style) to `out`.
void AppendPainted(std::string& out, bool on, std::string_view text, const Style& style);

/// Appends the sequence that starts `style`, or the one that ends it, when `on` and the
/// style is not plain.
void AppendStyleStart(std::string& out, bool on, const Style& style);
void AppendStyleEnd(std::string& out, bool on, const Style& style);

}  // namespace quorix::term

#endif  // QUORIX_BASE_TERM_PAINT_H_
