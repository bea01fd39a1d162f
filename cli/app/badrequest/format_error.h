// Bad-request errors in the terms of the command line.
//
// The platform names invalid request fields by their paths ("metadata.name"); the user
// wrote flags. A generated command's flags carry the field path they set (the flag
// annotation "field_mask"), so a field path maps to the flag whose path is its longest
// prefix, and the rest of the path reaches inside that flag's value:
//
//   spec.network_interfaces.0.subnet_id  ->  --network-interfaces, ".0.subnet_id"
//
// FormatError renders a service error with every field of its bad-request violations in
// flag terms; the warning templates use the same mapping and JSONStringByPath to show a
// value at an inner path.
#ifndef QUORIX_CLI_APP_BADREQUEST_FORMAT_ERROR_H_
#define QUORIX_CLI_APP_BADREQUEST_FORMAT_ERROR_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/core/command.h"

namespace quorix::cli::badrequest {

/// The flag that sets a field path, and the part of the path inside the flag's value.
struct FlagAndJSONPath {
  /// "--" and the flag's long name.
  std::string flag_name;
  /// The path below the flag's field (usually beginning with "."); empty when the flag's
  /// field is the whole path.
  std::string json_path;
};

/// The flag of `cmd` (own or inherited, visited by name) whose field-path annotation is
/// the longest text prefix of `field_path`; of equal lengths the first by name. Error:
/// `no flag found for the "<path>" field path`.
Result<FlagAndJSONPath> FlagNameAndJSONPathByFieldPath(Command& cmd, std::string_view field_path);

/// Array indices above this are refused: a path from the server must not make a huge
/// document.
inline constexpr long long kMaxArrayIndex = 1000;

/// The compact JSON text that places `value` (a string) at `json_path`: dots around the
/// path are ignored, a decimal part is an array index (the other elements null), any
/// other part an object key. "", "." → "\"v\""; ".0.subnet_id" → `[{"subnet_id":"v"}]`.
/// <, > and & are written as \u003c, \u003e, \u0026. Errors: "negative array index: %d",
/// "array index %d is above the limit of %d".
Result<std::string> JSONStringByPath(std::string_view json_path, std::string_view value);

/// When the chain of `err` holds a service error with a bad-request detail: the service
/// error's whole text with the fields of every bad-request detail shown as the flags of
/// `cmd` that set them (unchanged when `cmd` is null or no flag matches). Otherwise none.
std::optional<std::string> FormatError(Command* cmd, const Error& err);

}  // namespace quorix::cli::badrequest

#endif  // QUORIX_CLI_APP_BADREQUEST_FORMAT_ERROR_H_
