#include "cli/commands/tunnel/connect.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <thread>

#include "base/text.h"
#include "cli/commands/tunnel/dial.h"
#include "cli/commands/tunnel/signal_cancel.h"
#include "cli/commands/tunnel/stream_copy.h"
#include "cli/runtime/errors/errors.h"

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
      std::thread([&, conn] {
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
                               .root_ca_pem = deps.root_ca_pem};
  auto client = TlsClient::New({.insecure = options.insecure, .root_ca_pem = options.root_ca_pem});
  if (!client) return Fail(errors::NewConnectionError(client.error()));
  auto [ctx, cancel] = deps.ctx.WithCancel();
  std::optional<SignalCancel> signals;
  // An init-capture: clang before 16 captures no structured binding.
  if (deps.catch_signals) signals.emplace([&cancel = cancel] { cancel(); });
  Diagnostics diag(*deps.err);
  if (flags.stdio) return RunStdio(options, **client, ctx, deps.stdin_fd, deps.stdout_fd, diag);
  return RunListener(options, **client, ctx, flags.listen, *deps.out, diag);
}

}  // namespace quorix::cli::tunnel
