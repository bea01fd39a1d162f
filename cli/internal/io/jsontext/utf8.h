// UTF-8 decoding for the writers: one code point at a time, with invalid bytes reported
// one by one, so a writer can replace or escape them.
#ifndef QUORIX_CLI_INTERNAL_IO_JSONTEXT_UTF8_H_
#define QUORIX_CLI_INTERNAL_IO_JSONTEXT_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace quorix::cli::io::jsontext {

/// What DecodeUtf8 found at a position.
struct CodePoint {
  char32_t value;  ///< the code point; 0xFFFD for an invalid byte
  int length;      ///< bytes consumed, 1 to 4
  bool valid;      ///< false for a byte that starts no well-formed sequence
};

/// The code point that starts at `text[pos]` (`pos` < size). Overlong forms, surrogates and
/// values above U+10FFFF are invalid; an invalid sequence consumes one byte.
CodePoint DecodeUtf8(std::string_view text, size_t pos);

/// The number of code points of `text`, an invalid byte counting as one.
size_t CodePointCount(std::string_view text);

/// Appends `cp` encoded as UTF-8.
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace quorix::cli::io::jsontext

#endif  // QUORIX_CLI_INTERNAL_IO_JSONTEXT_UTF8_H_
