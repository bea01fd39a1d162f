// `tunnel ssh-config`: the managed block of the user's SSH client configuration that sends
// every tunnel route host through `tunnel connect --stdio`.
//
//   # BEGIN quorix-tunnel managed block (quorix tunnel ssh-config)
//   Host *.tunnel.*.quorix.cloud
//       Port 443
//       ProxyCommand "/usr/local/bin/quorix" tunnel connect --stdio %h:%p
//       ServerAliveInterval 30
//   # END quorix-tunnel managed block
//
// ssh takes the first value it obtains for each option, so the block stands above every
// Host or Match entry of the file; the global options and Include lines that lead the file
// stay above it too, since below the block's Host line they would apply to tunnel hosts
// only. A re-run replaces the block in place; the file is rewritten under its lock and
// atomically, through a symbolic link to its target.
#ifndef QUORIX_CLI_COMMANDS_TUNNEL_SSH_CONFIG_H_
#define QUORIX_CLI_COMMANDS_TUNNEL_SSH_CONFIG_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/environment.h"
#include "base/result.h"
#include "cli/core/command.h"
#include "cli/core/run_io.h"
#include "cli/flags/flag_set.h"

namespace quorix::cli::tunnel {

/// The SSH host pattern of every tunnel route host name: the route label
/// (`<service>-<weakid>`), the route zone, the region and the platform's domain.
inline constexpr std::string_view kTunnelRouteHostPattern = "*.tunnel.*.quorix.cloud";

/// A route host of the commands' examples.
inline constexpr std::string_view kExampleSSHHost =
    "ssh-e00k3x7n2p9q.tunnel.eu-north1.quorix.cloud";

inline constexpr std::string_view kBeginMarker = "# BEGIN quorix-tunnel managed block";
inline constexpr std::string_view kEndMarker = "# END quorix-tunnel managed block";

/// The six lines of the block for the program `cli_name` at `executable` (made absolute
/// and cleaned, links kept). `%` in the path is doubled, since ssh expands `%` tokens in
/// ProxyCommand; a path the quoted shell word cannot carry (a double quote, `$`, a
/// backtick, a backslash or a control character) is refused.
Result<std::string> GeneratedBlock(std::string_view cli_name, std::string_view executable);

/// Whether `line`, without white space (Unicode's, line breaks included) at either end,
/// begins with `marker` (exactly, case included).
bool IsMarkerLine(std::string_view line, std::string_view marker);

/// `content` without its managed blocks, every one of them; errors (nothing to write)
/// for a begin marker inside a block, an end marker outside one and a missing end marker.
Result<std::string> StripBlocks(std::string_view content);

/// `content` without its old blocks and with `block` above its first Host or Match entry,
/// after the leading global options and Include lines (their comments and blank lines
/// after the last of them stay below the block, with the entry they introduce).
Result<std::string> RenderInstall(std::string_view content, std::string_view block);

/// The command's flags.
struct SSHConfigOptions {
  bool print_only = false;  ///< --print
  bool remove = false;      ///< --remove
};

/// What the run needs.
struct SSHConfigDeps {
  /// The SSH configuration directory (`~/.ssh`); its error is the run's.
  std::function<Result<std::string>()> config_dir;
  std::string cli_name;
  std::string executable;
  RunIO io;
};

/// `--print` writes the block to standard output and touches nothing; otherwise the block
/// is installed into, or with `--remove` removed from, `config` in the directory. A file
/// that would not change is not written (and no directory made); a write makes the
/// directory (0700) and gives the file mode 0600.
Status RunSSHConfig(const SSHConfigOptions& options, const SSHConfigDeps& deps);

/// `$HOME/.ssh` of `env`; an error when HOME is unset or empty.
Result<std::string> DefaultConfigDir(const Environment& env);

/// Binds the flags of `ssh-config`, in the order help lists them, to `options`.
void AddSSHConfigFlags(flags::FlagSet& fs, SSHConfigOptions& options);

/// `ssh-config`, writing into the directory `config_dir` gives (when null, DefaultConfigDir of
/// the run's environment), with the block naming the program `cli_name` at `executable`.
std::unique_ptr<Command> NewSSHConfigCommand(std::function<Result<std::string>()> config_dir,
                                             std::string cli_name, std::string executable);

}  // namespace quorix::cli::tunnel

#endif  // QUORIX_CLI_COMMANDS_TUNNEL_SSH_CONFIG_H_
