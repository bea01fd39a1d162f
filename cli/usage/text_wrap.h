// Word wrapping shared by the Markdown renderers of help pages and of the assistant's
// answers; widths are terminal columns (term::VisibleLength).
#ifndef QUORIX_CLI_USAGE_TEXT_WRAP_H_
#define QUORIX_CLI_USAGE_TEXT_WRAP_H_

#include <string>
#include <string_view>
#include <vector>

namespace quorix::cli::usage {

/// `line` broken at spaces into pieces no wider than `width` columns (a longer word stays
/// whole on a piece of its own); the line itself when `width` is not positive or it fits.
std::vector<std::string> WrapAtSpaces(std::string_view line, int width);

/// The pieces of WrapAtSpaces(line, width) appended to `out`, with "\n" between them.
void AppendWrappedAtSpaces(std::string& out, std::string_view line, int width);

}  // namespace quorix::cli::usage

#endif  // QUORIX_CLI_USAGE_TEXT_WRAP_H_
