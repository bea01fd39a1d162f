// PEM blocks (RFC 7468 text encoding, with RFC 1421 style headers):
//
//   -----BEGIN TYPE-----
//   Proc-Type: 4,ENCRYPTED
//   Key: value
//
//   base64 text, any line length
//   -----END TYPE-----
//
// DecodePem finds the first well-formed block in a text, skipping any text before it;
// EncodePem writes a block in canonical form: the BEGIN line, the headers ("Proc-Type"
// first, the others sorted by key) followed by a blank line, the base64 text in lines of
// 64 characters, the END line, each line ending in "\n".
#ifndef QUORIX_CONVERSION_NORMALIZERS_PEM_H_
#define QUORIX_CONVERSION_NORMALIZERS_PEM_H_

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace conversion::normalizers {

/// One decoded PEM block.
struct PemBlock {
  /// The text between "-----BEGIN " and "-----".
  std::string type;
  /// Header key to value, both trimmed of white space; a repeated key keeps its last value.
  std::map<std::string, std::string> headers;
  /// The decoded contents.
  std::string bytes;

  friend bool operator==(const PemBlock&, const PemBlock&) = default;
};

/// A block and the text after its END line.
struct PemDecoded {
  PemBlock block;
  /// The rest of the input after the END line's line break; a view into the input.
  std::string_view rest;
};

/// The first well-formed block of `data`, or none when `data` holds none. Lines may end in
/// "\r\n"; spaces, tabs and line breaks inside the base64 text are ignored. A candidate
/// block whose END line does not match its type, or whose base64 text is malformed, is
/// passed over and the search goes on after it.
std::optional<PemDecoded> DecodePem(std::string_view data);

/// The canonical text of `block` (see the file comment). Fails when a header key holds
/// a colon, which no decoded block has.
quorix::Result<std::string> EncodePem(const PemBlock& block);

}  // namespace conversion::normalizers

#endif  // QUORIX_CONVERSION_NORMALIZERS_PEM_H_
