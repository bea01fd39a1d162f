// `tunnel connect`: the client side of a tunnel. The edge routes a TLS connection by the
// server name the client sends; after the handshake the connection carries the service's
// bytes unchanged both ways.
//
// Listener mode binds a local address, prints it as one line and gives every accepted
// connection a TLS connection of its own to the edge until interrupted. With --stdio
// standard input and output are the stream, so the command can serve as an SSH
// ProxyCommand: standard output then carries tunnel bytes only.
#ifndef QUORIX_CLI_COMMANDS_TUNNEL_CONNECT_H_
#define QUORIX_CLI_COMMANDS_TUNNEL_CONNECT_H_

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>

#include "base/result.h"
#include "cli/commands/tunnel/tls_stream.h"
#include "cli/core/command.h"
#include "cli/core/run_io.h"
#include "cli/flags/flag_set.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::tunnel {

/// The settings of one run (read-only once built).
struct ConnectOptions {
  std::string addr;  ///< the edge address to dial, passed to the dialer as it is
  std::string sni;   ///< --sni; empty: the host part of `addr`
  bool insecure = false;
  std::chrono::nanoseconds connect_timeout = std::chrono::seconds(10);  ///< TCP and TLS
  /// Trust anchors (PEM) for the edge's certificate; none: the system roots.
  std::optional<std::string> root_ca_pem;

  /// `sni`, else the host of `addr` (without IPv6 brackets), else `addr` whole.
  std::string ServerName() const;
};

/// The command's flags.
struct ConnectFlags {
  bool stdio = false;
  std::string listen = "127.0.0.1:0";
  std::string sni;
  bool insecure = false;
  std::chrono::nanoseconds connect_timeout = std::chrono::seconds(10);
};

/// Diagnostics shared by the tasks of a run: each line is one write.
class Diagnostics {
 public:
  explicit Diagnostics(std::ostream& out) : out_(out) {}
  void Line(const std::string& line);

 private:
  std::mutex mu_;
  std::ostream& out_;
};

/// One edge connection: the insecure warning (every connection), the TCP connect and the
/// TLS handshake under one `connect_timeout`. Errors are of kind ConnectionError ("DNS
/// resolution failed: …", "TCP connection failed: …", "TLS certificate verification
/// failed for <addr>: …", "TLS handshake with <addr> failed: …") or, when `ctx` is
/// cancelled, CancelledByUserError ("interrupted").
Result<std::unique_ptr<TlsStream>> DialEdge(const ConnectOptions& options, const TlsClient& client,
                                            const vosdk::conn::CallContext& ctx, Diagnostics& diag);

/// One edge connection piped to `in_fd` and `out_fd` until both directions end.
Status RunStdio(const ConnectOptions& options, const TlsClient& client,
                const vosdk::conn::CallContext& ctx, int in_fd, int out_fd, Diagnostics& diag);

/// Listens on `listen`, prints the bound address as one line on `out` and forwards every
/// accepted connection until `ctx` is cancelled ("interrupted") or an accept fails;
/// waits for every forwarded connection before it returns. Always an error.
Status RunListener(const ConnectOptions& options, const TlsClient& client,
                   const vosdk::conn::CallContext& ctx, const std::string& listen,
                   std::ostream& out, Diagnostics& diag);

/// Makes the TLS client of a run's edge connections.
using TlsClientMaker = std::function<Result<std::shared_ptr<TlsClient>>(const TlsSettings&)>;

/// What a run of the command needs.
struct ConnectDeps {
  vosdk::conn::CallContext ctx;
  /// The command's streams: `out` gets the listener's address line, `err` the diagnostics.
  RunIO io;
  /// The byte pipe of --stdio: the descriptors of standard input and output, polled and
  /// copied without buffering, as a stream cannot be.
  int stdin_fd = 0;
  int stdout_fd = 1;
  /// The system roots' client by default; a test's trusts its own CA.
  TlsClientMaker new_client = &TlsClient::New;
  /// Whether SIGINT and SIGTERM cancel the run (the program's own run).
  bool catch_signals = true;
};

/// The command's action: checks --connect-timeout, then runs the chosen mode.
Status RunConnect(const std::string& address, const ConnectFlags& flags, const ConnectDeps& deps);

/// Binds the flags of `connect`, in the order help lists them, to `flags`.
void AddConnectFlags(flags::FlagSet& fs, ConnectFlags& flags);

/// `connect`.
std::unique_ptr<Command> NewConnectCommand();

}  // namespace quorix::cli::tunnel

#endif  // QUORIX_CLI_COMMANDS_TUNNEL_CONNECT_H_
