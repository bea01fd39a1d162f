// A warning for a configuration file that holds a private key and that other users may
// read: the key then grants them the service account's access.
#ifndef QUORIX_CLI_COMMANDS_COMMON_KEYEXPOSURE_KEY_EXPOSURE_H_
#define QUORIX_CLI_COMMANDS_COMMON_KEYEXPOSURE_KEY_EXPOSURE_H_

#include <iosfwd>
#include <string>
#include <string_view>

#include "cli/core/styling.h"

namespace quorix::cli::custom {

/// The warning text for `path` when its mode lets the group or others read it, else "".
std::string KeyFileExposure(const std::string& path);

/// Prints KeyFileExposure(path), when there is one, as a warning on `err`, coloured as
/// `styling` answers for lines.
void WarnIfKeyFileExposed(std::ostream& err, const term::Styling& styling, const std::string& path);

}  // namespace quorix::cli::custom

#endif  // QUORIX_CLI_COMMANDS_COMMON_KEYEXPOSURE_KEY_EXPOSURE_H_
