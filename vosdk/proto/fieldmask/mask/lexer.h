// The lexer of mask text: punctuation, the wildcard, plain keys and quoted keys.
// Used by Parse; exposed for its tests and for callers that print tokens in messages.
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_MASK_LEXER_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_MASK_LEXER_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace vosdk::fieldmask::mask {

/// The kinds of token, with the numbers that messages print for unknown ones.
enum class TokenType : int {
  kComma = 1,      ///< ","
  kDot = 2,        ///< "."
  kLBrace = 3,     ///< "("
  kRBrace = 4,     ///< ")"
  kWildCard = 5,   ///< "*"
  kPlainKey = 6,   ///< a plain key, or a quoted key after decoding
  kQuotedKey = 7,  ///< the raw quoted text, quotation marks included
  kEOL = 8,        ///< the end of the input
};

/// "Comma", "Dot", "LBrace", "RBrace", "WildCard", "PlainKey", "QuotedKey", "EOL", or
/// "Undefined(%d)" for any other number.
std::string TypeStr(TokenType type);

/// One token of mask text.
struct Token {
  TokenType type;
  /// The text of the token (a key's text; the raw literal for kQuotedKey).
  std::string value;
  /// The byte offset of the token's first byte.
  size_t pos = 0;

  /// `TokenPlainKey("b" pos 2)`; a quoted key prints its raw literal as it is.
  std::string String() const;
};

/// Reads tokens from a text one by one.
class Lexer {
 public:
  /// A lexer at the start of `input`, which must outlive it.
  explicit Lexer(std::string_view input) : input_(input) {}

  /// The next token, after skipping blanks, tabs and line ends; kEOL at the end of input.
  /// Fails with an UnmarshalError: "unexpected symbol" or "unterminated quoted string".
  quorix::Result<Token> NextToken();

 private:
  std::string_view input_;
  size_t pos_ = 0;
};

/// Every token of `input` up to the end (kEOL not included), quoted keys decoded into
/// kPlainKey tokens. Errors: "failed to tokenize: " before a NextToken error, and the
/// UnmarshalError "failed to unquote token" for a quoted key that is not valid JSON.
quorix::Result<std::vector<Token>> Tokenize(std::string_view input);

/// Whether `c` is one of the blanks that mask text ignores (space, tab, CR, LF).
inline bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace vosdk::fieldmask::mask

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_MASK_LEXER_H_
