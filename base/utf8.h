// UTF-8, one code point at a time: the one decoder and encoder of quorix.
//
// Decoding is strict: a sequence counts only when it is the shortest form of a code point
// (no overlong forms such as C0 AF), no surrogate (ED A0 80) and no value above U+10FFFF.
// Any other byte decodes on its own, as U+FFFD with `valid` false, so a caller decides
// whether to replace it, escape it, keep the byte or refuse the text:
//
//   DecodeUtf8("é", 0)          // {U+00E9, 2, valid}
//   DecodeUtf8("\xff", 0)       // {U+FFFD, 1, not valid}
//   Utf8Count("a\xffé")         // 3: an invalid byte counts as one
//   ToValidUtf8("a\xff")        // "a\uFFFD"
//
// Encoding writes any code point; a value that is none (a surrogate, above U+10FFFF)
// becomes U+FFFD, so what AppendUtf8 writes is always valid UTF-8.
#ifndef QUORIX_BASE_UTF8_H_
#define QUORIX_BASE_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace quorix {

/// U+FFFD, which stands for what is not a character.
inline constexpr char32_t kReplacementChar = 0xFFFD;

/// The largest code point.
inline constexpr char32_t kMaxCodePoint = 0x10FFFF;

/// What DecodeUtf8 found at a position.
struct Utf8Char {
  char32_t code = 0;   ///< the code point; kReplacementChar for an invalid byte
  size_t size = 0;     ///< bytes consumed, 1 to 4
  bool valid = false;  ///< false for a byte that starts no well-formed sequence
};

/// The code point that starts at `text[pos]` (`pos` < size); an invalid sequence
/// consumes one byte.
Utf8Char DecodeUtf8(std::string_view text, size_t pos);

/// The code point that ends just before `text[end]` (0 < `end` <= size): the last one of
/// `text.substr(0, end)`. When the bytes there end no well-formed sequence, the last byte
/// alone, not valid.
Utf8Char DecodeLastUtf8(std::string_view text, size_t end);

/// Whether all of `text` is well-formed UTF-8.
bool IsValidUtf8(std::string_view text);

/// The offset of the first byte of `text` that starts no well-formed sequence; npos when
/// all of it is UTF-8.
size_t InvalidUtf8Offset(std::string_view text);

/// The number of code points of `text`, an invalid byte counting as one.
size_t Utf8Count(std::string_view text);

/// The first `n` code points of `text` (all of it when it is shorter); an invalid byte
/// counts as one.
std::string_view Utf8Prefix(std::string_view text, size_t n);

/// `text` without its first `n` code points (empty when it is not longer).
std::string_view Utf8Suffix(std::string_view text, size_t n);

/// The longest prefix of `text` of at most `max_bytes` bytes that splits no character:
/// where the cut falls inside a well-formed sequence, it moves back to its start.
std::string_view Utf8Truncate(std::string_view text, size_t max_bytes);

/// Whether `byte` continues a sequence (10xxxxxx) rather than starting one.
constexpr bool IsUtf8Continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

/// The length of the sequence that a well-formed lead byte starts (C2–F4), 1 for any
/// other byte.
constexpr size_t Utf8SequenceLength(unsigned char lead) {
  return lead >= 0xC2 && lead <= 0xDF   ? 2
         : lead >= 0xE0 && lead <= 0xEF ? 3
         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                        : 1;
}

/// `text` with every invalid byte replaced by U+FFFD.
std::string ToValidUtf8(std::string_view text);

/// The first byte above every code point: Utf8Chars writes an invalid byte b as
/// kInvalidByteBase + b.
inline constexpr char32_t kInvalidByteBase = 0x110000;

/// The code points of `text`, for comparing texts character by character: an invalid
/// byte stands for itself, above every code point, so it equals only the same byte.
std::u32string Utf8Chars(std::string_view text);

/// Whether `code` is a code point that UTF-8 can carry: at most U+10FFFF and no surrogate.
constexpr bool IsScalarValue(char32_t code) {
  return code <= kMaxCodePoint && (code < 0xD800 || code > 0xDFFF);
}

/// Appends `code` encoded as UTF-8; U+FFFD when it is no scalar value.
void AppendUtf8(std::string& out, char32_t code);

/// UTF-16 surrogates, as JSON and other \u escapes write code points above U+FFFF:
/// "\ud83d\ude00" is U+1F600.
constexpr bool IsHighSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t unit) { return unit >= 0xD800 && unit <= 0xDFFF; }

/// The code point of a high and a low surrogate.
constexpr char32_t CombineSurrogates(char32_t high, char32_t low) {
  return 0x10000 + ((high - 0xD800) << 10) + (low - 0xDC00);
}

}  // namespace quorix

#endif  // QUORIX_BASE_UTF8_H_
