#include "o11y/lokiapi/url.h"

#include <arpa/inet.h>
#include <fmt/format.h>

#include <algorithm>
#include <cctype>

#include "base/percent_encoding.h"
#include "base/text.h"

namespace o11y::lokiapi {
namespace {

using quorix::Error;
using quorix::Fail;

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Checks the percent escapes of `part`.
bool ValidEscapes(std::string_view part) {
  for (size_t i = 0; i < part.size(); ++i) {
    if (part[i] != '%') continue;
    if (i + 2 >= part.size()) return false;
    if (!IsHex(part[i + 1]) || !IsHex(part[i + 2])) return false;
    i += 2;
  }
  return true;
}

}  // namespace

std::string Url::String() const {
  std::string out;
  if (!scheme.empty()) out += scheme + ":";
  if (has_authority || !host.empty()) {
    out += "//";
    if (!userinfo.empty()) out += userinfo + "@";
    out += host;
  }
  out += path;
  if (!query.empty()) out += "?" + query;
  return out;
}

std::string Url::Hostname() const {
  std::string_view h = host;
  if (!h.empty() && h.front() == '[') {
    size_t close = h.find(']');
    return std::string(h.substr(1, close == std::string_view::npos ? h.size() - 1 : close - 1));
  }
  size_t colon = h.rfind(':');
  if (colon != std::string_view::npos) h = h.substr(0, colon);
  return std::string(h);
}

quorix::Result<Url> ParseUrl(std::string_view text) {
  auto bad = [&](std::string_view why) {
    return Fail(Error(fmt::format("parse {}: {}", quorix::Quote(text), why)));
  };
  for (char c : text) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F) return bad("net/url: invalid control character in URL");
  }
  Url url;
  std::string_view rest = text;
  if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  // A scheme is letters, digits, "+", "-", "." after a leading letter, then ":".
  size_t colon = rest.find(':');
  if (colon != std::string_view::npos && colon > 0) {
    std::string_view scheme = rest.substr(0, colon);
    bool is_scheme = std::isalpha(static_cast<unsigned char>(scheme[0])) != 0;
    for (char c : scheme) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') {
        is_scheme = false;
      }
    }
    if (is_scheme) {
      url.scheme = quorix::AsciiLowered(scheme);
      rest = rest.substr(colon + 1);
    }
  } else if (colon == 0) {
    return bad("missing protocol scheme");
  }
  if (size_t q = rest.find('?'); q != std::string_view::npos) {
    url.query = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }
  if (rest.starts_with("//")) {
    url.has_authority = true;
    rest = rest.substr(2);
    size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
      url.userinfo = std::string(authority.substr(0, at));
      authority = authority.substr(at + 1);
    }
    // A port must be digits.
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {
      size_t close = authority.find(']');
      if (close == std::string_view::npos) return bad("missing ']' in host");
      std::string_view after = authority.substr(close + 1);
      if (!after.empty()) {
        if (after.front() != ':') return bad("invalid port after host");
        port = after.substr(1);
      }
    } else if (size_t c = authority.rfind(':'); c != std::string_view::npos) {
      port = authority.substr(c + 1);
    }
    for (char c : port) {
      if (!std::isdigit(static_cast<unsigned char>(c))) {
        return bad(fmt::format("invalid port {} after host",
                               quorix::Quote(std::string(":") + std::string(port))));
      }
    }
    url.host = std::string(authority);
  }
  url.path = std::string(rest);
  if (!ValidEscapes(url.path) || !ValidEscapes(url.query) || !ValidEscapes(url.userinfo)) {
    return bad("invalid URL escape");
  }
  return url;
}

std::string EscapePathSegment(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char ch : value) {
    auto c = static_cast<unsigned char>(ch);
    // A segment keeps the separators a path allows besides the unreserved bytes.
    if (quorix::IsUrlUnreserved(c) || c == '$' || c == '&' || c == '+' || c == ':' || c == '=' ||
        c == '@') {
      out += ch;
    } else {
      quorix::AppendPercentEscape(out, c);
    }
  }
  return out;
}

std::string EncodeQuery(std::vector<std::pair<std::string, std::string>> pairs) {
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string out;
  for (const auto& [name, value] : pairs) {
    if (!out.empty()) out += '&';
    out += quorix::FormEscape(name);
    out += '=';
    out += quorix::FormEscape(value);
  }
  return out;
}

bool IsLoopbackHost(std::string_view hostname) {
  if (hostname == "localhost") return true;
  std::string h(hostname);
  in_addr v4{};
  if (inet_pton(AF_INET, h.c_str(), &v4) == 1) {
    return (ntohl(v4.s_addr) >> 24) == 127;
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, h.c_str(), &v6) == 1) {
    static const in6_addr loopback = IN6ADDR_LOOPBACK_INIT;
    return std::equal(std::begin(v6.s6_addr), std::end(v6.s6_addr), std::begin(loopback.s6_addr));
  }
  return false;
}

}  // namespace o11y::lokiapi
