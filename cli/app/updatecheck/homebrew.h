// Installations made by the Homebrew package manager: found from the executable's
// resolved path (…/Cellar/quorix/<version>/… for a formula, …/Caskroom/quorix/… for a
// cask), asked for a newer version with `brew outdated --json=v2`, and upgraded with
// `brew upgrade`.
#ifndef QUORIX_CLI_APP_UPDATECHECK_HOMEBREW_H_
#define QUORIX_CLI_APP_UPDATECHECK_HOMEBREW_H_

#include <chrono>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "base/environment.h"
#include "base/result.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::updatecheck {

struct CheckResult {
  /// A published version differs from the running one.
  bool outdated = false;
  /// That version; empty when not outdated.
  std::string update_to;

  bool operator==(const CheckResult&) const = default;
};

enum class HomebrewKind { kFormula, kCask };

struct HomebrewInstallation {
  HomebrewKind kind = HomebrewKind::kFormula;
  /// The directory above Cellar or Caskroom.
  std::string prefix;
  /// The Homebrew program to run: <prefix>/bin/brew when that is an executable file,
  /// else `brew` found on PATH (a tree whose own program has moved).
  std::string brew;
  /// The run's environment, which brew runs in.
  Environment env;

  /// "--formula" or "--cask".
  std::string_view KindFlag() const;
};

/// The installation that holds `resolved_path` (all symbolic links resolved), if any;
/// `brew` is looked for along the PATH of `env`, and runs in it.
std::optional<HomebrewInstallation> DetectHomebrew(std::string_view resolved_path,
                                                   const Environment& env);

/// Runs `brew outdated --json=v2 --formula|--cask quorix` with HOMEBREW_NO_AUTO_UPDATE=1
/// within `limit` (the child is killed when it runs out, or when `ctx` ends) and reads
/// the answer; see the version check for the rules.
Result<CheckResult> CheckHomebrew(const vosdk::conn::CallContext& ctx,
                                  const HomebrewInstallation& installation,
                                  std::chrono::milliseconds limit = std::chrono::seconds(5));

/// Reads the JSON of `brew outdated --json=v2` for an installation of `kind` that ended
/// with `exit_status` (0 or 1).
Result<CheckResult> ParseHomebrewOutdated(std::string_view json, HomebrewKind kind,
                                          int exit_status);

/// Runs `brew upgrade --formula|--cask quorix`, its output passed to `out` and `err_out`,
/// until it ends or `ctx` does. A failure names the run ("/opt/homebrew/bin/brew upgrade
/// --cask quorix: exit status 1", "…: cannot start: no such file or directory").
Status UpgradeHomebrew(const vosdk::conn::CallContext& ctx,
                       const HomebrewInstallation& installation, std::ostream& out,
                       std::ostream& err_out);

}  // namespace quorix::cli::updatecheck

#endif  // QUORIX_CLI_APP_UPDATECHECK_HOMEBREW_H_
