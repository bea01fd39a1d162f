// Suggestions for a mistyped command name.
//
// A child is suggested when its name is within the command's suggestion distance of the
// typed word (Levenshtein, ignoring case, 2 by default), when its name begins with the
// word, or when the word is one of its SuggestFor words. Hidden and deprecated children
// are never suggested.
#ifndef QUORIX_CLI_CORE_SUGGESTIONS_H_
#define QUORIX_CLI_CORE_SUGGESTIONS_H_

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/core/command.h"

namespace quorix::cli {

/// The names of the children of `cmd` that `typed` may have meant, in listing order.
std::vector<std::string> SuggestionsFor(const Command& cmd, std::string_view typed);

/// "\n\nDid you mean this?\n\t<name>\n..." for an error message, or "" when there is no
/// suggestion or the command disables suggestions.
std::string SuggestionText(const Command& cmd, std::string_view typed);

/// The Levenshtein distance of two texts over bytes, optionally ignoring ASCII case.
int EditDistance(std::string_view a, std::string_view b, bool ignore_case);

/// The Levenshtein distance of two texts over Unicode code points (a byte that is not
/// UTF-8 counts as one unit).
int CodePointEditDistance(std::string_view a, std::string_view b);

/// The candidates at the smallest CodePointEditDistance from `word`, in byte order with
/// repeats kept; none when there is no candidate or that distance exceeds word.size() / 2.
std::vector<std::string> ClosestNames(std::span<const std::string> candidates,
                                      std::string_view word);

}  // namespace quorix::cli

#endif  // QUORIX_CLI_CORE_SUGGESTIONS_H_
