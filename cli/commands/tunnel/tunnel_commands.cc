#include "cli/commands/tunnel/tunnel_commands.h"

#include <string_view>

#include "cli/app/deps/command_io.h"
#include "cli/app/deps/deps.h"
#include "cli/commands/tunnel/connect.h"
#include "cli/commands/tunnel/ssh_config.h"
#include "cli/core/args.h"
#include "cli/core/executable_path.h"

namespace quorix::cli::tunnel {
namespace {

Command* Child(Command& parent, std::string_view name) {
  for (const auto& c : parent.Commands()) {
    if (c->Name() == name) return c.get();
  }
  return nullptr;
}

// `text` with every asterisk escaped for the Markdown help.
std::string EscapeAsterisks(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '*') out += '\\';
    out += c;
  }
  return out;
}

constexpr std::string_view kExampleSSHHost = "ssh-e00k3x7n2p9q.tunnel.eu-north1.quorix.cloud";

std::string SSHConfigLong() {
  return "Install a managed block into ~/.ssh/config so that SSH to any tunnel route\n"
         "hostname works with no per-tunnel setup:\n"
         "\n"
         "    Host " +
         EscapeAsterisks(kTunnelRouteHostPattern) +
         "\n"
         "        Port 443\n"
         "        ProxyCommand \"\\<path to this binary\\>\" tunnel connect --stdio %h:%p\n"
         "        ServerAliveInterval 30\n"
         "\n"
         "After one run, ssh, scp, sftp, and rsync -e ssh to\n"
         "\\<service\\>-\\<weakid\\>.tunnel.\\<region\\>.quorix.cloud just work: the\n"
         "hostname itself carries everything the tunnel edge needs to route.\n"
         "\n"
         "A re-run replaces the managed block in place and never duplicates it.\n"
         "The block goes above the first Host or Match entry because ssh takes the first\n"
         "obtained value for each option, so an earlier Host or Match block would shadow it;\n"
         "global options and Include lines that lead the file stay above it, so they\n"
         "still apply to every host.";
}

std::string SSHConfigExample() {
  const std::string fence = "```";
  return "\n**Install the block once, then SSH through the tunnel**\n" + fence +
         "\n$ {{ .CLIName }} tunnel ssh-config\n$ ssh ubuntu@" + std::string(kExampleSSHHost) +
         "\n" + fence + "\n\n**Only print the block and change nothing**\n" + fence +
         "\n$ {{ .CLIName }} tunnel ssh-config --print\n" + fence +
         "\n\n**Remove the block; the rest of the file stays the same**\n" + fence +
         "\n$ {{ .CLIName }} tunnel ssh-config --remove\n" + fence + "\n";
}

constexpr std::string_view kExamplePgHost = "pg-e00k3x7n2p9q.tunnel.eu-north1.quorix.cloud";

constexpr std::string_view kConnectLong =
    "Connect to a tunnel TCP service through the public edge.\n"
    "\n"
    "The argument is the tunnel route address <service>-<weakid>.<domain>:<port>\n"
    "and is passed to the dialer as-is. The host part is sent as the TLS server\n"
    "name (SNI), which is how the edge routes the connection; --sni overrides it,\n"
    "e.g. when connecting to an IP address directly. The server certificate is\n"
    "verified against the system roots by default.\n"
    "\n"
    "The command performs no API calls and does not require a configured profile.\n"
    "\n"
    "By default the command is a local port forwarder: it binds --listen\n"
    "(127.0.0.1:0 unless set), prints the actual bound address to stdout as a\n"
    "single line, and forwards every accepted connection through its own TLS\n"
    "connection to the edge. It runs until interrupted; active connections are\n"
    "closed on shutdown.\n"
    "\n"
    "With --stdio the process instead becomes a byte pipe suitable as an SSH\n"
    "ProxyCommand: stdout carries tunnel bytes exclusively, and all diagnostics\n"
    "go to stderr.";

std::string ConnectExample() {
  const std::string ssh_host(kExampleSSHHost);
  return "\n```\n"
         "# SSH to a VM behind a tunnel (service \"ssh\" targeting 127.0.0.1:22)\n"
         "$ ssh -o ProxyCommand='{{ .CLIName }} tunnel connect --stdio %h:%p' -p 443 ubuntu@" +
         ssh_host +
         "\n\n"
         "# Local port forward for a GUI DB client; prints the bound address (e.g. "
         "127.0.0.1:54321)\n"
         "$ {{ .CLIName }} tunnel connect " +
         std::string(kExamplePgHost) +
         ":443\n\n"
         "# Same as the first example, dialing the edge by IP address; the route is selected "
         "by --sni\n"
         "$ ssh -o ProxyCommand='{{ .CLIName }} tunnel connect --stdio --sni " +
         ssh_host + " 203.0.113.10:443' ubuntu@vm\n```\n";
}

}  // namespace

