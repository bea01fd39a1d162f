// Where published versions of the client live: the release artifacts endpoint.
//
//   <base>stable                           the stable version text
//   <base><version>/<os>/<arch>/quorix     the executable of a version
//   <base><version>/<os>/<arch>/quorix.sha256
//                                          its SHA-256 digest (hex, optionally followed by
//                                          white space and a file name)
//
// The base ends in "cli/release/". Its default is set by the build (CMake cache variable
// QUORIX_RELEASE_BASE_URL); QUORIX_RELEASE_BASE_URL in the environment overrides it at run
// time (tests point it at a loopback server). It must be https, or plain http to a
// loopback host: the client replaces itself with what it downloads from there. The
// release client follows redirections (a release host may hand downloads to another
// host) under the same rule: at most 10, never from https to http, and only to https or
// to plain http on a loopback host.
#ifndef QUORIX_CLI_APP_UPDATECHECK_RELEASE_H_
#define QUORIX_CLI_APP_UPDATECHECK_RELEASE_H_

#include <memory>
#include <string>
#include <string_view>

#include "base/environment.h"
#include "base/result.h"
#include "vosdk/http/client.h"

namespace quorix::cli::updatecheck {

/// The environment variable that overrides the build's release base URL.
inline constexpr std::string_view kReleaseBaseURLEnv = "QUORIX_RELEASE_BASE_URL";

/// The release base URL (kReleaseBaseURLEnv of `vars`, else the build's), ending in "/"; an
/// error for a base that is neither https nor http to a loopback host.
Result<std::string> ReleaseBaseURL(const Environment& vars);

/// Checks a base URL and adds the final "/" when it is missing.
Result<std::string> ValidateReleaseBaseURL(std::string_view base);

/// The operating-system and architecture path elements of this build ("linux",
/// "x86_64").
std::string_view ReleaseOS();
std::string_view ReleaseArch();

/// `base` + "stable".
std::string StableVersionURL(std::string_view base);

/// The executable's URL for `version`. The version comes from the server, so it must be
/// one path element of letters, digits, ".", "-", "+" and "_" (not "." or "..").
Result<std::string> BinaryURL(std::string_view base, std::string_view version);

/// The digest's URL beside a binary URL.
std::string DigestURL(std::string_view binary_url);

/// Whether a release URL may be fetched from `url`: https, or http to a loopback host.
Status CheckReleaseURL(const vosdk::http::Url& url);

/// The options of the release endpoint's client: the web services' (`ca_file` as there)
/// with redirections followed under the rule of the file comment.
vosdk::http::ClientOptions ReleaseClientOptions(std::string ca_file = {});

/// A client of ReleaseClientOptions() through the proxies of the run's `env`.
std::shared_ptr<vosdk::http::Client> ReleaseClient(const Environment& env);

}  // namespace quorix::cli::updatecheck

#endif  // QUORIX_CLI_APP_UPDATECHECK_RELEASE_H_
