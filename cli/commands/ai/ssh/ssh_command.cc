#include "cli/commands/ai/ssh/ssh_command.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <libssh2.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <utility>

#include "base/fs/path_error.h"
#include "base/fs/whole_read.h"
#include "base/text.h"
#include "cli/app/deps/command_io.h"
#include "cli/app/deps/deps.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/ai/common/parse_vrid.h"
#include "cli/commands/ai/ssh/channel_pump.h"
#include "cli/commands/ai/ssh/container.h"
#include "cli/commands/ai/ssh/known_hosts.h"
#include "cli/commands/ai/ssh/private_key.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/interactive/command_styling.h"
#include "cli/terminal/interactive/term/session.h"
#include "cli/terminal/interactive/term/tty.h"
#include "cli/terminal/interactive/terminal_prompter.h"
#include "quorix/ai/v1/endpoint_service.pb.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "vosdk/services/quorix/ai/v1/services.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;
namespace clients = ::vosdk::services::ai::v1;

// The terminal type and the size used when standard input is no terminal.
constexpr char kTerminalType[] = "xterm-256color";
constexpr int kDefaultRows = 24;
constexpr int kDefaultCols = 80;

// The rows and columns of the terminal on `fd`: 24 by 80 when it is no terminal; nothing
// when it is one whose size cannot be read.
std::optional<std::pair<int, int>> CurrentWinsize(int fd) {
  if (!term::IsTerminalFd(fd)) return std::pair{kDefaultRows, kDefaultCols};
  auto size = term::GetWindowSize(fd);
  if (!size) return std::nullopt;
  return std::pair{size->rows, size->cols};
}

template <typename Request, typename Client>
Result<SshTarget> Fetch(const vosdk::conn::CallContext& ctx, const Client& client,
                        std::string_view id) {
  Request request;
  request.set_id(std::string(id));
  auto resource = client->Get(ctx, request, {});
  if (!resource) return Fail(errors::NewExtraCallError(std::move(resource).error()));
  return SshTargetOf(*resource);
}

}  // namespace

SshSettings SshSettingsFromEnv(const Environment& env) {
  SshSettings s;
  s.home = env.Value("HOME");
  s.agent_socket = env.Value("SSH_AUTH_SOCK");
  if (env.Value("QUORIX_CLI_TEST") == "1") {
    if (const std::string port = env.Value("QUORIX_TEST_SSH_PORT"); !port.empty()) {
      s.port = std::atoi(port.c_str());
    }
    if (const std::string user = env.Value("QUORIX_TEST_SSH_USER"); !user.empty()) s.user = user;
    if (const std::string ms = env.Value("QUORIX_TEST_SSH_CONNECT_TIMEOUT_MS"); !ms.empty()) {
      s.connect_timeout = std::chrono::milliseconds(std::atoi(ms.c_str()));
    }
  }
  return s;
}

