#include "cli/commands/ai/ssh/ssh_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <fmt/format.h>
#include <libssh2.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "base/base64.h"
#include "base/fs/path_error.h"
#include "base/net/connect.h"
#include "cli/commands/ai/ssh/ssh_target.h"

namespace quorix::cli::ai {
namespace {

Status InitLibrary() {
  static std::once_flag once;
  static int rc = 0;
  std::call_once(once, [] { rc = libssh2_init(0); });
  if (rc != 0) return Fail(Error(fmt::format("start libssh2: error {}", rc)));
  return Ok();
}

std::string KeyTypeName(int type) {
  switch (type) {
    case LIBSSH2_HOSTKEY_TYPE_RSA:
      return "RSA";
    case LIBSSH2_HOSTKEY_TYPE_DSS:
      return "DSA";
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_256:
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_384:
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_521:
      return "ECDSA";
    case LIBSSH2_HOSTKEY_TYPE_ED25519:
      return "ED25519";
    default:
      return "unknown";
  }
}

// A TCP connection to `host`:`port` made within `timeout`.
Result<int> ConnectTcp(const std::string& host, int port, std::chrono::milliseconds timeout) {
  const std::string where = JoinHostPort(host, port);
  sockaddr_storage addr{};
  socklen_t addr_len = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&addr);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&addr);
  if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    addr_len = sizeof(sockaddr_in);
  } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    addr_len = sizeof(sockaddr_in6);
  } else {
    return Fail(Error(fmt::format("connect to {}: not an IP address", where)));
  }
  const net::Connected c = net::ConnectStream(reinterpret_cast<const sockaddr*>(&addr), addr_len,
                                              std::chrono::steady_clock::now() + timeout);
  if (c.end == net::Connected::kTimedOut) {
    return Fail(Error::Of(SshConnectError{}, fmt::format("connect to {}: timed out after {} ms",
                                                         where, timeout.count())));
  }
  if (c.end != net::Connected::kConnected) {
    Error e(fmt::format("connect to {}: {}", where, quorix::fs::ErrnoText(c.error)));
    if (c.error == ECONNREFUSED || c.error == ETIMEDOUT)
      return Fail(Error::Of(SshConnectError{}, e));
    return Fail(e);
  }
  const int fd = c.fd;
  // libssh2 works the socket blocking until the interactive session switches it.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

Result<std::unique_ptr<SshClient>> SshClient::New() {
  if (auto s = InitLibrary(); !s) return Fail(s.error());
  std::unique_ptr<SshClient> c(new SshClient());
  c->session_ = libssh2_session_init();
  if (c->session_ == nullptr) return Fail(Error("start SSH session: out of memory"));
  libssh2_session_set_blocking(c->session_, 1);
  return c;
}

SshClient::~SshClient() {
  if (agent_ != nullptr) {
    libssh2_agent_disconnect(agent_);
    libssh2_agent_free(agent_);
  }
  if (session_ != nullptr) {
    libssh2_session_set_blocking(session_, 1);
    if (handshaken_) libssh2_session_disconnect(session_, "session closed");
    libssh2_session_free(session_);
  }
  if (socket_ >= 0) ::close(socket_);
}

std::string SshClient::LastError() const {
  char* message = nullptr;
  int len = 0;
  libssh2_session_last_error(session_, &message, &len, 0);
  if (message == nullptr || len == 0) return "unknown error";
  return std::string(message, static_cast<size_t>(len));
}

Status SshClient::ConnectAgent(const std::string& socket_path) {
  agent_ = libssh2_agent_init(session_);
  if (agent_ == nullptr) return Fail(Error("start agent client: " + LastError()));
  libssh2_agent_set_identity_path(agent_, socket_path.c_str());
  if (libssh2_agent_connect(agent_) != 0) {
    libssh2_agent_free(agent_);
    agent_ = nullptr;
    return Fail(Error("connect to agent: " + LastError()));
  }
  if (libssh2_agent_list_identities(agent_) != 0) {
    return Fail(Error("list agent keys: " + LastError()));
  }
  return Ok();
}

Result<std::vector<SshKey>> SshClient::AgentKeys() {
  std::vector<SshKey> keys;
  if (agent_ == nullptr) return keys;
  libssh2_agent_publickey* prev = nullptr;
  libssh2_agent_publickey* identity = nullptr;
  while (true) {
    const int rc = libssh2_agent_get_identity(agent_, &identity, prev);
    if (rc == 1) break;
    if (rc < 0) return Fail(Error("list agent keys: " + LastError()));
    keys.push_back({.from_agent = true,
                    .agent_index = keys.size(),
                    .name = identity->comment != nullptr ? identity->comment : "",
                    .private_key = {}});
    prev = identity;
  }
  return keys;
}

