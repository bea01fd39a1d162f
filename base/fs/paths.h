// Where the client keeps its files: the home directory, `~/.quorix`, `config.yaml`.
//
//   Result<std::string> path = fs::GetDefaultConfigPath(env);  // "/home/ann/.quorix/config.yaml"
//   Result<std::string> key = fs::ExpandHomeDir("~/keys/sa.pem", env);
//
// The home directory is the one the caller's environment names ($HOME); without it, the
// one of the current user's account record. The caller hands the environment in: a run
// its own, the SDK the process's (vosdk/processenv/process_env.h). Every path is joined with "/"
// and cleaned (no doubled or trailing separators, "." and ".." resolved).
#ifndef QUORIX_BASE_FS_PATHS_H_
#define QUORIX_BASE_FS_PATHS_H_

#include <functional>
#include <string>
#include <string_view>

#include "base/environment.h"
#include "base/result.h"

namespace quorix::fs {

/// The name of the directory in the home directory that holds the client's files.
inline constexpr std::string_view kConfigDirName = ".quorix";
/// The name of the configuration file in that directory.
inline constexpr std::string_view kConfigFileName = "config.yaml";

/// The user's home directory: $HOME of `env` when set and not empty, else the home directory
/// of the current user's account record. When both fail, both causes joined, the
/// environment's first ("$HOME is not defined", then the account lookup's).
quorix::Result<std::string> UserHomeDir(const quorix::Environment& env);

/// The home directory joined with ".quorix"; the home-directory error unchanged.
quorix::Result<std::string> GetAbsoluteDefaultConfigDir(const quorix::Environment& env);

/// The home directory joined with ".quorix/config.yaml"; the home-directory error unchanged.
quorix::Result<std::string> GetDefaultConfigPath(const quorix::Environment& env);

/// `path` with a leading "~" (alone, or followed by "/") replaced by the home directory.
/// An empty path, or one that does not begin with "~", comes back unchanged; "~name..."
/// fails with "cannot expand user-specific home dir".
quorix::Result<std::string> ExpandHomeDir(std::string_view path, const quorix::Environment& env);

/// `a` and `b` joined with "/" and cleaned; an empty part is left out.
std::string JoinPath(std::string_view a, std::string_view b);

/// The lexically shortest path equal to `path`: repeated "/" and "." elements dropped,
/// ".." resolved against the element before it; "" gives ".".
std::string CleanPath(std::string_view path);

/// The two home-directory lookups, replaceable so that tests can make either fail.
struct HomeLookups {
  /// The environment's home directory, or its failure.
  std::function<quorix::Result<std::string>()> from_environment;
  /// The account record's home directory, or its failure.
  std::function<quorix::Result<std::string>()> from_account;
};

/// The lookups of the running process: $HOME of `env` and the password database.
HomeLookups SystemHomeLookups(const quorix::Environment& env);

/// UserHomeDir over the given lookups.
quorix::Result<std::string> UserHomeDirFrom(const HomeLookups& lookups);

}  // namespace quorix::fs

#endif  // QUORIX_BASE_FS_PATHS_H_
