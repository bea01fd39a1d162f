// What gRPC is asked to dial for an address: the one rule for an address without a port.
//
// An address is "host:port", "[v6]:port", or the address of one of the dialler's own
// schemes ("dns:///h:443", "unix:/run/q.sock", "ipv4:…"), which is its to read. A host
// without a port is dialled at 443, the platform's port, whatever the host is: gRPC itself
// took a name to 443 but an IP address to port 0.
//
//   DialTarget("127.0.0.1")      // "127.0.0.1:443"
//   DialTarget("[::1]")          // "[::1]:443"
//   DialTarget("unix:/q.sock")   // "unix:/q.sock"
#ifndef QUORIX_VOSDK_CONN_DIAL_TARGET_H_
#define QUORIX_VOSDK_CONN_DIAL_TARGET_H_

#include <optional>
#include <string>
#include <string_view>

#include "vosdk/conn/address.h"

namespace vosdk::conn {

/// The port an address without one is dialled at.
inline constexpr std::string_view kDefaultPort = "443";

/// A host and its port as dialled: the host without brackets, the port as written.
struct HostPort {
  std::string host;
  std::string port;
};

/// The port of a "host:port" or "[v6]:port" address, when it has one (it may be empty, as
/// in "h:"); none for a host alone, a bare IPv6 address or an address of a dialler scheme.
std::optional<std::string_view> PortOf(std::string_view address);

/// The host and port `address` is dialled at, the port 443 when it has none; none for an
/// address of a dialler scheme or an empty one.
std::optional<HostPort> DialHostPort(std::string_view address);

/// The host and port of the server `address` names, as the proxy rule takes it:
/// DialHostPort's, and for a "dns:[//authority]/host[:port]" address the host it resolves
/// (at 443 without a port); none for the other dialler schemes (a socket, a list of
/// addresses), which no proxy serves.
std::optional<HostPort> ServerHostPort(std::string_view address);

/// "host:port", the host bracketed when it is an IPv6 address.
std::string HostPortText(const HostPort& at);

/// The target gRPC dials for `address`: with ":443" when it has no port.
std::string DialTarget(std::string_view address);

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_DIAL_TARGET_H_
