// Reset masks from flags, and the update mode of update commands.
//
// The platform treats a field that a request leaves at its default value as not given.
// To clear a field the user sets its flag to the default value explicitly (an empty text,
// false, 0, the empty list "[]"), and the command sends the field's path in a reset mask:
//
//   --description ""           -> spec.description    (field_mask annotation of the flag)
//   --labels-remove a          -> metadata.labels     (force_reset: always)
//   --clear-mask spec.a,spec.b -> spec.(a,b)          (ResetMaskByPaths)
//
// Flags carry their paths in the annotations of cli/core/annotations.h: `field_mask` (the
// first value is the request field the flag sets), `json_list` ("true" on a flag whose text
// is a JSON list, where "[]" also counts as the default) and `force_reset` ("true" on a
// flag that always resets its field).
#ifndef QUORIX_CLI_ENGINE_RESET_MASK_H_
#define QUORIX_CLI_ENGINE_RESET_MASK_H_

#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "cli/flags/flag.h"
#include "cli/flags/flag_set.h"
#include "vosdk/proto/fieldmask/mask/mask.h"

namespace quorix::cli::engine {

/// The reset mask of the flags the user set to their default value (or that force a
/// reset). Every flag is visited; all bad annotations are reported together, one a line
/// ("field mask is empty", parse and merge errors), and then no mask is returned.
Result<vosdk::fieldmask::mask::Mask> ResetMaskByFlags(const flags::FlagSet& flags);

/// The union of the masks of `paths` (the values of --clear-mask). Fails at the first bad
/// text: "mask path #%d is empty", "parse mask path #%d (%q): %w" or
/// "merge mask path #%d (%q): %w", counted from 1.
Result<vosdk::fieldmask::mask::Mask> ResetMaskByPaths(std::span<const std::string> paths);

/// The update modes.
inline constexpr std::string_view kUpdateModePatch = "patch";
inline constexpr std::string_view kUpdateModeFull = "full";

/// Whether an update sends a patch (only the fields given, plus the reset mask) or a full
/// replacement, from the command's `patch` and `full` flags (either may be null) and the
/// input: the positional input text and the value of the global --file flag. Without either
/// flag set, input means "full". Errors (the mode is then "patch"): an internal error when a
/// flag is missing, an invalid-argument error when both flags are set alike.
Result<std::string_view> GetUpdateMode(const flags::Flag* patch, const flags::Flag* full,
                                       std::string_view input, std::string_view file);

}  // namespace quorix::cli::engine

#endif  // QUORIX_CLI_ENGINE_RESET_MASK_H_
