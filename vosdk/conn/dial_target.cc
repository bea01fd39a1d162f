#include "vosdk/conn/dial_target.h"

namespace vosdk::conn {
namespace {

// The resolver schemes of the dialler: an address "unix:/run/q.sock" or "dns:///h:443" is
// its to read, not a host and a port.
constexpr std::string_view kDiallerSchemes[] = {
    "dns:", "unix:", "unix-abstract:", "ipv4:", "ipv6:", "vsock:"};

bool OfDiallerScheme(std::string_view address) {
  for (std::string_view scheme : kDiallerSchemes) {
    if (address.starts_with(scheme)) return true;
  }
  return false;
}

}  // namespace

std::optional<std::string_view> PortOf(std::string_view address) {
  if (OfDiallerScheme(address)) return std::nullopt;
  if (address.starts_with('[')) {
    const size_t close = address.find(']');
    if (close == std::string_view::npos || close + 1 >= address.size() ||
        address[close + 1] != ':') {
      return std::nullopt;
    }
    return address.substr(close + 2);
  }
  const size_t colon = address.find(':');
  if (colon == std::string_view::npos || address.find(':', colon + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  return address.substr(colon + 1);
}

std::optional<HostPort> DialHostPort(std::string_view address) {
  if (address.empty() || OfDiallerScheme(address)) return std::nullopt;
  const std::optional<std::string_view> port = PortOf(address);
  std::string_view host = port ? address.substr(0, address.size() - port->size() - 1) : address;
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  return HostPort{std::string(host), std::string(port ? *port : kDefaultPort)};
}

std::optional<HostPort> ServerHostPort(std::string_view address) {
  if (address.starts_with("dns:")) {
    std::string_view name = address.substr(4);
    if (name.starts_with("//")) {
      const size_t slash = name.find('/', 2);
      if (slash == std::string_view::npos) return std::nullopt;
      name = name.substr(slash + 1);
    }
    if (OfDiallerScheme(name)) return std::nullopt;
    return DialHostPort(name);
  }
  return DialHostPort(address);
}

std::string HostPortText(const HostPort& at) {
  // A bare IPv6 address is bracketed, as a port needs.
  if (at.host.find(':') != std::string::npos) return "[" + at.host + "]:" + at.port;
  return at.host + ":" + at.port;
}

std::string DialTarget(std::string_view address) {
  if (address.empty() || OfDiallerScheme(address) || PortOf(address)) return std::string(address);
  return HostPortText(*DialHostPort(address));
}

}  // namespace vosdk::conn