Result<std::vector<SshKey>> SshImpl::GetSshAuth(const SshRunDeps& deps) {
  const log::Logger& logger = deps.logger;
  std::vector<SshKey> keys;
  if (!options.identity_file.empty()) {
    logger.Debug("Reading identity file", {{"identity_file", options.identity_file}});
    auto text = quorix::fs::ReadWholeFile(options.identity_file, quorix::fs::kCredentialsFile);
    if (!text) {
      return Fail(errors::NewInvalidArgumentError(
          Error::WithCause(fmt::format("read identity file {}: {}", Quote(options.identity_file),
                                       text.error().Message()),
                           text.error())));
    }
    if (auto ok = CheckPrivateKey(*text); !ok) {
      return Fail(errors::NewInvalidArgumentError(
          Error::WithCause(fmt::format("parse identity file {}: {}", Quote(options.identity_file),
                                       ok.error().Message()),
                           ok.error())));
    }
    logger.Debug("Successfully read identity file", {{"identity_file", options.identity_file}});
    keys.push_back({.from_agent = false,
                    .agent_index = 0,
                    .name = options.identity_file,
                    .private_key = std::move(*text)});
    return keys;
  }
  const std::string& sock = deps.settings.agent_socket;
  if (!sock.empty()) {
    logger.Debug("Fetching keys from ssh-agent", {{"ssh_auth_sock", sock}});
    // An agent that cannot be reached offers nothing; the default files may still do.
    if (auto connected = client_->ConnectAgent(sock); connected) {
      auto agent_keys = client_->AgentKeys();
      if (agent_keys) {
        logger.Debug("Successfully fetched keys from ssh-agent",
                     {{"ssh_auth_sock", sock}, {"key_count", agent_keys->size()}});
        keys = std::move(*agent_keys);
      } else {
        logger.Debug("Failed to fetch keys from ssh-agent",
                     {{"ssh_auth_sock", sock}, {"error", agent_keys.error()}});
      }
    } else {
      logger.Debug("Failed to fetch keys from ssh-agent",
                   {{"ssh_auth_sock", sock}, {"error", connected.error()}});
    }
  } else {
    logger.Debug("No SSH_AUTH_SOCK environment variable set, skipping ssh-agent key retrieval");
  }
  for (const char* name : {"$HOME/.ssh/id_ed25519", "$HOME/.ssh/id_rsa"}) {
    const std::string path = deps.settings.home + std::string(std::string_view(name).substr(5));
    logger.Debug("Reading default key", {{"path", name}});
    auto text = quorix::fs::ReadWholeFile(path, quorix::fs::kCredentialsFile);
    if (!text) {
      logger.Debug("Failed to read default key, skipping...",
                   {{"path", name}, {"error", text.error()}});
      continue;
    }
    if (auto ok = CheckPrivateKey(*text); !ok) {
      logger.Debug("Failed to parse default key, skipping...",
                   {{"path", name}, {"error", ok.error()}});
      continue;
    }
    logger.Debug("Successfully read default key", {{"path", name}});
    keys.push_back(
        {.from_agent = false, .agent_index = 0, .name = path, .private_key = std::move(*text)});
  }
  return keys;
}

Status SshImpl::Init(const SshRunDeps& deps) {
  // The ID becomes part of a command line on the remote machine: only a resource ID may.
  if (auto parsed = ParseVrid(options.id); !parsed) return Fail(parsed.error());
  auto client = SshClient::New();
  if (!client) return Fail(errors::NewInternalError(client.error()));
  client_ = std::move(*client);
  auto keys = GetSshAuth(deps);
  if (!keys) return Fail(keys.error());
  if (keys->empty()) {
    return Fail(errors::NewInvalidArgumentError(
        Error("no SSH authentication methods available, try specifying private key using -i "
              "argument")));
  }
  keys_ = std::move(*keys);
  auto target = fetch_(deps.sdk, deps.ctx, options.id);
  if (!target) return Fail(target.error());
  auto host = ResolveSshHost(*target, {.kind = resource_kind,
                                       .id = options.id,
                                       .use_private = options.use_private,
                                       .port = deps.settings.port});
  if (!host) return Fail(host.error());
  ip_ = options.use_private ? target->private_ip : target->public_ip;
  ssh_host_ = std::move(*host);
  return Ok();
}

Status SshImpl::CheckHostKey(const SshRunDeps& deps) {
  auto key = client_->ServerHostKey();
  if (!key) return Fail(key.error());
  const std::string path = deps.settings.home + "/.ssh/known_hosts";
  const std::string name = KnownHostName(ip_, deps.settings.port);
  auto known = CheckKnownHost(*client_, path, ip_, deps.settings.port, *key);
  if (!known) return Fail(known.error());
  switch (*known) {
    case KnownHost::kMatch:
      return Ok();
    case KnownHost::kMismatch:
      return Fail(Error(fmt::format(
          "host key verification failed: the {} host key of {} has changed and no longer "
          "matches the one recorded in {} (it is now {}); someone could be intercepting the "
          "connection, or the machine was replaced. Remove the old entry from that file if "
          "you trust the new key",
          key->type_name, name, path, key->fingerprint)));
    case KnownHost::kNotFound:
      break;
  }
  *deps.io.err << fmt::format(
      "The authenticity of host '{}' can't be established.\n{} key fingerprint is {}.\n", name,
      key->type_name, key->fingerprint);
  deps.io.err->flush();
  Result<bool> yes =
      deps.io.prompter != nullptr
          ? deps.io.prompter->Confirm("Are you sure you want to continue connecting?", false)
          : Result<bool>(false);
  if (!yes || !*yes) {
    return Fail(Error(fmt::format("host key verification failed: {} is not a known host", name)));
  }
  if (auto added = AddKnownHost(*client_, path, ip_, deps.settings.port, *key); !added) {
    return Fail(added.error());
  }
  *deps.io.err << fmt::format("Permanently added '{}' ({}) to the list of known hosts.\n", name,
                              key->type_name);
  deps.io.err->flush();
  return Ok();
}

