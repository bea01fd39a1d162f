#include "vosdk/conn/proxy.h"

#include <arpa/inet.h>
#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "base/percent_encoding.h"
#include "base/text.h"
#include "base/url_user_info.h"
#include "vosdk/proto/tokensanitizer/held_secrets.h"

namespace vosdk::conn {
namespace {

using quorix::Error;
using quorix::Quote;
using quorix::Result;

constexpr std::string_view kHttpsVariables[] = {"HTTPS_PROXY", "https_proxy"};
constexpr std::string_view kHttpVariables[] = {"HTTP_PROXY", "http_proxy"};
constexpr std::string_view kExceptionVariables[] = {"NO_PROXY", "no_proxy"};

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string_view Trim(std::string_view s) { return quorix::TrimChars(s, " \t"); }

// The first variable of `names` set to a non-empty text, and its value.
std::optional<std::pair<std::string_view, std::string>> FirstSet(
    const quorix::Environment& env, std::span<const std::string_view> names) {
  for (std::string_view name : names) {
    if (std::optional<std::string> value = env.Get(name); value && !value->empty()) {
      return std::pair{name, std::move(*value)};
    }
  }
  return std::nullopt;
}

// An IP address: 4 bytes, or 16; none for what is no address.
std::optional<std::vector<uint8_t>> ParseIp(std::string_view text) {
  const std::string s(text);
  std::array<uint8_t, 16> bytes{};
  if (::inet_pton(AF_INET, s.c_str(), bytes.data()) == 1) {
    return std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4);
  }
  if (::inet_pton(AF_INET6, s.c_str(), bytes.data()) == 1) {
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
  }
  return std::nullopt;
}

// Whether the first `bits` bits of `a` and `b` agree.
bool SamePrefix(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, int bits) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; bits > 0; ++i, bits -= 8) {
    const uint8_t mask = bits >= 8 ? 0xff : static_cast<uint8_t>(0xff << (8 - bits));
    if ((a[i] & mask) != (b[i] & mask)) return false;
  }
  return true;
}

// An exception's host and port: "h", "h:p", "[v6]", "[v6]:p", a bare IPv6 address, or a
// CIDR range (which holds no port).
std::pair<std::string_view, std::string_view> SplitEntry(std::string_view entry) {
  if (entry.starts_with('[')) {
    const size_t close = entry.find(']');
    if (close != std::string_view::npos) {
      const std::string_view rest = entry.substr(close + 1);
      return {entry.substr(1, close - 1), rest.starts_with(':') ? rest.substr(1) : ""};
    }
  }
  const size_t colon = entry.rfind(':');
  if (colon == std::string_view::npos || entry.find(':') != colon) return {entry, ""};
  return {entry.substr(0, colon), entry.substr(colon + 1)};
}

// Whether the exception `entry` (lower case, trimmed, not empty) covers host:port.
bool Covers(std::string_view entry, std::string_view host,
            const std::optional<std::vector<uint8_t>>& host_ip, std::string_view port) {
  if (entry == "*") return true;
  if (const size_t slash = entry.find('/'); slash != std::string_view::npos) {
    const std::optional<std::vector<uint8_t>> net = ParseIp(entry.substr(0, slash));
    const std::string_view bits_text = entry.substr(slash + 1);
    if (!net || !host_ip || bits_text.empty() || bits_text.size() > 3 ||
        bits_text.find_first_not_of("0123456789") != std::string_view::npos) {
      return false;
    }
    const int bits = std::stoi(std::string(bits_text));
    if (bits > static_cast<int>(net->size() * 8)) return false;
    return SamePrefix(*net, *host_ip, bits);
  }
  auto [name, entry_port] = SplitEntry(entry);
  if (!entry_port.empty() && entry_port != port) return false;
  if (const std::optional<std::vector<uint8_t>> ip = ParseIp(name))
    return host_ip && *ip == *host_ip;
  if (name.starts_with("*.")) name.remove_prefix(1);
  if (name.empty()) return false;
  if (name.starts_with('.')) return host.ends_with(name);
  return host == name || (host.size() > name.size() && host.ends_with(name) &&
                          host[host.size() - name.size() - 1] == '.');
}

// Whether `ip` is link-local: 169.254.0.0/16 or fe80::/10.
bool IsLinkLocal(const std::vector<uint8_t>& ip) {
  if (ip.size() == 4) return ip[0] == 169 && ip[1] == 254;
  return ip[0] == 0xfe && (ip[1] & 0xc0) == 0x80;
}

