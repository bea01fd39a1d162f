#include "cli/commands/tunnel/connect.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>

#include "base/text.h"
#include "cli/app/deps/command_io.h"
#include "cli/app/deps/run_with_deps.h"
#include "cli/commands/tunnel/dial.h"
#include "cli/commands/tunnel/signal_cancel.h"
#include "cli/commands/tunnel/ssh_config.h"
#include "cli/commands/tunnel/stream_copy.h"
#include "cli/core/annotations.h"
#include "cli/core/args.h"
#include "cli/core/command_run.h"
#include "cli/runtime/errors/errors.h"
#include "proto/thread.h"

namespace quorix::cli::tunnel {
namespace {

using vosdk::conn::CallContext;

Error Interrupted() { return errors::NewCancelledByUserError(Error("interrupted")); }

bool Cancelled(const CallContext& ctx) {
  Status s = ctx.Err();
  return !s && s.error().Is<vosdk::conn::ContextCanceledError>();
}

Error ClassifyDialError(const Error& e) {
  if (e.Is<DnsError>()) return errors::NewConnectionError(Error::Wrap("DNS resolution failed", e));
  return errors::NewConnectionError(Error::Wrap("TCP connection failed", e));
}

// Counts the forwarding tasks of a listener, which waits for all of them.
class WaitGroup {
 public:
  void Add() {
    std::lock_guard lock(mu_);
    ++count_;
  }
  void Done() {
    std::lock_guard lock(mu_);
    if (--count_ == 0) cv_.notify_all();
  }
  void Wait() {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] { return count_ == 0; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int count_ = 0;
};

void Forward(const ConnectOptions& options, const TlsClient& client, const CallContext& ctx, int fd,
             Diagnostics& diag) {
  SocketStream local(fd);
  auto edge = DialEdge(options, client, ctx, diag);
  if (!edge) {
    if (!Cancelled(ctx)) {
      diag.Line("connection from " + local.RemoteAddress() + ": " + edge.error().Message());
    }
    return;
  }
  auto [down, up] = BidirectionalCopy(ctx, local, **edge);
  if (!Cancelled(ctx)) {
    if (auto err = ClassifyStreamEnd(down, up.err)) {
      diag.Line("connection from " + local.RemoteAddress() + ": " + err->Message());
    }
  }
  (*edge)->Close();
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

std::string ConnectOptions::ServerName() const {
  if (!sni.empty()) return sni;
  if (auto hp = SplitHostPort(addr)) return hp->host;
  return addr;
}

void Diagnostics::Line(const std::string& line) {
  std::lock_guard lock(mu_);
  out_ << line + "\n";
  out_.flush();
}

Result<std::unique_ptr<TlsStream>> DialEdge(const ConnectOptions& options, const TlsClient& client,
                                            const CallContext& ctx, Diagnostics& diag) {
  if (options.insecure) {
    diag.Line("WARNING: --insecure: TLS certificate verification is disabled for this connection");
  }
  auto [dial_ctx, release] = ctx.WithTimeout(options.connect_timeout);
  auto fd = DialTCP(dial_ctx, options.addr);
  if (!fd) {
    if (fd.error().Is<vosdk::conn::ContextCanceledError>()) return Fail(Interrupted());
    return Fail(ClassifyDialError(fd.error()));
  }
  net::Waker cancelled;
  auto registration = dial_ctx.OnCancel([&cancelled] { cancelled.Raise(); });
  auto tls = client.Handshake(*fd, options.ServerName(), *dial_ctx.Deadline(), &cancelled);
  if (!tls) {
    const Error& e = tls.error();
    if (e.Is<vosdk::conn::ContextCanceledError>()) return Fail(Interrupted());
    if (e.Is<CertificateVerificationError>()) {
      return Fail(errors::NewConnectionError(
          Error::Wrap("TLS certificate verification failed for " + options.addr, e)));
    }
    return Fail(errors::NewConnectionError(
        Error::Wrap("TLS handshake with " + options.addr + " failed", e)));
  }
  return tls;
}

Status RunStdio(const ConnectOptions& options, const TlsClient& client, const CallContext& ctx,
                int in_fd, int out_fd, Diagnostics& diag) {
  auto edge = DialEdge(options, client, ctx, diag);
  if (!edge) return Fail(edge.error());
  StdioStream stdio(in_fd, out_fd);
  auto [down, up] = BidirectionalCopy(ctx, stdio, **edge);
  (*edge)->Close();
  if (Cancelled(ctx)) return Fail(Interrupted());
  if (auto err = ClassifyStreamEnd(down, up.err)) return Fail(*err);
  return Ok();
}

Status RunListener(const ConnectOptions& options, const TlsClient& client, const CallContext& ctx,
                   const std::string& listen, std::ostream& out, Diagnostics& diag) {
  auto listener = ListenTCP(listen);
  if (!listener) {
    return Fail(
        errors::NewConnectionError(Error::Wrap("failed to listen on " + listen, listener.error())));
  }
  const int lfd = *listener;
  const std::string bound = LocalAddressOf(lfd);
  out << bound + "\n";
  out.flush();

  net::Waker stop;
  std::optional<Error> accept_error;
  WaitGroup tasks;
  {
    auto registration = ctx.OnCancel([&stop] { stop.Raise(); });
    for (;;) {
      if (net::WaitFd(lfd, POLLIN, &stop) == net::WaitResult::kWoken) break;
      const int conn = ::accept4(lfd, nullptr, nullptr, SOCK_CLOEXEC);
      if (conn < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == ECONNABORTED) continue;
        accept_error = SysCallError("accept", "tcp " + bound, errno);
        break;
      }
      tasks.Add();
      quorix::proto::Thread([&, conn] {
        Forward(options, client, ctx, conn, diag);
        tasks.Done();
      }).detach();
    }
  }
  ::close(lfd);
  std::optional<Error> result;
  if (!Cancelled(ctx) && accept_error) {
    result =
        errors::NewConnectionError(Error::Wrap("accept on " + bound + " failed", *accept_error));
  }
  tasks.Wait();
  if (result) return Fail(*result);
  return Fail(Interrupted());
}

Status RunConnect(const std::string& address, const ConnectFlags& flags, const ConnectDeps& deps) {
  if (flags.connect_timeout <= std::chrono::nanoseconds::zero()) {
    return Fail(errors::NewBadInputError(
        Error("--connect-timeout must be positive, got " + FormatDuration(flags.connect_timeout))));
  }
  const ConnectOptions options{.addr = address,
                               .sni = flags.sni,
                               .insecure = flags.insecure,
                               .connect_timeout = flags.connect_timeout,
                               .root_ca_pem = std::nullopt};
  auto client = deps.new_client({.insecure = options.insecure, .root_ca_pem = std::nullopt});
  if (!client) return Fail(errors::NewConnectionError(client.error()));
  auto [ctx, cancel] = deps.ctx.WithCancel();
  std::optional<SignalCancel> signals;
  // An init-capture: clang before 16 captures no structured binding.
  if (deps.catch_signals) signals.emplace([&cancel = cancel] { cancel(); });
  Diagnostics diag(*deps.io.err);
  if (flags.stdio) return RunStdio(options, **client, ctx, deps.stdin_fd, deps.stdout_fd, diag);
  return RunListener(options, **client, ctx, flags.listen, *deps.io.out, diag);
}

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

std::unique_ptr<Command> NewConnectCommand() {
  auto cmd = std::make_unique<Command>("connect [--stdio] [--listen <addr>] <address>");
  cmd->SetAnnotation(kApiCalls, "quorix.iam.v1.TokenExchangeService");
  cmd->SetShort("Connect to a tunnel TCP service through the public edge");
  cmd->SetLong(Text::Borrowed(kConnectLong));
  cmd->SetExample(Text(ConnectExample()));
  cmd->SetArgsValidator(ExactArgs(1));
  // No profile, configuration or SDK: the default hooks do not run for it.
  cmd->SetPreRun([](CommandRun&, Args) { return Ok(); });
  cmd->SetPostRun([](CommandRun&, Args) { return Ok(); });
  auto f = std::make_shared<ConnectFlags>();
  cmd->AddFlagsBuilder([f](Command& c) {
    AddConnectFlags(c.Flags(), *f);
    c.MarkFlagsMutuallyExclusive({"stdio", "listen"});
  });
  cmd->SetRun(RunWithDeps(
      [f](CommandRun& c, Args args, const Deps&) -> Status {
        return RunConnect(args[0], *f, {.ctx = RunCallContext(c.GetContext()), .io = CommandIO(c)});
      },
      DepsNeed::kGlobalsOnly));
  return cmd;
}

}  // namespace quorix::cli::tunnel