Status SshImpl::Connect(const SshRunDeps& deps) {
  if (auto dialed = client_->Dial(ip_, deps.settings.port, deps.settings.connect_timeout);
      !dialed) {
    return Fail(dialed.error());
  }
  if (auto checked = CheckHostKey(deps); !checked) return Fail(checked.error());
  return client_->Authenticate(deps.settings.user, keys_);
}

Status SshImpl::EnsureContainerIsRunning(const SshRunDeps& deps) {
  const log::Logger& logger = deps.logger;
  const std::string name = ContainerName(options.id, resource_kind);
  const std::string command(kListContainersCommand);
  logger.Debug("Creating SSH session");
  logger.Debug("Running command", {{"command", command}});
  auto out = client_->Output(command);
  if (!out) {
    const bool no_session = out.error().Message().starts_with("open session:");
    logger.Debug(
        no_session ? "Failed to create SSH session" : "Failed to run command and get output",
        {{"error", out.error()}, {"command", command}});
    return Fail(errors::NewInternalError(out.error()));
  }
  logger.Debug("Successfully created SSH session");
  logger.Debug("Successfully ran command", {{"command", command}});
  if (!ListHoldsContainer(*out, name)) {
    logger.Debug("Container list does not contain workload container name",
                 {{"container_name", name}, {"out", *out}});
    return Fail(errors::NewInvalidArgumentError(
        Error(fmt::format("{} {} is not running", resource_kind, options.id))));
  }
  logger.Debug("Container name found in running container list",
               {{"container_name", name}, {"out", *out}});
  return Ok();
}

