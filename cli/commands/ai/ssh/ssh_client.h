// SshClient: one SSH connection over libssh2, as `ssh <id>` uses it: the agent's keys, a
// TCP connection with a time limit, the server's host key, public-key sign-in, and
// commands run on sessions of the connection.
//
// The libssh2 session exists from the start, before any connection, because the agent is
// reached through it; the agent stays connected until the client goes, since its keys sign
// through it.
//
//   auto client = SshClient::New();
//   std::vector<SshKey> keys = ...;                     // see ssh_auth.h
//   Status s = (*client)->Dial("203.0.113.7", 22, std::chrono::seconds(5));
//   auto key = (*client)->ServerHostKey();
//   s = (*client)->Authenticate("quorix", keys);
//   auto out = (*client)->Output("uname -a");
#ifndef QUORIX_CLI_COMMANDS_AI_SSH_SSH_CLIENT_H_
#define QUORIX_CLI_COMMANDS_AI_SSH_SSH_CLIENT_H_

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

struct _LIBSSH2_SESSION;
struct _LIBSSH2_AGENT;

namespace quorix::cli::ai {

/// A failed TCP connection: refused, or not made within the time limit.
struct SshConnectError : ErrorKind {};
/// The server accepted none of the keys.
struct SshAuthError : ErrorKind {};

/// One key to offer: one of the agent's (by its place in the agent's list), or a private
/// key file's text.
struct SshKey {
  bool from_agent = false;
  size_t agent_index = 0;
  /// The agent's comment, or the file's path.
  std::string name;
  std::string private_key;
};

/// The key the server identified itself with.
struct ServerKey {
  std::string blob;  ///< the key in the SSH wire form
  int libssh2_type = 0;
  std::string type_name;    ///< "ED25519", "RSA", "ECDSA"
  std::string fingerprint;  ///< "SHA256:" and the unpadded base64 of the key's hash
};

class SshClient {
 public:
  /// A client with no connection yet. Errors: libssh2 cannot start.
  static Result<std::unique_ptr<SshClient>> New();
  ~SshClient();
  SshClient(const SshClient&) = delete;
  SshClient& operator=(const SshClient&) = delete;

  /// Connects to the agent on `socket_path` and lists its keys, in the agent's order (each
  /// with its comment). Errors: the connection or the listing failed.
  Status ConnectAgent(const std::string& socket_path);
  Result<std::vector<SshKey>> AgentKeys();

  /// Opens the TCP connection to `host` (an IP address) and `port` within `timeout`, then
  /// makes the SSH handshake. Errors of kind SshConnectError: refused, timed out; others
  /// plain.
  Status Dial(const std::string& host, int port, std::chrono::milliseconds timeout);
  /// The server's host key (after Dial).
  Result<ServerKey> ServerHostKey() const;

  /// Signs in as `user` with the first of `keys` the server accepts, offered in order.
  /// Errors: of kind SshAuthError when none is accepted.
  Status Authenticate(const std::string& user, const std::vector<SshKey>& keys);

  /// Runs `command` on a session of its own and gives its standard output. Errors: the
  /// session cannot be opened ("open session: …"), the command fails to run or ends with a
  /// non-zero status.
  Result<std::string> Output(std::string_view command);

  _LIBSSH2_SESSION* session() const { return session_; }
  int socket() const { return socket_; }
  /// libssh2's text of its last failure.
  std::string LastError() const;

 private:
  SshClient() = default;
  _LIBSSH2_SESSION* session_ = nullptr;
  _LIBSSH2_AGENT* agent_ = nullptr;
  int socket_ = -1;
  bool handshaken_ = false;
};

}  // namespace quorix::cli::ai

#endif  // QUORIX_CLI_COMMANDS_AI_SSH_SSH_CLIENT_H_
