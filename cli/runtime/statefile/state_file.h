// The small state files of the client in ~/.quorix (the version check's time, the
// feedback suggestion's record): where they live, how their times are written, and how
// they are rewritten, under their lock, without ever leaving a half-written file.
#ifndef QUORIX_CLI_RUNTIME_STATEFILE_STATE_FILE_H_
#define QUORIX_CLI_RUNTIME_STATEFILE_STATE_FILE_H_

#include <sys/types.h>

#include <string>
#include <string_view>

#include "base/fs/rewrite_file.h"
#include "base/result.h"
#include "base/text.h"

namespace quorix::cli::statefile {

/// `name` in the configuration directory (~/.quorix, whatever --config says); the
/// home-directory error unchanged.
Result<std::string> Path(std::string_view name);

/// The new text of a state file from its current one (none when it does not exist), or
/// none to leave it as it is.
using Change = quorix::fs::Change;

/// Rewrites the file at `path` by `change` under the file's lock (quorix::fs::RewriteFile:
/// one lock for every path to the file, no lock file left), so that runs changing it at
/// once lose none of each other's changes: the directory is made (0755) when missing, the
/// new text goes to a temporary file beside it that is flushed and renamed over it. An
/// existing file keeps its mode; a new one gets `new_mode`.
Status Update(const std::string& path, const Change& change, mode_t new_mode);

/// Update to `text`, whatever the file held.
Status Write(const std::string& path, std::string_view text, mode_t new_mode);

/// The RFC 3339 text of `t` in local time with the fractional seconds of the clock
/// (trailing zeros dropped) and the local offset ("Z" when it is zero):
/// "2026-10-22T10:23:45.123+02:00".
std::string FormatLocalTime(Timestamp t);

/// The current time at the clock's precision.
Timestamp Now();

}  // namespace quorix::cli::statefile

#endif  // QUORIX_CLI_RUNTIME_STATEFILE_STATE_FILE_H_
