// Where `ssh <id>` connects: the facts a kind's fetcher reads from its resource, and the
// address chosen from them.
//
//   SshTarget t = ...;                      // from FetchJobTarget or a kind's own fetcher
//   Result<std::string> host = ResolveSshHost(t, {.kind = "job", .id = id, .port = 22});
//   // "203.0.113.7:22", "[2001:db8::7]:22"
#ifndef QUORIX_CLI_COMMANDS_AI_SSH_SSH_TARGET_H_
#define QUORIX_CLI_COMMANDS_AI_SSH_SSH_TARGET_H_

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/internal/iface/iface.h"

namespace quorix::cli::ai {

/// What a workload offers for SSH.
struct SshTarget {
  /// The workload's SSH authorized keys (empty when it has none).
  std::vector<std::string> authorized_keys;
  /// The number of instances in the status.
  int instance_count = 0;
  /// The instance's addresses, only when there is exactly one instance.
  std::string public_ip;
  std::string private_ip;
};

/// Reads the target of resource `id` once per run through the run's `sdk` under `ctx`. No
/// SDK is an internal error ("SDK is not initialized"); a failed Get an auxiliary-call
/// error.
using SshTargetFetcher =
    std::function<Result<SshTarget>(const std::shared_ptr<vosdk::iface::SDK>& sdk,
                                    const vosdk::conn::CallContext& ctx, std::string_view id)>;

/// The target of a job, endpoint or Duzezo message: the keys of its spec, its instance
/// count, and the one instance's addresses.
template <typename Resource>
SshTarget SshTargetOf(const Resource& resource) {
  SshTarget target;
  for (const std::string& key : resource.spec().ssh_authorized_keys()) {
    target.authorized_keys.push_back(key);
  }
  target.instance_count = resource.status().instances_size();
  if (target.instance_count == 1) {
    target.public_ip = resource.status().instances(0).public_ip();
    target.private_ip = resource.status().instances(0).private_ip();
  }
  return target;
}

/// `host:port`, with an IPv6 address in brackets ("[2001:db8::1]:22").
std::string JoinHostPort(std::string_view host, int port);

/// How the address is chosen.
struct SshHostChoice {
  std::string_view kind;  ///< "job", "endpoint", "duzezo"
  std::string_view id;
  bool use_private = false;
  int port = 22;
};

/// The address to dial for `target`, or, checked in this order: no authorized keys, no
/// instance (both invalid-argument errors), more than one instance (internal), no address
/// of the chosen kind (invalid argument).
Result<std::string> ResolveSshHost(const SshTarget& target, const SshHostChoice& choice);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_SSH_SSH_TARGET_H_
