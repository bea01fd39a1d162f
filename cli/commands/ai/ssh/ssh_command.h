// `ssh <id>`: a shell inside the container of a running workload, over SSH to the machine
// that runs it, on a pseudo-terminal with the local terminal in raw mode.
//
//   quorix ai job ssh aijob-e00abc
//   quorix ai endpoint ssh aiendpoint-e00abc -i ~/.ssh/work_ed25519 --shell bash --private
//
// The kind's fetcher says where its workload runs, so the same command serves jobs,
// endpoints and Duzezos:
//
//   auto cmd = SshCommandFor("job", FetchJobOrEndpoint("job"));
//
// The command line is parsed once into SshOptions (ParseSshOptions does it alone, for
// tests); RunSsh takes them with the run's SshRunDeps.
//
// A run: the keys (the identity file alone, else the agent's and the default files'), the
// workload and its address, the connection (the host key checked against
// ~/.ssh/known_hosts, an unknown one recorded only when the user says yes), the container
// looked up among the running ones, then the shell. The terminal is restored however the
// session ends, also on SIGTERM and SIGHUP.
#ifndef QUORIX_CLI_COMMANDS_AI_SSH_SSH_COMMAND_H_
#define QUORIX_CLI_COMMANDS_AI_SSH_SSH_COMMAND_H_

#include <chrono>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/environment.h"
#include "base/log.h"
#include "base/result.h"
#include "cli/commands/ai/ssh/ssh_client.h"
#include "cli/commands/ai/ssh/ssh_target.h"
#include "cli/core/command.h"
#include "cli/core/run_io.h"
#include "cli/flags/flag_set.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/internal/iface/iface.h"

namespace quorix::cli::ai {

/// What the connection is made with. The program takes the defaults; with QUORIX_CLI_TEST=1
/// the test settings QUORIX_TEST_SSH_PORT, QUORIX_TEST_SSH_USER and
/// QUORIX_TEST_SSH_CONNECT_TIMEOUT_MS change them (SshSettingsFromEnv).
struct SshSettings {
  std::string user = "quorix";
  int port = 22;
  std::chrono::milliseconds connect_timeout{5000};
  /// The home directory ($HOME): the default keys and the known-hosts file are in its .ssh.
  std::string home;
  /// $SSH_AUTH_SOCK; empty: no agent.
  std::string agent_socket;
};

/// The settings of the run's environment `env`.
SshSettings SshSettingsFromEnv(const Environment& env);

/// What one run talks to besides the workload's machine.
struct SshRunDeps {
  /// The run's SDK, which the fetcher reads the workload with (null when the run has none).
  std::shared_ptr<vosdk::iface::SDK> sdk;
  /// The run's call context.
  vosdk::conn::CallContext ctx;
  log::Logger logger;
  /// The standard streams and the prompter of the host-key question (asked on the error
  /// stream, answered on the input).
  RunIO io;
  SshSettings settings;
};

/// The command line of `ssh <id>`, parsed once.
struct SshOptions {
  /// The positional argument, a resource ID.
  std::string id;
  /// --identity-file/-i: the one key to use, read from exactly this path.
  std::string identity_file;
  /// --shell/-s: run in the container as it stands (it may carry arguments).
  std::string shell_command = "sh";
  /// --private: the instance's private address instead of its public one.
  bool use_private = false;
};

/// --identity-file/-i, --shell/-s and --private in `fs`, bound to `options`.
void AddSshFlags(flags::FlagSet& fs, SshOptions& options);

/// The options of the command line `argv` (flags, then the ID as its first positional
/// argument; the command itself takes exactly one), parsed as the command parses them,
/// without running anything; the parse's error.
Result<SshOptions> ParseSshOptions(std::span<const std::string> argv);

/// The state of `ssh <id>` for one kind.
class SshImpl {
 public:
  SshImpl(std::string resource_kind, SshTargetFetcher fetch, SshOptions options)
      : resource_kind(std::move(resource_kind)),
        options(std::move(options)),
        fetch_(std::move(fetch)) {}

  const std::string resource_kind;
  const SshOptions options;

  /// Checks the ID, gathers the keys (before any API call), fetches the target and
  /// chooses the address.
  Status Init(const SshRunDeps& deps);
  /// Connects, checks the container, and runs the shell until it ends.
  Status RunShell(const SshRunDeps& deps);

  /// After Init: "host:port" to dial.
  const std::string& ssh_host() const { return ssh_host_; }

 private:
  Result<std::vector<SshKey>> GetSshAuth(const SshRunDeps& deps);
  Status Connect(const SshRunDeps& deps);
  Status CheckHostKey(const SshRunDeps& deps);
  Status EnsureContainerIsRunning(const SshRunDeps& deps);

  SshTargetFetcher fetch_;
  std::unique_ptr<SshClient> client_;
  std::vector<SshKey> keys_;
  std::string ip_;
  std::string ssh_host_;
};

/// The fetcher of kind "job" or "endpoint": Get of that service. Any other kind fails with
/// an internal error "unsupported ssh resource kind %q" when called.
SshTargetFetcher FetchJobOrEndpoint(std::string kind);

/// One run of `ssh <id>` of `kind` on a state of its own: Init, then RunShell.
Status RunSsh(std::string kind, SshTargetFetcher fetch, const SshOptions& options,
              const SshRunDeps& deps);

/// `ssh <id>` of `kind` over `fetch`: exactly one argument, --identity-file/-i, --shell/-s
/// and --private.
std::unique_ptr<Command> SshCommandFor(std::string kind, SshTargetFetcher fetch);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_SSH_SSH_COMMAND_H_
