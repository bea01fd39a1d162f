// The tool's version and the user agent it shows every server.
//
//   Version(false)  "0.12.295"
//   Version(true)   "Quorix CLI 0.12.295 2026-10-22T08-23-45Z linux/amd64"
//   UserAgent()     "quorix-cli/0.12.295 (agent/codex; notty)", after the prefix from
//                   QUORIX_CLI_USER_AGENT_PREFIX when one is set
//
// Both return their text together with an error: a build without a valid version still
// answers "unknown", and an invalid prefix still leaves a usable user agent.
#ifndef QUORIX_CLI_APP_VERSION_VERSION_H_
#define QUORIX_CLI_APP_VERSION_VERSION_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/result.h"

namespace quorix::cli::version {

/// The variable whose value goes in front of the user agent.
inline constexpr std::string_view kUserAgentPrefixEnv = "QUORIX_CLI_USER_AGENT_PREFIX";
/// The longest prefix accepted, in bytes.
inline constexpr size_t kMaxUserAgentPrefixBytes = 1024;

/// A text and, when something went wrong, the error (the text is usable either way).
struct VersionText {
  std::string text;
  std::optional<Error> error;
};

/// What a build is stamped with.
struct BuildInfo {
  std::string_view marker;
  std::string_view version;
  std::string_view build_time;
  std::string_view os;
  std::string_view arch;
};

/// This build's stamp, with the operating system and processor it was compiled for.
BuildInfo CurrentBuild();

/// The operating system and processor names of the build target ("linux", "amd64").
std::string_view TargetOS();
std::string_view TargetArch();

/// Whether `text` is a semantic version: major.minor.patch, then an optional
/// "-pre.release" and an optional "+build" part.
bool IsSemanticVersion(std::string_view text);

/// The version, or with `full` the line "Quorix CLI <version> <build time> <os>/<arch>".
/// "unknown" and the error "Unknown version" for a build without a valid version.
VersionText Version(bool full);
VersionText VersionOf(const BuildInfo& build, bool full);

/// The user agent: "quorix-cli/<version> (agent/<slug>; tty|notty)" after the prefix of
/// QUORIX_CLI_USER_AGENT_PREFIX and a blank. An invalid prefix is left out and reported as
/// a BadInputError; a build without a version reports "get cli short version error: …".
VersionText UserAgent();

/// Checks a user-agent prefix: empty, or at most 1024 bytes of blank-separated lower-case
/// products with optional "/versions" and "(key; key/value)" comments.
Status ValidateUserAgentPrefix(std::string_view prefix);

}  // namespace quorix::cli::version

#endif  // QUORIX_CLI_APP_VERSION_VERSION_H_
