// Percent encoding of URLs: the one rule of the program for escaping a text into a URL's
// query or path and for reading it back.
//
//   FormEscape("a b&c")       // "a+b%26c"
//   PathEscape("p/1")         // "p%2F1"
//   PercentDecode("p%40ss")   // "p@ss"
//   FormDecode("a+b%26c")     // "a b&c"
//
// The unreserved bytes (ASCII letters, digits and "-._~") stand as they are; every other
// byte is "%XX" in upper-case hex. Decoding reads each "%" with two hex digits as its byte
// and keeps any other text as written.
#ifndef QUORIX_BASE_PERCENT_ENCODING_H_
#define QUORIX_BASE_PERCENT_ENCODING_H_

#include <string>
#include <string_view>

namespace quorix {

/// Whether `c` is one of the unreserved bytes.
bool IsUrlUnreserved(unsigned char c);

/// Appends "%XX" for `c` to `out`.
void AppendPercentEscape(std::string& out, unsigned char c);

/// `text` form-encoded (application/x-www-form-urlencoded, a query's names and values): a
/// blank as "+", every other byte but the unreserved ones escaped.
std::string FormEscape(std::string_view text);

/// `text` with every byte but the unreserved ones escaped: a path segment that can reach
/// no other path.
std::string PathEscape(std::string_view text);

/// `text` with its escapes decoded ("+" stays "+": a URL's user info, a path).
std::string PercentDecode(std::string_view text);

/// A form-encoded `text` decoded: its escapes, and each "+" as a blank.
std::string FormDecode(std::string_view text);

}  // namespace quorix

#endif  // QUORIX_BASE_PERCENT_ENCODING_H_
