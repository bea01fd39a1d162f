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
// refused, naming the variable. The user info is all before the value's last "@", so a
// password may hold "@", "/", "?" or "#" as written; escapes ("%40") are decoded. The value
// is read here once, into its parts, and each client is handed the parts, never the text
// to read again. No message shows the password: a value refused shows its user info
// masked (base/url_user_info.h), and what is no port may be a password too.
//
// The exceptions are a list separated by commas (blanks around entries ignored, names in
// either case): "*" for every host; a host name, which matches itself and its subdomains
// ("example.com" matches "api.example.com"); a name with a leading dot or "*.", which
// matches its subdomains only; an IP address; a CIDR range ("10.0.0.0/8", any prefix
// length, "fd00::/7"); each but a range with an optional port ("example.com:8443",
// "[::1]:8443"), which then must match too. Loopback hosts are proxied as others are
// unless an exception names them: a proxy the user named for loopback is theirs to choose.
//
// A link-local address (169.254.0.0/16, fe80::/10) always goes direct, whatever the
// variables say: the instance metadata service answers there (169.254.169.254), on the
// machine's own link, which no proxy reaches.
//
// The rule reads the environment it is made with: a client of the program is made with a
// rule (vosdk/http/client.h, dialer.h), the run's environment in it.
#ifndef QUORIX_VOSDK_CONN_PROXY_H_
#define QUORIX_VOSDK_CONN_PROXY_H_

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/environment.h"
#include "base/result.h"

namespace vosdk::conn {

/// A proxy value that is no http proxy URL: the user's input is wrong.
struct ProxySettingError : quorix::ErrorKind {};

/// The proxy a connection goes through, in parts.
struct Proxy {
  /// The host (an IPv6 address in brackets) and port the proxy is reached at.
  std::string host;
  std::string port;
  /// The user and password, decoded; empty when the URL names none.
  std::string user;
  std::string password;
  /// The variable that named it.
  std::string variable;
  /// The URL with its password masked, for messages: "http://alice:**@host:port"; a user
  /// without a password, which may be a token, is masked whole: "http://**@host:port".
  std::string shown;

  /// "host:port".
  std::string HostPort() const { return host + ":" + port; }
  /// Whether the URL names a user (Proxy-Authorization is sent).
  bool HasCredentials() const { return !user.empty() || !password.empty(); }
  /// "user:password", what Basic credentials encode.
  std::string BasicCredentials() const { return user + ":" + password; }
};

/// The one proxy rule, over the variables of the environment it is made with.
class ProxyRule {
 public:
  explicit ProxyRule(quorix::Environment env) : env_(std::move(env)) {}

  /// The proxy for a connection to `host` (no brackets) and `port` by `scheme` ("https",
  /// also every gRPC connection, or "http"): none to go direct. A proxy value that is no
  /// http URL fails, of kind ProxySettingError: `proxy from HTTPS_PROXY: "socks5://h:1" is
  /// no http URL` and the reason.
  quorix::Result<std::optional<Proxy>> For(std::string_view scheme, std::string_view host,
                                           std::string_view port) const;

 private:
  quorix::Environment env_;
};

}  // namespace vosdk::conn

#endif  // QUORIX_VOSDK_CONN_PROXY_H_
