// The user's known-hosts file (OpenSSH format): whether it records a server's host key,
// and recording a new one.
//
// Entries name a host as OpenSSH does: the bare address for port 22, "[address]:port" for
// any other; hashed names ("|1|…") are understood. Lines libssh2 cannot read (key types it
// does not know, markers) are passed over, so that they neither stop the check nor get lost
// when an entry is added.
#ifndef QUORIX_CLI_COMMANDS_AI_SSH_KNOWN_HOSTS_H_
#define QUORIX_CLI_COMMANDS_AI_SSH_KNOWN_HOSTS_H_

#include <string>

#include "base/result.h"
#include "cli/commands/ai/ssh/ssh_client.h"

namespace quorix::cli::ai {

enum class KnownHost {
  kMatch,     ///< an entry for the host holds this key
  kMismatch,  ///< the host is recorded with a different key of the same type
  kNotFound,  ///< no entry for the host with a key of this type
};

/// The name of `host`:`port` in the file: "host" for port 22, else "[host]:port".
std::string KnownHostName(const std::string& host, int port);

/// Looks `key` up for `host`:`port` in the file at `path` (a missing file records
/// nothing). Errors: the file cannot be read.
Result<KnownHost> CheckKnownHost(const SshClient& client, const std::string& path,
                                 const std::string& host, int port, const ServerKey& key);

/// Appends an entry for `host`:`port` with `key` to the file at `path` (created 0600, its
/// directory 0700, when missing), replacing the file atomically under its lock.
Status AddKnownHost(const SshClient& client, const std::string& path, const std::string& host,
                    int port, const ServerKey& key);

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_SSH_KNOWN_HOSTS_H_
