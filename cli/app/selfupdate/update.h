// Self-update: the client replaces itself with the newest published version.
//
// A Homebrew installation is upgraded by Homebrew. Otherwise the version check runs with
// its daily limit lifted; a newer version's executable is streamed into a private
// temporary directory (redirections followed as the release client allows, its SHA-256
// taken on the way, so memory stays flat whatever the size), checked against its
// published SHA-256 digest, the running
// executable is copied to ~/.quorix/bin/.backup, and the new one is renamed over it, so
// the executable's path holds a complete old or a complete new binary at every moment.
// Any failure leaves the old binary in place and working.
#ifndef QUORIX_CLI_APP_SELFUPDATE_UPDATE_H_
#define QUORIX_CLI_APP_SELFUPDATE_UPDATE_H_

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

#include "base/log.h"
#include "base/result.h"
#include "cli/app/updatecheck/check.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::selfupdate {

/// What the update reads from the system; tests replace parts of it.
struct UpdateEnv {
  /// The version check's environment (its executable defaults to the one being updated);
  /// its variables are the run's: TMPDIR and HOME here too.
  updatecheck::CheckEnv check;
  /// The configuration directory that holds bin/.backup (~/.quorix when null).
  std::function<Result<std::string>()> config_dir;
};

/// The longest part of a failed download's body that goes into its error.
inline constexpr size_t kMaxErrorBodyBytes = 1024;

/// Updates the executable at `executable_path` (symbolic links resolved); `out` gets the
/// spinner and Homebrew's output, `err_out` Homebrew's errors and the feedback
/// suggestion. Returns the message to print.
Result<std::string> Update(const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                           std::ostream& out, std::ostream& err_out,
                           const std::string& executable_path, bool force,
                           const UpdateEnv& env = {});

/// A server's body for an error text: at most kMaxErrorBodyBytes (cut at a character
/// boundary, "..." added), control characters and escape sequences removed.
std::string BodyForError(std::string_view body);

/// Copies `src` to `dst` through a temporary file beside `dst` that is flushed and
/// renamed over it; `dst` gets `src`'s permission bits.
Status CopyFileAtomic(const std::string& src, const std::string& dst);

/// Renames `src` over `dst`; when that fails (another file system), copies it with
/// CopyFileAtomic and removes `src`.
Status MoveFileAtomic(const std::string& src, const std::string& dst);

}  // namespace quorix::cli::selfupdate

#endif  // QUORIX_CLI_APP_SELFUPDATE_UPDATE_H_
