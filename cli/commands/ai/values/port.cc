#include "cli/commands/ai/values/port.h"

#include <fmt/format.h>

#include <charconv>
#include <optional>
#include <regex>

namespace quorix::cli::ai {

namespace {

std::optional<int64_t> ParseDecimal(std::string_view digits) {
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return value;
}

}  // namespace

Result<Port> ParsePort(std::string_view text) {
  static const std::regex kPattern(R"(([0-9]+)(?::([0-9]+))?(?:/(http|tcp|udp))?)");
  std::match_results<std::string_view::const_iterator> match;
  if (!std::regex_match(text.begin(), text.end(), match, kPattern)) {
    return Fail(fmt::format("invalid port format: {}", text));
  }
  const std::string host = match[1].str();
  std::optional<int64_t> host_port = ParseDecimal(host);
  if (!host_port) return Fail(fmt::format("invalid host port: {}", host));
  Port port{.container_port = *host_port, .host_port = *host_port, .protocol = "http"};
  if (match[2].matched) {
    const std::string container = match[2].str();
    std::optional<int64_t> container_port = ParseDecimal(container);
    if (!container_port) return Fail(fmt::format("invalid container port: {}", container));
    port.container_port = *container_port;
  }
  if (match[3].matched) port.protocol = match[3].str();
  return port;
}

}  // namespace quorix::cli::ai
