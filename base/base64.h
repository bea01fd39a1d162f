// Base64 (RFC 4648): the one encoder and decoder of quorix, in the standard and the URL
// alphabet, with padding or without.
//
//   Base64Encode("ab")                    // "YWI="
//   Base64Encode("ab", kRawUrlBase64)     // "YWI"
//   Base64Decode("YWI=")                  // "ab"
//   Base64Decode("YW!=")                  // error: "illegal base64 data at input byte 2"
//
// Decoding skips line breaks ("\r", "\n") anywhere, takes any bits past the last byte,
// and otherwise accepts only the encoding's own form: its alphabet, and with padding,
// complete quanta with "=" or "==" only at the end. An error names the offset of the
// first byte that cannot stand where it is, counted in the text as given; callers that
// report the text's problem in their own words use the error's message or ignore it.
#ifndef QUORIX_BASE_BASE64_H_
#define QUORIX_BASE_BASE64_H_

#include <string>
#include <string_view>

#include "base/result.h"

namespace quorix {

/// Which digits stand for 62 and 63: "+/" or "-_".
enum class Base64Alphabet { kStandard, kUrl };

/// An alphabet and whether the text is padded to whole quanta with "=".
struct Base64Encoding {
  Base64Alphabet alphabet = Base64Alphabet::kStandard;
  bool padding = true;
};

inline constexpr Base64Encoding kStdBase64{Base64Alphabet::kStandard, true};
inline constexpr Base64Encoding kRawStdBase64{Base64Alphabet::kStandard, false};
inline constexpr Base64Encoding kUrlBase64{Base64Alphabet::kUrl, true};
inline constexpr Base64Encoding kRawUrlBase64{Base64Alphabet::kUrl, false};

/// `bytes` as Base64 text, on one line.
std::string Base64Encode(std::string_view bytes, Base64Encoding encoding = kStdBase64);

/// Appends `bytes` as Base64 text to `out`.
void AppendBase64(std::string& out, std::string_view bytes, Base64Encoding encoding = kStdBase64);

/// The bytes that `text` encodes; "illegal base64 data at input byte N" when it is not
/// text of `encoding`.
Result<std::string> Base64Decode(std::string_view text, Base64Encoding encoding = kStdBase64);

}  // namespace quorix

#endif  // QUORIX_BASE_BASE64_H_
