// How an error shows a word of the command line.
//
// A word may be a whole file pasted in (`$(cat key.pem)`) or a secret, and an error
// report reaches terminals, shell logs and CI pages. So an error shows a word whole only
// when it is one short line; otherwise the start of its first line, enough to tell which
// argument was wrong, marked as cut. A secret's value is never shown at all: the error
// names the flag or key instead.
//
//   ArgExcerpt("net1")                    // "net1"
//   ArgExcerpt("-----BEGIN KEY-----\n…")  // "-----BEGIN KEY-----..."
//   QuotedArgExcerpt("a\nb")              // "\"a\"..."
#ifndef QUORIX_CLI_FLAGS_ARG_EXCERPT_H_
#define QUORIX_CLI_FLAGS_ARG_EXCERPT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace quorix::cli::flags {

/// The most terminal columns of a word an error shows.
inline constexpr size_t kArgExcerptColumns = 40;

/// Marks a word that was cut.
inline constexpr std::string_view kArgCut = "...";

/// Whether an error may show `word` whole: one line of at most kArgExcerptColumns columns
/// and as many characters.
bool ShowsWhole(std::string_view word);

/// `word` when it shows whole, else its first line cut to kArgExcerptColumns columns and
/// characters (never inside a character) followed by kArgCut.
std::string ArgExcerpt(std::string_view word);

/// Quote(word) when it shows whole, else the quoted cut line followed by kArgCut.
std::string QuotedArgExcerpt(std::string_view word);

/// `text`, a lower layer's message that may repeat `word` whole, with every quoted
/// occurrence of the word replaced by QuotedArgExcerpt and every bare one by ArgExcerpt;
/// unchanged when the word shows whole.
std::string ExcerptArgIn(std::string_view text, std::string_view word);

}  // namespace quorix::cli::flags

#endif  // QUORIX_CLI_FLAGS_ARG_EXCERPT_H_
