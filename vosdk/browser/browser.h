// Opening a URL in the user's browser: the system's URL opener, run by argument vector
// (never through a shell), with the URL as its one argument.
//
//   Result<Command> cmd = browser::NewCommand(ctx, url, env);   // "xdg-open <url>" here
//   if (cmd) Status s = browser::Run(ctx, logger, *cmd);
//
// The opener is a setting: SetOpener replaces it for the process (tests point it at a
// script or at a headless browser). The program is looked up on the PATH of the
// environment it is given, and runs in that environment: a run's, or the SDK's own.
#ifndef QUORIX_VOSDK_BROWSER_BROWSER_H_
#define QUORIX_VOSDK_BROWSER_BROWSER_H_

#include <optional>
#include <string>
#include <vector>

#include "base/environment.h"
#include "base/log.h"
#include "base/result.h"
#include "vosdk/conn/call_context.h"

namespace vosdk::browser {

/// A command ready to run: the program's path and the whole argument vector.
struct Command {
  std::string path;
  std::vector<std::string> argv;
  /// The environment it runs in.
  quorix::Environment env;
  /// The command line as text, for logs.
  std::string String() const;
};

/// The opener's argument vector before the URL: "open" on macOS, "xdg-open" elsewhere.
std::vector<std::string> DefaultOpener();
/// Replaces the opener for the process (an empty vector restores the default).
void SetOpener(std::vector<std::string> opener);

/// The opener with `url` as its last argument, to run in `env`; fails when the program is
/// not found along its PATH.
quorix::Result<Command> NewCommand(const conn::CallContext& ctx, std::string_view url,
                                   const quorix::Environment& env);

/// Runs `command` to its end, standard output and error collected together; the process
/// is killed when `ctx` ends. A failure joins the run error and the collected output.
quorix::Status Run(const conn::CallContext& ctx, const std::optional<quorix::log::Logger>& logger,
                   const Command& command);

}  // namespace vosdk::browser

#endif  // QUORIX_VOSDK_BROWSER_BROWSER_H_
