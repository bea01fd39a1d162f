// The URL handling of the log API client: a small parsed form that keeps the path in its
// escaped form (the request line carries it exactly), path-segment escaping, form escaping
// of query pairs, and the loopback test for plain-HTTP credentials.
#ifndef QUORIX_O11Y_LOKIAPI_URL_H_
#define QUORIX_O11Y_LOKIAPI_URL_H_

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace o11y::lokiapi {

struct Url {
  std::string scheme;    ///< lower case; empty for a relative URL
  std::string userinfo;  ///< escaped, without the "@"
  std::string host;      ///< host and port, as written ("[::1]:80")
  std::string path;      ///< escaped
  std::string query;     ///< escaped, without the "?"
  std::string fragment;  ///< escaped, without the "#"
  bool has_authority = false;

  /// The text form: scheme, "//", userinfo, host, path, and "?query" when not empty.
  std::string String() const;
  /// The host without port and brackets.
  std::string Hostname() const;
};

/// Parses a URL; control characters, malformed escapes and bad ports are refused with
/// `parse "<text>": ...`.
quorix::Result<Url> ParseUrl(std::string_view text);

/// Escapes `value` as one path segment: letters, digits and - _ . ~ $ & + : = @ stay,
/// every other byte becomes %XX (upper-case hex).
std::string EscapePathSegment(std::string_view value);

/// `pairs` sorted by name (pairs of one name keep their order), "name=value" joined by "&".
std::string EncodeQuery(std::vector<std::pair<std::string, std::string>> pairs);

/// Whether `hostname` is a loopback address or "localhost".
bool IsLoopbackHost(std::string_view hostname);

}  // namespace o11y::lokiapi

#endif  // QUORIX_O11Y_LOKIAPI_URL_H_
