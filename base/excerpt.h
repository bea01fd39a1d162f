// How a message shows a word the user gave: a command-line argument, a flag's or an
// environment variable's value.
//
// A word may be a whole file pasted in (`$(cat key.pem)`) or a secret, and an error
// report reaches terminals, shell logs and CI pages. So a message shows a word whole only
// when it is one short line; otherwise the start of its first line, enough to tell which
// word was wrong, marked as cut. (A secret's value is never shown at all: the message
// names its flag or key instead.)
//
// A name is different: an ID or a profile's name cut short is not the one typed, and it
// is one line however long. QuotedName shows a name whole; only a text of several lines,
// a file pasted where a name belongs, is cut as an excerpt.
//
//   Excerpt("net1")                      // "net1"
//   Excerpt("-----BEGIN KEY-----\n…")    // "-----BEGIN KEY-----..."
//   QuotedExcerpt("a\nb")                // "\"a\"..."
//   QuotedName("billingpricingpolicy-e002j9noqd7mnjgzp216")   // the whole ID, quoted
#ifndef QUORIX_BASE_EXCERPT_H_
#define QUORIX_BASE_EXCERPT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace quorix {

/// The most terminal columns, and characters, of a word a message shows.
inline constexpr size_t kExcerptColumns = 40;

/// Marks a word that was cut.
inline constexpr std::string_view kExcerptCut = "...";

/// Whether a message may show `word` whole: one line of at most kExcerptColumns columns
/// and as many characters.
bool ShowsWhole(std::string_view word);

/// `word` when it shows whole, else its first line cut to kExcerptColumns columns and
/// characters (never inside a character) followed by kExcerptCut.
std::string Excerpt(std::string_view word);

/// Quote(word) when it shows whole, else the quoted cut line followed by kExcerptCut.
std::string QuotedExcerpt(std::string_view word);

/// Quote(name) when `name` is one line, whatever its length; else QuotedExcerpt(name).
std::string QuotedName(std::string_view name);

/// `text`, a lower layer's message about `word`, with every quoted occurrence of the word
/// replaced by QuotedExcerpt and every bare one by Excerpt; `text` as it is when the word
/// shows whole; "" when the text still shows more of the word than its excerpt (a part
/// of a later line, as a parser that quotes the piece it stopped at does).
std::string ExcerptWithin(std::string_view text, std::string_view word);

}  // namespace quorix

#endif  // QUORIX_BASE_EXCERPT_H_
