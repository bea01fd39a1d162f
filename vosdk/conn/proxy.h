// The one proxy rule of every client of the program: the API calls over gRPC and the HTTP
// client over libcurl ask it, and neither library reads the proxy variables itself.
//
// The variables are the conventional ones, each in either case, the upper-case name first:
//
//   https://…, and every gRPC connection   HTTPS_PROXY, https_proxy
//   http://…                               HTTP_PROXY, http_proxy
//   the exceptions                         NO_PROXY, no_proxy
//
// The first that is set to a non-empty text decides; no other variable is read (gRPC's own
// grpc_proxy and no_grpc_proxy, libcurl's ALL_PROXY, which gave one client a proxy the
// other did not take). A proxy is an http URL ("http://[user[:password]@]host[:port]", the
// scheme "http://" when none is written, port 80 when none is); any other scheme is
// refused, naming the variable. The exceptions are a list separated by commas (blanks
// around entries ignored, names in either case): "*" for every host; a host name, which
// matches itself and its subdomains ("example.com" matches "api.example.com"); a name with
// a leading dot or "*.", which matches its subdomains only; an IP address; a CIDR range
// ("10.0.0.0/8"); each but a range with an optional port ("example.com:8443",
// "[::1]:8443"), which then must match too. Loopback hosts are proxied as others are
// unless an exception names them: a proxy the user named for loopback is theirs to choose.
#ifndef QUORIX_VOSDK_CONN_PROXY_H_
#define QUORIX_VOSDK_CONN_PROXY_H_

#include <optional>
#include <string>
#include <string_view>

#include "base/environment.h"
#include "base/result.h"

namespace vosdk::conn {

/// A proxy value that is no http proxy URL: the user's input is wrong.
struct ProxySettingError : quorix::ErrorKind {};

/// The proxy a connection goes through.
struct Proxy {
  /// "http://[user:password@]host:port", the user info as written.
  std::string url;
  /// The host and port the proxy is reached at ("[v6]:port" for an IPv6 address).
  std::string host_port;
  /// The user info decoded, "user:password", or empty: for Proxy-Authorization.
  std::string credentials;
  /// The variable that named it.
  std::string variable;
  /// The URL with its password masked, for messages: "http://alice:**@host:port"; a user
  /// without a password, which may be a token, is masked whole: "http://**@host:port".
  std::string shown;
};

/// The proxy for a connection to `host` (no brackets) and `port` by `scheme` ("https",
/// also every gRPC connection, or "http") under the variables of `env`: none to go direct.
/// A proxy value that is no http URL fails, of kind ProxySettingError: `proxy from
/// HTTPS_PROXY: "socks5://h:1" is no http URL` and the reason.
quorix::Result<std::optional<Proxy>> ProxyFor(const quorix::Environment& env,
                                              std::string_view scheme, std::string_view host,
                                              std::string_view port);

/// ProxyFor under the variables of the process (vosdk/processenv).
quorix::Result<std::optional<Proxy>> ProcessProxyFor(std::string_view scheme, std::string_view host,
                                                     std::string_view port);

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_PROXY_H_
