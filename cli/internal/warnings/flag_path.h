// From a request field path to the flag of a command that sets it.
//
// Generated commands annotate each flag that writes a request field with the field's
// dotted path (annotation "field_mask"). A server names fields by path; the user knows
// flags. The flag whose path is the longest text prefix of a field path stands for it,
// and the rest of the field path reaches inside the flag's value:
//
//   FlagNameAndJSONPathByFieldPath(cmd, "spec.network_interfaces.0.subnet_id")
//     → {"--network-interfaces", ".0.subnet_id"}
//   JSONStringByPath(".0.subnet_id", "abc") → [{"subnet_id":"abc"}]
#ifndef QUORIX_CLI_INTERNAL_WARNINGS_FLAG_PATH_H_
#define QUORIX_CLI_INTERNAL_WARNINGS_FLAG_PATH_H_

#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/core/command.h"

namespace quorix::cli::warnings {

/// The flag that stands for a field path, and the part of the path below the flag's field.
struct FlagForPath {
  /// "--" + the flag's name.
  std::string flag_name;
  /// The field path with the flag's path removed from its front (usually starting with
  /// "."); empty when the flag's path is the whole field path.
  std::string json_path;
};

/// Among all flags of `cmd` (its own and inherited), visited by name, the one whose
/// field-path annotation is the longest prefix of `field_path` (the first by name among
/// equals). "no flag found for the %q field path" when none matches.
Result<FlagForPath> FlagNameAndJSONPathByFieldPath(Command& cmd, std::string_view field_path);

/// The largest array index a JSON path may hold (an index n makes n + 1 elements).
inline constexpr long long kMaxJSONPathIndex = 1000;

/// The compact JSON text that places `value` (as a JSON string) at `json_path`: "." splits
/// the path (leading and trailing dots ignored), a decimal part is an array index (the
/// array is null up to it), any other part an object key. <, > and & are escaped as
/// \u003c, \u003e, \u0026. Errors: "negative array index: %d", and an index above
/// kMaxJSONPathIndex.
Result<std::string> JSONStringByPath(std::string_view json_path, std::string_view value);

/// `text` as a JSON string literal, escaped as JSONStringByPath escapes (invalid UTF-8
/// bytes become \ufffd).
std::string JSONQuote(std::string_view text);

}  // namespace quorix::cli::warnings

#endif  // QUORIX_CLI_INTERNAL_WARNINGS_FLAG_PATH_H_
