// TCP dialing and listening for tunnels: "host:port" addresses as the usual network
// libraries read them, name resolution that a deadline and a cancellation bound, and
// errors that tell a failed name lookup apart from a failed connect.
//
//   auto fd = DialTCP(ctx, "ssh-e00a.tunnel.eu-north1.quorix.cloud:443");
//   if (!fd && fd.error().Is<DnsError>()) ...
#ifndef QUORIX_CLI_COMMANDS_TUNNEL_DIAL_H_
#define QUORIX_CLI_COMMANDS_TUNNEL_DIAL_H_

#include <string>
#include <string_view>

#include "base/result.h"
#include "vosdk/conn/call_context.h"

namespace quorix::cli::tunnel {

/// A failed name lookup ("lookup <host>: <reason>").
struct DnsError : ErrorKind {};

struct HostPort {
  std::string host;
  std::string port;
};

/// Splits "host:port", "[v6]:port" or "[v6%zone]:port"; errors ("address x: missing port
/// in address", "… too many colons in address", "… missing ']' in address") otherwise.
Result<HostPort> SplitHostPort(std::string_view address);

/// "host:port", with brackets around a host that holds a colon.
std::string JoinHostPort(std::string_view host, std::string_view port);

/// A connected TCP socket (blocking mode unspecified) to `address`, trying each resolved
/// address in turn until `ctx`'s deadline. Errors: "lookup <host>: …" of kind DnsError;
/// "dial tcp <address>: i/o timeout" at the deadline; "dial tcp <ip:port>: connect: …";
/// ContextCanceled() when `ctx` is cancelled.
Result<int> DialTCP(const vosdk::conn::CallContext& ctx, std::string_view address);

/// A listening TCP socket on `address` ("127.0.0.1:0"; an empty host is every interface).
/// Errors: "listen tcp <address>: <step>: <reason>" and lookup errors.
Result<int> ListenTCP(std::string_view address);

}  // namespace quorix::cli::tunnel

#endif  // QUORIX_CLI_COMMANDS_TUNNEL_DIAL_H_
