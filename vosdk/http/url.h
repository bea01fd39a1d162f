// Absolute http:// and https:// URLs as the client reads them: split into scheme, host,
// port and target, and a redirection's Location resolved against the URL it came from.
#ifndef QUORIX_VOSDK_HTTP_URL_H_
#define QUORIX_VOSDK_HTTP_URL_H_

#include <string>
#include <string_view>

#include "base/result.h"

namespace vosdk::http {

/// An absolute http:// or https:// URL, split.
struct Url {
  std::string scheme = "http";  ///< "http" or "https", in lower case
  std::string host;             ///< the host name or address (without brackets)
  std::string port;             ///< "80" (http) or "443" (https) when the URL names none
  std::string target;           ///< the path and query, "/" at least
};

/// Splits an absolute URL; fails as `parse "<url>": <reason>`, for another scheme with
/// `unsupported protocol scheme "ftp"`. A user part and a fragment are dropped.
quorix::Result<Url> ParseUrl(std::string_view url);

/// "host:port", an IPv6 address in brackets.
std::string HostPort(const Url& url);

/// The URL as sent: scheme, host, port only when it is not the scheme's, and target.
std::string UrlText(const Url& url);

/// The absolute URL of a Location field received for a request to `base`.
std::string ResolveLocation(const Url& base, std::string_view location);

}  // namespace vosdk::http

#endif  // QUORIX_VOSDK_HTTP_URL_H_
