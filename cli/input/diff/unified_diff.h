// Unified diff of two texts, line by line, with no file header:
//
//   @@ -3,7 +3,7 @@
//      name: data
//    spec:
//   -  size_bytes: "10"
//   +  size_bytes: "20"
//
// Hunks hold up to `context` unchanged lines before and after each change and merge when
// their context would overlap. A range is "first,count" with lines counted from 1, the
// first line alone when the count is 1, and for an empty range the line before it and 0.
// Where lines are replaced, the removed ones come first. The line lists come from
// SplitLines; the edit script is a shortest one (Myers' algorithm in linear space).
#ifndef QUORIX_CLI_INPUT_DIFF_UNIFIED_DIFF_H_
#define QUORIX_CLI_INPUT_DIFF_UNIFIED_DIFF_H_

#include <string>
#include <string_view>
#include <vector>

namespace quorix::cli::io::diff {

/// The lines of `text`, each with its line feed; the last line gets one added (so a text
/// ending with a line feed ends with an empty line "\n").
std::vector<std::string> SplitLines(std::string_view text);

/// The unified diff of `a` and `b`; empty when they are equal. Each output line ends with
/// its own line feed.
std::string UnifiedDiff(const std::vector<std::string>& a, const std::vector<std::string>& b,
                        int context = 3);

}  // namespace quorix::cli::io::diff

#endif  // QUORIX_CLI_INPUT_DIFF_UNIFIED_DIFF_H_