// The proxy `value` of `variable` names.
Result<Proxy> ParseProxy(std::string_view variable, std::string_view value) {
  std::string_view rest = Trim(value);
  std::string scheme = "http";
  if (const size_t sep = rest.find("://"); sep != std::string_view::npos) {
    scheme = Lower(rest.substr(0, sep));
    rest.remove_prefix(sep + 3);
  }
  // The user info first, up to the last "@": a password's "/", "?" or "#" is no path.
  std::string_view user_info;
  bool has_user_info = false;
  if (const size_t at = rest.rfind('@'); at != std::string_view::npos) {
    user_info = rest.substr(0, at);
    has_user_info = true;
    rest.remove_prefix(at + 1);
  }
  // The path, if any, says nothing to a proxy.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  const std::string shown_info = has_user_info ? quorix::MaskUserInfo(user_info) + "@" : "";
  Proxy proxy;
  proxy.variable = std::string(variable);
  if (has_user_info) {
    const size_t colon = user_info.find(':');
    proxy.user = quorix::PercentDecode(user_info.substr(0, colon));
    if (colon != std::string_view::npos) {
      proxy.password = quorix::PercentDecode(user_info.substr(colon + 1));
      // gRPC's traces dump the CONNECT request's bytes: the log's mask removes the password
      // in every form, as it was written and as it is sent.
      tokensanitizer::HoldSecret(user_info.substr(colon + 1),
                                 tokensanitizer::SecretKind::kPassword);
      tokensanitizer::HoldSecret(proxy.password, tokensanitizer::SecretKind::kPassword);
    }
  }
  // `shown`: the value as the message shows it, which never holds the user info whole.
  auto refuse = [&](std::string_view shown, std::string_view why) {
    return quorix::Fail(
        Error::Of(ProxySettingError{},
                  fmt::format("proxy from {}: {} is no http URL: {}", variable,
                              Quote(scheme + "://" + shown_info + std::string(shown)), why)));
  };
  if (scheme != "http") {
    return refuse(rest, fmt::format("the scheme {} is not supported, only http", Quote(scheme)));
  }
  std::string_view host = rest;
  std::string_view port;
  if (rest.starts_with('[')) {
    const size_t close = rest.find(']');
    if (close == std::string_view::npos) {
      return refuse(rest, "its IPv6 address has no closing \"]\"");
    }
    host = rest.substr(0, close + 1);
    const std::string_view after = rest.substr(close + 1);
    if (!after.empty()) {
      if (!after.starts_with(':')) return refuse(host, "text follows its IPv6 address");
      port = after.substr(1);
    }
  } else if (const size_t colon = rest.rfind(':'); colon != std::string_view::npos) {
    host = rest.substr(0, colon);
    port = rest.substr(colon + 1);
  }
  // What is no number may be a password written without its "@": it is not shown.
  if (port.find_first_not_of("0123456789") != std::string_view::npos) {
    return refuse(std::string(host) + ":**", "its port is no number");
  }
  if (host.empty() || host == "[]") return refuse(rest, "it names no host");
  if (port.empty()) port = "80";
  if (port.size() > 5 || std::stoi(std::string(port)) < 1 || std::stoi(std::string(port)) > 65535) {
    return refuse(rest, fmt::format("its port {} is not 1-65535", Quote(port)));
  }
  proxy.host = std::string(host);
  proxy.port = std::string(port);
  proxy.shown = "http://" + shown_info + proxy.HostPort();
  return proxy;
}

}  // namespace

Result<std::optional<Proxy>> ProxyRule::For(std::string_view scheme, std::string_view host,
                                            std::string_view port) const {
  const std::string lower_host = Lower(host);
  const std::optional<std::vector<uint8_t>> host_ip = ParseIp(lower_host);
  if (host_ip && IsLinkLocal(*host_ip)) return std::optional<Proxy>();
  const std::span<const std::string_view> names =
      Lower(scheme) == "http" ? std::span<const std::string_view>(kHttpVariables)
                              : std::span<const std::string_view>(kHttpsVariables);
  const auto named = FirstSet(env_, names);
  if (!named) return std::optional<Proxy>();
  Result<Proxy> proxy = ParseProxy(named->first, named->second);
  if (!proxy) return quorix::Fail(std::move(proxy.error()));
  if (const auto exceptions = FirstSet(env_, kExceptionVariables)) {
    const std::string list = Lower(exceptions->second);
    for (size_t start = 0; start <= list.size();) {
      size_t comma = list.find(',', start);
      if (comma == std::string::npos) comma = list.size();
      const std::string_view entry = Trim(std::string_view(list).substr(start, comma - start));
      if (!entry.empty() && Covers(entry, lower_host, host_ip, port)) {
        return std::optional<Proxy>();
      }
      start = comma + 1;
    }
  }
  return std::optional<Proxy>(std::move(*proxy));
}

}  // namespace vosdk::conn
