// Errors of flag values that refuse one piece of the user's text: an enum name that is
// not among the options, a map item without "=". They carry the piece apart from the
// message, so that a message about a long value can show the piece shortened and the
// reason whole.
#ifndef QUORIX_CLI_FLAGS_VALUE_ERRORS_H_
#define QUORIX_CLI_FLAGS_VALUE_ERRORS_H_

#include <string>

#include "base/error.h"

namespace quorix::cli::flags {

/// The error of a name that is not among an enum flag's options.
struct UnexpectedFlagValueError : ErrorKind {
  std::string value;            ///< the rejected text
  std::string possible_values;  ///< the flag's names joined by "|"

  /// "unexpected flag value %q. Possible values: %s".
  std::string Message() const;
  /// An Error of this kind with that message.
  static Error Make(std::string value, std::string possible_values);
};

/// The error of a map item without "=".
struct MalformedMapItemError : ErrorKind {
  std::string item;  ///< the item as given

  /// "%s must be formatted as key=value".
  std::string Message() const;
  /// An Error of this kind with that message.
  static Error Make(std::string item);
};

}  // namespace quorix::cli::flags

#endif  // QUORIX_CLI_FLAGS_VALUE_ERRORS_H_