void AddConnectFlags(flags::FlagSet& fs, ConnectFlags& f) {
  fs.SetSortFlags(false);
  fs.BoolVar(&f.stdio, "stdio", false,
             "Pipe stdin/stdout to the TLS connection (for use as an SSH ProxyCommand).");
  fs.StringVar(&f.listen, "listen", "127.0.0.1:0",
               "Listener mode (the default) bind address; address is printed to stdout.");
  fs.StringVar(&f.sni, "sni", "",
               "TLS server name (SNI) to send instead of the host part of the address; the "
               "edge routes on SNI, so set this when connecting by IP address.");
  // Shadows the global --insecure, which has no effect here.
  fs.BoolVar(&f.insecure, "insecure", false,
             "Skip TLS certificate verification; prints a warning to stderr.");
  fs.DurationVar(&f.connect_timeout, "connect-timeout", std::chrono::seconds(10),
                 "TCP+TLS dial timeout per connection.");
}

void AddSSHConfigFlags(flags::FlagSet& fs, SSHConfigOptions& o) {
  fs.SetSortFlags(false);
  fs.BoolVar(&o.print_only, "print", false, "Only print the ssh_config block to stdout.");
  fs.BoolVar(&o.remove, "remove", false, "Remove the managed block.");
}

std::unique_ptr<Command> NewConnectCommand() {
  auto cmd = std::make_unique<Command>("connect [--stdio] [--listen <addr>] <address>");
  cmd->SetShort("Connect to a tunnel TCP service through the public edge");
  cmd->SetLong(Text::Borrowed(kConnectLong));
  cmd->SetExample(Text(ConnectExample()));
  cmd->SetArgsValidator(ExactArgs(1));
  // No profile, configuration or SDK: the default hooks do not run for it.
  cmd->SetPreRun([](Command&, Args) { return Ok(); });
  cmd->SetPostRun([](Command&, Args) { return Ok(); });
  auto f = std::make_shared<ConnectFlags>();
  cmd->AddFlagsBuilder([f](Command& c) {
    AddConnectFlags(c.Flags(), *f);
    c.MarkFlagsMutuallyExclusive({"stdio", "listen"});
  });
  cmd->SetRun([f](Command& c, Args args) -> Status {
    RunIO io = CommandIO(c);
    return RunConnect(args[0], *f,
                      {.ctx = RunCallContext(c.GetContext()),
                       .stdin_fd = 0,
                       .stdout_fd = 1,
                       .out = io.out,
                       .err = io.err,
                       .root_ca_pem = std::nullopt,
                       .catch_signals = true});
  });
  return cmd;
}

std::unique_ptr<Command> NewSSHConfigCommand(std::function<Result<std::string>()> config_dir,
                                             std::string cli_name, std::string executable) {
  auto cmd = std::make_unique<Command>("ssh-config");
  cmd->SetShort(
      "Install an ssh_config block that routes tunnel hostnames through `tunnel connect`");
  cmd->SetLong(Text(SSHConfigLong()));
  cmd->SetExample(Text(SSHConfigExample()));
  cmd->SetArgsValidator(NoArgs);
  // The block needs no profile: a machine without a configuration can install it too.
  cmd->SetPreRun([](Command&, Args) { return Ok(); });
  cmd->SetPostRun([](Command&, Args) { return Ok(); });
  auto o = std::make_shared<SSHConfigOptions>();
  cmd->AddFlagsBuilder([o](Command& c) {
    AddSSHConfigFlags(c.Flags(), *o);
    c.MarkFlagsMutuallyExclusive({"print", "remove"});
  });
  cmd->SetRun([o, config_dir = std::move(config_dir), cli_name = std::move(cli_name),
               executable = std::move(executable)](Command& c, Args) -> Status {
    return RunSSHConfig(*o, {.config_dir = config_dir,
                             .cli_name = cli_name,
                             .executable = executable,
                             .io = CommandIO(c)});
  });
  return cmd;
}

Status OverrideCommands(Command& root) {
  Command* service = Child(root, "tunnel");
  Command* v1 = service != nullptr ? Child(*service, "v1") : nullptr;
  if (v1 == nullptr) return Fail(Error("command group \"tunnel v1\" not found"));
  if (Command* resource = Child(*v1, "tunnel")) {
    std::unique_ptr<Command> group = v1->RemoveCommand(resource);
    v1->AddCommands(group->TakeCommands());
  }
  v1->AddCommand(NewConnectCommand());
  v1->AddCommand(NewSSHConfigCommand(&DefaultConfigDir, "quorix", ExecutablePath()));
  return Ok();
}

}  // namespace quorix::cli::tunnel
