// Truth values as flags, map keys, arguments and the environment spell them.
//
//   ReadBool("True")   // true
//   ReadBool("0")      // false
//   ReadBool("yes")    // nothing: each caller words its own error
#ifndef QUORIX_BASE_BOOL_TEXT_H_
#define QUORIX_BASE_BOOL_TEXT_H_

#include <optional>
#include <string_view>

namespace quorix {

/// The truth value of "1", "t", "T", "true", "TRUE", "True" and "0", "f", "F", "false",
/// "FALSE", "False"; nothing for any other text.
std::optional<bool> ReadBool(std::string_view text);

}  // namespace quorix

#endif  // QUORIX_BASE_BOOL_TEXT_H_
