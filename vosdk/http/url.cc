#include "vosdk/http/url.h"

#include <fmt/format.h>

#include <cctype>

#include "base/text.h"

namespace vosdk::http {
namespace {

std::string_view DefaultPort(std::string_view scheme) { return scheme == "https" ? "443" : "80"; }

std::string Bracketed(const std::string& host) {
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

}  // namespace

quorix::Result<Url> ParseUrl(std::string_view text) {
  auto fail = [&](std::string_view reason) {
    return quorix::Fail(fmt::format("parse {}: {}", quorix::Quote(text), reason));
  };
  const size_t scheme_end = text.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0)
    return fail("missing protocol scheme");
  std::string scheme(text.substr(0, scheme_end));
  for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https")
    return quorix::Fail(fmt::format("unsupported protocol scheme {}", quorix::Quote(scheme)));
  std::string_view rest = text.substr(scheme_end + 3);
  const size_t path_start = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, path_start);
  std::string_view target = path_start == std::string_view::npos ? "" : rest.substr(path_start);
  if (const size_t hash = target.find('#'); hash != std::string_view::npos)
    target = target.substr(0, hash);
  if (const size_t at = authority.rfind('@'); at != std::string_view::npos)
    authority = authority.substr(at + 1);
  Url url;
  url.scheme = scheme;
  if (!authority.empty() && authority.front() == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return fail("missing ']' in host");
    url.host = std::string(authority.substr(1, close - 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after.front() != ':') return fail("invalid port after host");
      url.port = std::string(after.substr(1));
    }
  } else {
    const size_t colon = authority.rfind(':');
    url.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) url.port = std::string(authority.substr(colon + 1));
  }
  if (url.host.empty()) return fail("missing host");
  for (char c : url.port) {
    if (!std::isdigit(static_cast<unsigned char>(c)))
      return fail(fmt::format("invalid port {}", quorix::Quote(":" + url.port)));
  }
  if (url.port.empty()) url.port = std::string(DefaultPort(url.scheme));
  url.target =
      target.empty() || target.front() == '?' ? "/" + std::string(target) : std::string(target);
  for (unsigned char c : url.target) {
    if (c <= ' ' || c == 0x7f) return fail("invalid character in URL");
  }
  return url;
}

std::string HostPort(const Url& url) { return Bracketed(url.host) + ":" + url.port; }

std::string UrlText(const Url& url) {
  const std::string authority =
      url.port == DefaultPort(url.scheme) ? Bracketed(url.host) : HostPort(url);
  return url.scheme + "://" + authority + url.target;
}

std::string ResolveLocation(const Url& base, std::string_view location) {
  if (location.find("://") != std::string_view::npos) return std::string(location);
  if (location.substr(0, 2) == "//") return base.scheme + ":" + std::string(location);
  const std::string origin = base.scheme + "://" + HostPort(base);
  if (!location.empty() && location.front() == '/') return origin + std::string(location);
  std::string dir = base.target.substr(0, base.target.find('?'));
  dir = dir.substr(0, dir.rfind('/') + 1);
  return origin + dir + std::string(location);
}

}  // namespace vosdk::http
