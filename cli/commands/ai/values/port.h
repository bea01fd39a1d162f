// Published ports of a workload: HOST[:CONTAINER][/PROTOCOL], such as 8080, 8080:80 or
// 5353/udp.
#ifndef QUORIX_CLI_COMMANDS_AI_VALUES_PORT_H_
#define QUORIX_CLI_COMMANDS_AI_VALUES_PORT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "base/result.h"

namespace quorix::cli::ai {

/// One published port.
struct Port {
  /// The port inside the container; the host port when the text names one number.
  int64_t container_port = 0;
  int64_t host_port = 0;
  /// "http", "tcp" or "udp"; "http" when the text names none.
  std::string protocol;
  friend bool operator==(const Port&, const Port&) = default;
};

/// `text` as a port. Plain errors (callers put the entry in front): "invalid port format:
/// <text>" when it is not digits, an optional ":" and digits, and an optional "/http",
/// "/tcp" or "/udp"; "invalid host port: <digits>" and "invalid container port: <digits>"
/// when a number exceeds a signed 64-bit integer. No range is checked here: the platform
/// judges the numbers.
Result<Port> ParsePort(std::string_view text);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_VALUES_PORT_H_
