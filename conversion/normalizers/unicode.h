// The small pieces of Unicode that the normalizers need: simple lower-case mapping, in the
// forgiving way of text processing (a byte that begins no valid sequence is one U+FFFD).
// White space is base's (IsUnicodeSpace, TrimUnicodeSpace in base/text.h).
#ifndef QUORIX_CONVERSION_NORMALIZERS_UNICODE_H_
#define QUORIX_CONVERSION_NORMALIZERS_UNICODE_H_

#include <string>
#include <string_view>

namespace conversion::normalizers {

/// The simple (one-to-one) lower-case mapping of `r`; `r` itself when it has none.
char32_t SimpleLower(char32_t r);

/// `text` with every code point lower-cased by SimpleLower; each byte of invalid UTF-8
/// becomes U+FFFD.
std::string ToLower(std::string_view text);

}  // namespace conversion::normalizers

#endif  // QUORIX_CONVERSION_NORMALIZERS_UNICODE_H_
