// The version check: at most once a day, is a newer version of the client published?
//
// The answer comes from Homebrew when the running executable lives in a Homebrew tree,
// else from the stable-version text of the release artifacts endpoint; the two version
// texts are compared for equality only, so any difference counts as newer. The start
// time of a check is written to the cache before any query, so a failed check still
// counts as the day's check.
#ifndef QUORIX_CLI_APP_UPDATECHECK_CHECK_H_
#define QUORIX_CLI_APP_UPDATECHECK_CHECK_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/environment.h"
#include "base/log.h"
#include "base/result.h"
#include "base/text.h"
#include "cli/app/updatecheck/cache.h"
#include "cli/app/updatecheck/homebrew.h"
#include "quorix/common/v1/warning.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/http/client.h"

namespace quorix::cli::updatecheck {

/// The call-site values appended to the stable-version request's user agent.
inline constexpr std::string_view kCallsiteBackground = "update-check-background";
inline constexpr std::string_view kCallsiteCommand = "update-check-command";
inline constexpr std::string_view kCallsiteDefault = "update-check";

/// `ctx` naming what triggered the check.
vosdk::conn::CallContext WithOriginCallsite(const vosdk::conn::CallContext& ctx,
                                            std::string callsite);
/// `ctx` naming the background check of the command whose path (names from the root,
/// separated by blanks) is `command_path`: "update-check-background cmd/quorix-disk-get".
vosdk::conn::CallContext WithBackgroundOriginCallsite(const vosdk::conn::CallContext& ctx,
                                                      std::string_view command_path);
/// The call-site value of `ctx`, "update-check" when it carries none.
std::string OriginCallsite(const vosdk::conn::CallContext& ctx);

/// What the check reads from the system; tests replace parts of it.
struct CheckEnv {
  /// The client of the release endpoint (ReleaseClient(vars) when null).
  std::shared_ptr<vosdk::http::Client> client;
  /// The running executable's path (the system's record when null).
  std::function<Result<std::string>()> executable;
  /// The cache file's path (~/.quorix/.last_check_update.yaml when null).
  Cache::PathFunc cache_path;
  /// The release base URL (ReleaseBaseURL when null).
  std::function<Result<std::string>()> base_url;
  /// The current version, short form (version::Version(false) when null).
  std::function<std::string(std::optional<Error>*)> current_version;
  /// The run's variables: the release base URL's and PATH, where Homebrew is looked for.
  Environment vars;
};

/// Runs the check; `force` lifts the daily limit. See the file comment.
Result<CheckResult> Check(const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                          bool force, const CheckEnv& env = {});

/// The longest stable version text read; a longer one is refused.
inline constexpr size_t kMaxStableVersionBytes = 4096;

/// Fetches the stable version text (trimmed) within 5 seconds.
Result<std::string> GetStableVersion(const vosdk::conn::CallContext& ctx, const log::Logger& logger,
                                     const CheckEnv& env = {});

/// The warning that a newer version is published.
quorix::common::v1::Warning NewVersionAvailableWarning(std::string_view current,
                                                       std::string_view update_to);

/// The current version's short text and its error ("unknown" for a build without one).
std::string CurrentVersion(const CheckEnv& env, std::optional<Error>* error);

/// The running executable's path from the system (/proc/self/exe).
Result<std::string> RunningExecutable();

/// `path` with every symbolic link resolved.
Result<std::string> ResolvePath(const std::string& path);

}  // namespace quorix::cli::updatecheck

#endif  // QUORIX_CLI_APP_UPDATECHECK_CHECK_H_