Status SshClient::Dial(const std::string& host, int port, std::chrono::milliseconds timeout) {
  auto fd = ConnectTcp(host, port, timeout);
  if (!fd) return Fail(fd.error());
  socket_ = *fd;
  if (libssh2_session_handshake(session_, socket_) != 0) {
    return Fail(
        Error(fmt::format("SSH handshake with {}: {}", JoinHostPort(host, port), LastError())));
  }
  handshaken_ = true;
  return Ok();
}

Result<ServerKey> SshClient::ServerHostKey() const {
  size_t len = 0;
  int type = 0;
  const char* key = libssh2_session_hostkey(session_, &len, &type);
  if (key == nullptr) return Fail(Error("the server sent no host key"));
  ServerKey k{.blob = std::string(key, len),
              .libssh2_type = type,
              .type_name = KeyTypeName(type),
              .fingerprint = ""};
  const char* hash = libssh2_hostkey_hash(session_, LIBSSH2_HOSTKEY_HASH_SHA256);
  if (hash != nullptr)
    k.fingerprint =
        "SHA256:" + quorix::Base64Encode(std::string_view(hash, 32), quorix::kRawStdBase64);
  return k;
}

Status SshClient::Authenticate(const std::string& user, const std::vector<SshKey>& keys) {
  libssh2_agent_publickey* identity = nullptr;
  libssh2_agent_publickey* prev = nullptr;
  size_t agent_at = 0;
  for (const SshKey& key : keys) {
    int rc = 0;
    if (key.from_agent) {
      if (agent_ == nullptr) continue;
      // The agent's list is walked in order, so its keys come in the order they were listed.
      while (agent_at <= key.agent_index) {
        if (libssh2_agent_get_identity(agent_, &identity, prev) != 0) {
          identity = nullptr;
          break;
        }
        prev = identity;
        ++agent_at;
      }
      if (identity == nullptr) continue;
      rc = libssh2_agent_userauth(agent_, user.c_str(), identity);
    } else {
      rc = libssh2_userauth_publickey_frommemory(session_, user.data(), user.size(), nullptr, 0,
                                                 key.private_key.data(), key.private_key.size(),
                                                 nullptr);
    }
    if (rc == 0 && libssh2_userauth_authenticated(session_) != 0) return Ok();
    if (rc == LIBSSH2_ERROR_SOCKET_DISCONNECT || rc == LIBSSH2_ERROR_SOCKET_SEND ||
        rc == LIBSSH2_ERROR_SOCKET_RECV) {
      return Fail(Error("sign in: " + LastError()));
    }
  }
  return Fail(Error::Of(SshAuthError{},
                        fmt::format("unable to authenticate as {}: the server accepted none of the "
                                    "{} key(s) offered, no supported methods remain",
                                    user, keys.size())));
}

Result<std::string> SshClient::Output(std::string_view command) {
  LIBSSH2_CHANNEL* channel = libssh2_channel_open_session(session_);
  if (channel == nullptr) return Fail(Error("open session: " + LastError()));
  std::unique_ptr<LIBSSH2_CHANNEL, decltype(&libssh2_channel_free)> owned(channel,
                                                                          &libssh2_channel_free);
  if (libssh2_channel_exec(channel, std::string(command).c_str()) != 0) {
    return Fail(Error("run command: " + LastError()));
  }
  std::string out;
  std::string err;
  char buf[16384];
  while (true) {
    const ssize_t n = libssh2_channel_read(channel, buf, sizeof(buf));
    if (n > 0) {
      out.append(buf, static_cast<size_t>(n));
      continue;
    }
    if (n < 0) return Fail(Error("read command output: " + LastError()));
    break;
  }
  while (true) {
    const ssize_t n = libssh2_channel_read_stderr(channel, buf, sizeof(buf));
    if (n <= 0) break;
    err.append(buf, static_cast<size_t>(n));
  }
  libssh2_channel_close(channel);
  libssh2_channel_wait_closed(channel);
  char* signal = nullptr;
  libssh2_channel_get_exit_signal(channel, &signal, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (signal != nullptr) {
    std::string name = signal;
    libssh2_free(session_, signal);
    return Fail(Error(fmt::format("command ended by signal {}", name)));
  }
  if (const int status = libssh2_channel_get_exit_status(channel); status != 0) {
    while (!err.empty() && (err.back() == '\n' || err.back() == '\r')) err.pop_back();
    return Fail(Error(err.empty() ? fmt::format("command exited with status {}", status)
                                  : fmt::format("command exited with status {}: {}", status, err)));
  }
  return out;
}

}  // namespace quorix::cli::ai
