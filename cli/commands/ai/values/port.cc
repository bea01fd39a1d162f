#include "cli/commands/ai/values/port.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>

namespace quorix::cli::ai {

namespace {

// The leading ASCII digits of `text`, taken off it.
std::string_view TakeDigits(std::string_view& text) {
  size_t n = 0;
  while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
  std::string_view digits = text.substr(0, n);
  text.remove_prefix(n);
  return digits;
}

std::optional<int64_t> ParsePortDigits(std::string_view digits) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

Result<Port> ParsePort(std::string_view text) {
  // Digits, optionally ":" and digits, optionally "/" and a protocol, and nothing else.
  std::string_view rest = text;
  const std::string_view host = TakeDigits(rest);
  std::string_view container;
  std::string_view protocol = "http";
  bool valid = !host.empty();
  if (valid && rest.starts_with(':')) {
    rest.remove_prefix(1);
    container = TakeDigits(rest);
    valid = !container.empty();
  }
  if (valid && rest.starts_with('/')) {
    protocol = rest.substr(1);
    rest = {};
    valid = protocol == "http" || protocol == "tcp" || protocol == "udp";
  }
  if (!valid || !rest.empty()) return Fail(fmt::format("invalid port format: {}", text));

  std::optional<int64_t> host_port = ParsePortDigits(host);
  if (!host_port) return Fail(fmt::format("invalid host port: {}", host));
  Port port{
      .container_port = *host_port, .host_port = *host_port, .protocol = std::string(protocol)};
  if (!container.empty()) {
    std::optional<int64_t> container_port = ParsePortDigits(container);
    if (!container_port) return Fail(fmt::format("invalid container port: {}", container));
    port.container_port = *container_port;
  }
  return port;
}

}  // namespace quorix::cli::ai
