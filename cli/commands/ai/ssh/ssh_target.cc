#include "cli/commands/ai/ssh/ssh_target.h"

#include <fmt/format.h>

#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {

std::string JoinHostPort(std::string_view host, int port) {
  if (host.find(':') != std::string_view::npos) return fmt::format("[{}]:{}", host, port);
  return fmt::format("{}:{}", host, port);
}

Result<std::string> ResolveSshHost(const SshTarget& target, const SshHostChoice& choice) {
  if (target.authorized_keys.empty()) {
    return Fail(errors::NewInvalidArgumentError(
        Error(fmt::format("no SSH authorized keys set for {} {}", choice.kind, choice.id))));
  }
  if (target.instance_count == 0) {
    return Fail(
        errors::NewInvalidArgumentError(Error(fmt::format("{} is not running", choice.kind))));
  }
  if (target.instance_count > 1) {
    return Fail(errors::NewInternalError(
        Error(fmt::format("multiple {} instances are not supported yet", choice.kind))));
  }
  const std::string& ip = choice.use_private ? target.private_ip : target.public_ip;
  if (ip.empty()) {
    return Fail(errors::NewInvalidArgumentError(
        Error(fmt::format("{} IP is not available for {} {}",
                          choice.use_private ? "private" : "public", choice.kind, choice.id))));
  }
  return JoinHostPort(ip, choice.port);
}

}  // namespace quorix::cli::ai
