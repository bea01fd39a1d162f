// UnmarshalError: the kind of a mask-text parse error that points at a byte of the input.
//
// Its text is the summary, a blank, and an excerpt of the input around the position with
// U+20DE (a combining enclosing square) in front of the offending byte, then, when there
// is an underlying error, ": " and that error's text:
//
//   unexpected symbol at position 1 near "a⃞-b"
#ifndef QUORIX_VOSDK_PROTO_FIELDMASK_MASK_UNMARSHAL_ERROR_H_
#define QUORIX_VOSDK_PROTO_FIELDMASK_MASK_UNMARSHAL_ERROR_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace vosdk::fieldmask::mask {

/// A parse error at a byte of the input; read it back with Error::As<UnmarshalError>().
struct UnmarshalError : quorix::ErrorKind {
  /// The whole text given to the parser, untrimmed.
  std::string input;
  /// The byte offset in `input` where the problem was found.
  size_t position = 0;
  /// What went wrong ("unexpected symbol").
  std::string summary;
};

/// "at position %d near %q": up to 12 bytes before `position` and what follows, cut to 27
/// bytes and "..." when longer than 30, with U+20DE in front of the byte at `position`.
std::string Near(std::string_view input, size_t position);

/// The error of kind UnmarshalError, wrapping `cause` when there is one.
quorix::Error MakeUnmarshalError(std::string_view input, size_t position, std::string summary,
                                 std::optional<quorix::Error> cause = std::nullopt);

}  // namespace vosdk::fieldmask::mask

#endif  // QUORIX_VOSDK_PROTO_FIELDMASK_MASK_UNMARSHAL_ERROR_H_