Status SshImpl::RunShell(const SshRunDeps& deps) {
  const log::Logger& logger = deps.logger;
  logger.Debug("Connecting to SSH host", {{"host", ssh_host_}});
  if (auto connected = Connect(deps); !connected) {
    const Error& e = connected.error();
    if (e.Is<SshConnectError>()) {
      *deps.io.err << fmt::format("Failed to connect to {} {}\n", resource_kind, options.id)
                   << fmt::format("Make sure that the {} is running\n", resource_kind);
      deps.io.err->flush();
      return Fail(errors::NewInvalidArgumentError(e));
    }
    if (e.Is<SshAuthError>()) {
      logger.Debug("Encountered auth error when connecting using SSH",
                   {{"error", e}, {"host", ssh_host_}});
      *deps.io.err << fmt::format("Failed to authenticate to {} {}\n", resource_kind, options.id)
                   << "Make sure that correct SSH key is specified\n";
      deps.io.err->flush();
      return Fail(errors::NewInvalidArgumentError(e));
    }
    logger.Debug("Encountered unexpected error when connecting using SSH",
                 {{"error", e}, {"host", ssh_host_}});
    return Fail(errors::NewInternalError(e));
  }
  logger.Debug("Successfully connected to SSH host", {{"host", ssh_host_}});

  logger.Debug("Ensuring that workload container is running", {{"host", ssh_host_}});
  if (auto running = EnsureContainerIsRunning(deps); !running) {
    logger.Debug("Failed to ensure that container is running",
                 {{"host", ssh_host_}, {"error", running.error()}});
    return running;
  }
  logger.Debug("Ensured that workload container is running", {{"host", ssh_host_}});

  logger.Debug("Creating SSH session");
  LIBSSH2_CHANNEL* raw_channel = libssh2_channel_open_session(client_->session());
  if (raw_channel == nullptr) {
    Error e("open session: " + client_->LastError());
    logger.Debug("Failed to create session", {{"error", e}});
    return Fail(errors::NewInternalError(e));
  }
  std::unique_ptr<LIBSSH2_CHANNEL, decltype(&libssh2_channel_free)> channel(raw_channel,
                                                                            &libssh2_channel_free);
  logger.Debug("Successfully created SSH session");

  const int in_fd = deps.io.in != nullptr ? term::StreamFd(*deps.io.in) : -1;
  logger.Debug("Getting current terminal size");
  auto size = CurrentWinsize(in_fd);
  if (!size) {
    Error e("read the terminal size");
    logger.Debug("Failed to get current terminal size", {{"error", e}});
    return Fail(errors::NewInternalError(e));
  }
  const auto [rows, cols] = *size;
  logger.Debug("Got current terminal size", {{"rows", rows}, {"cols", cols}});

  const std::string modes = PtyModes();
  logger.Debug("Requesting PTY",
               {{"rows", rows}, {"cols", cols}, {"modes", "echo=1 ispeed=14400 ospeed=14400"}});
  if (libssh2_channel_request_pty_ex(channel.get(), kTerminalType, sizeof(kTerminalType) - 1,
                                     modes.data(), modes.size(), cols, rows, 0, 0) != 0) {
    Error e("request pseudo-terminal: " + client_->LastError());
    logger.Debug("Failed to request PTY", {{"error", e}});
    return Fail(e);
  }
  logger.Debug("Successfully requested PTY");

  logger.Debug("Switching terminal to raw mode", {{"stdin_fd", in_fd}});
  // The session restores the terminal on every way out, a termination signal included.
  Result<std::unique_ptr<term::TerminalSession>> terminal =
      term::IsTerminalFd(in_fd) ? term::TerminalSession::Begin({.input_fd = in_fd})
                                : Result<std::unique_ptr<term::TerminalSession>>(
                                      Fail(Error("standard input is not a terminal")));
  if (terminal) {
    termios modes_now{};
    tcgetattr(in_fd, &modes_now);
    termios raw = term::RawModes(modes_now);
    // The remote terminal does the output processing; done twice, a bare line feed that a
    // full-screen program sends would also return the cursor.
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (tcsetattr(in_fd, TCSANOW, &raw) != 0) {
      terminal = Fail(Error(std::string("enter raw mode: ") + quorix::fs::ErrnoText(errno)));
    }
  }
  if (!terminal) {
    logger.Debug("Failed to switch terminal to raw mode",
                 {{"stdin_fd", in_fd}, {"error", terminal.error()}});
    return Fail(errors::NewInternalError(terminal.error()));
  }
  logger.Debug("Successfully switched terminal to raw mode", {{"stdin_fd", in_fd}});

  int resize_pipe[2] = {-1, -1};
  if (::pipe2(resize_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    return Fail(errors::NewInternalError(
        Error("watch terminal resizes: " + std::string(quorix::fs::ErrnoText(errno)))));
  }
  struct PipeCloser {
    int* fds;
    ~PipeCloser() {
      ::close(fds[0]);
      ::close(fds[1]);
    }
  } pipe_closer{resize_pipe};
  term::SignalRoute resizes({SIGWINCH}, resize_pipe[1]);
  logger.Debug("Started watching for terminal resizes");

  const std::string container = ContainerName(options.id, resource_kind);
  const std::string command = ExecShellCommand(container, options.shell_command);
  logger.Debug("Starting shell command in container using docker exec",
               {{"container_name", container}, {"command", command}});
  if (libssh2_channel_exec(channel.get(), command.c_str()) != 0) {
    Error e("start the shell: " + client_->LastError());
    logger.Debug("Failed to execute shell command",
                 {{"error", e}, {"container_name", container}, {"command", command}});
    return Fail(e);
  }
  logger.Debug("Successfully started docker exec",
               {{"container_name", container}, {"command", command}});

  auto ended = PumpChannel(*client_, channel.get(),
                           {.in_fd = in_fd,
                            .out = deps.io.out,
                            .err = deps.io.err,
                            .resize_fd = resize_pipe[0],
                            .window_size = [in_fd] { return CurrentWinsize(in_fd); }});
  (*terminal)->End();
  if (!ended) {
    logger.Debug("Error when awaiting shell command completion",
                 {{"command", command}, {"error", ended.error()}});
    return Fail(errors::NewInternalError(ended.error()));
  }
  if (!ended->signal.empty() || ended->status.value_or(0) != 0) {
    const std::string how = !ended->signal.empty() ? "signal " + ended->signal
                                                   : fmt::format("exit status {}", *ended->status);
    logger.Debug("Remote SSH command exited with expected exit error",
                 {{"command", command}, {"error", how}});
  }
  return Ok();
}

SshTargetFetcher FetchJobOrEndpoint(std::string kind) {
  return [kind = std::move(kind)](const std::shared_ptr<vosdk::iface::SDK>& sdk,
                                  const vosdk::conn::CallContext& ctx,
                                  std::string_view id) -> Result<SshTarget> {
    if (kind != "job" && kind != "endpoint") {
      return Fail(errors::NewInternalError(
          Error(fmt::format("unsupported ssh resource kind {}", Quote(kind)))));
    }
    if (sdk == nullptr) {
      return Fail(errors::NewInternalError(Error("SDK is not initialized")));
    }
    if (kind == "job") return Fetch<pb::GetJobRequest>(ctx, clients::NewJobService(sdk), id);
    return Fetch<pb::GetEndpointRequest>(ctx, clients::NewEndpointService(sdk), id);
  };
}

void AddSshFlags(flags::FlagSet& fs, SshOptions& options) {
  fs.StringVar(&options.identity_file, {"identity-file", 'i'}, "",
               "Identity file to use for SSH authentication.");
  fs.StringVar(&options.shell_command, {"shell", 's'}, "sh",
               "Shell command to use inside container, default is sh.");
  fs.BoolVar(&options.use_private, "private", false,
             "If set, the private IP will be used to connect.");
}

Result<SshOptions> ParseSshOptions(std::span<const std::string> argv) {
  // The flags are bound to these options; the result is a copy.
  auto options = std::make_unique<SshOptions>();
  flags::FlagSet fs("ssh");
  AddSshFlags(fs, *options);
  if (Status s = fs.Parse(argv); !s) return Fail(std::move(s).error());
  if (!fs.Args().empty()) options->id = fs.Args()[0];
  return *options;
}

Status RunSsh(std::string kind, SshTargetFetcher fetch, const SshOptions& options,
              const SshRunDeps& deps) {
  SshImpl impl(std::move(kind), std::move(fetch), options);
  if (auto ok = impl.Init(deps); !ok) return ok;
  return impl.RunShell(deps);
}

std::unique_ptr<Command> SshCommandFor(std::string kind, SshTargetFetcher fetch) {
  auto options = std::make_shared<SshOptions>();
  auto cmd = std::make_unique<Command>("ssh <id>");
  cmd->SetAnnotation(
      kApiCalls, "quorix.ai.v1.JobService quorix.ai.v1.EndpointService quorix.ai.v1.DuzezoService");
  cmd->SetShort(fmt::format("Run shell in the specified {}.", kind));
  cmd->SetArgsValidator(ExactArgs(1));
  cmd->AddFlagsBuilder([options](Command& c) { AddSshFlags(c.Flags(), *options); });
  cmd->SetRun(RunWithDeps([options, kind = std::move(kind), fetch = std::move(fetch)](
                              CommandRun& c, Args args, const Deps& deps) -> Status {
    options->id = std::string(args[0]);
    RunIO io = CommandIO(c);
    SshSettings settings = SshSettingsFromEnv(io.env);
    SshRunDeps run{.sdk = deps.sdk,
                   .ctx = RunCallContext(c.GetContext()),
                   .logger = deps.logger,
                   .io = std::move(io),
                   .settings = std::move(settings)};
    // The host-key question goes beside the other messages, on the error stream.
    run.io.prompter =
        std::make_shared<interactive::TerminalPrompter>(*run.io.in, *run.io.err, io::StylingOf(c));
    return RunSsh(kind, fetch, *options, run);
  }));
  return cmd;
}

}  // namespace quorix::cli::ai
