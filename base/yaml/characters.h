// The characters a YAML stream may hold: well-formed UTF-8 of printable characters (tab,
// line breaks, NEL and the rest of Unicode but the C0 and C1 controls, DEL, the
// surrogates and U+FFFE/U+FFFF), a byte order mark only as its first character. The parser reads
// what it is given; this is the check before it, so that no byte a file may not hold reaches a
// caller's tree.
//
//   FindCharacterFault("a: b\x01")   // {.offset = 4, .problem = "control characters are
//                                    //  not allowed: \x01"}
#ifndef QUORIX_BASE_YAML_CHARACTERS_H_
#define QUORIX_BASE_YAML_CHARACTERS_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorix::yaml {

/// The first character a stream may not hold: where it starts and what is wrong, the bytes
/// themselves last, as they are (ProblemAt escapes them).
struct CharacterFault {
  size_t offset = 0;
  std::string problem;
};

/// The first fault of `text`, or none. The problems: "invalid leading UTF-8 octet",
/// "incomplete UTF-8 octet sequence", "invalid trailing UTF-8 octet" (shown from the lead
/// to the octet that does not continue it), "invalid length of a UTF-8 sequence" (an
/// overlong form), "invalid Unicode character" (a surrogate or past U+10FFFF), "control
/// characters are not allowed" and, for a U+FEFF anywhere but at offset 0, "a byte order
/// mark is allowed only at the start of the stream".
std::optional<CharacterFault> FindCharacterFault(std::string_view text);

/// `text` with each byte that starts no well-formed UTF-8 sequence replaced by a stand-in
/// character of its own (one of U+10FF80–U+10FFFF, of the private use plane), so that the
/// parser reads a text that holds such bytes into a tree whose values StandInsAsBytes gives
/// back as the file holds them: for a reader that names where a bad byte stands. Empty when
/// `text` holds one of the stand-ins already (they could not be told apart).
std::optional<std::string> InvalidBytesAsStandIns(std::string_view text);

/// `value` with every stand-in of InvalidBytesAsStandIns turned back into its byte.
std::string StandInsAsBytes(std::string_view value);

/// The offset of the first byte of `text` at or after `from` that starts no well-formed
/// UTF-8 sequence, or of the first stand-in of such a byte, whichever comes first; npos
/// when there is none.
size_t FirstInvalidByte(std::string_view text, size_t from = 0);

}  // namespace quorix::yaml

#endif  // QUORIX_BASE_YAML_CHARACTERS_H_
