#include "cli/commands/ai/ssh/known_hosts.h"

#include <fmt/format.h>
#include <libssh2.h>

#include <memory>
#include <optional>
#include <string_view>

#include "base/fs/path_error.h"
#include "base/fs/rewrite_file.h"
#include "base/fs/whole_read.h"
#include "base/lines.h"

namespace quorix::cli::ai {
namespace {

using Hosts = std::unique_ptr<LIBSSH2_KNOWNHOSTS, decltype(&libssh2_knownhost_free)>;

Result<Hosts> NewHosts(const SshClient& client) {
  Hosts hosts(libssh2_knownhost_init(client.session()), &libssh2_knownhost_free);
  if (hosts == nullptr) return Fail(Error("read known hosts: " + client.LastError()));
  return hosts;
}

void ReadLines(LIBSSH2_KNOWNHOSTS* hosts, std::string_view text) {
  for (const std::string_view piece : quorix::Lines(text)) {
    std::string line(piece);
    if (line.find_first_not_of(" \t\r") == std::string::npos || line.front() == '#') continue;
    line.push_back('\n');
    static_cast<void>(libssh2_knownhost_readline(hosts, line.data(), line.size(),
                                                 LIBSSH2_KNOWNHOST_FILE_OPENSSH));
  }
}

int KeyTypeMask(int libssh2_type) {
  switch (libssh2_type) {
    case LIBSSH2_HOSTKEY_TYPE_RSA:
      return LIBSSH2_KNOWNHOST_KEY_SSHRSA;
    case LIBSSH2_HOSTKEY_TYPE_DSS:
      return LIBSSH2_KNOWNHOST_KEY_SSHDSS;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_256:
      return LIBSSH2_KNOWNHOST_KEY_ECDSA_256;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_384:
      return LIBSSH2_KNOWNHOST_KEY_ECDSA_384;
    case LIBSSH2_HOSTKEY_TYPE_ECDSA_521:
      return LIBSSH2_KNOWNHOST_KEY_ECDSA_521;
    case LIBSSH2_HOSTKEY_TYPE_ED25519:
      return LIBSSH2_KNOWNHOST_KEY_ED25519;
    default:
      return LIBSSH2_KNOWNHOST_KEY_UNKNOWN;
  }
}

}  // namespace

std::string KnownHostName(const std::string& host, int port) {
  if (port == 22) return host;
  return fmt::format("[{}]:{}", host, port);
}

Result<KnownHost> CheckKnownHost(const SshClient& client, const std::string& path,
                                 const std::string& host, int port, const ServerKey& key) {
  auto hosts = NewHosts(client);
  if (!hosts) return Fail(hosts.error());
  auto text = quorix::fs::ReadWholeFile(path, quorix::fs::kConfigFile);
  if (!text && !quorix::fs::IsNotExist(text.error())) {
    return Fail(Error::Wrap("read known hosts", text.error()));
  }
  if (text) ReadLines(hosts->get(), *text);
  const int rc = libssh2_knownhost_checkp(
      hosts->get(), host.c_str(), port, key.blob.data(), key.blob.size(),
      LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW | KeyTypeMask(key.libssh2_type),
      nullptr);
  switch (rc) {
    case LIBSSH2_KNOWNHOST_CHECK_MATCH:
      return KnownHost::kMatch;
    case LIBSSH2_KNOWNHOST_CHECK_MISMATCH:
      return KnownHost::kMismatch;
    case LIBSSH2_KNOWNHOST_CHECK_NOTFOUND:
      return KnownHost::kNotFound;
    default:
      return Fail(Error("check known hosts: " + client.LastError()));
  }
}

Status AddKnownHost(const SshClient& client, const std::string& path, const std::string& host,
                    int port, const ServerKey& key) {
  auto hosts = NewHosts(client);
  if (!hosts) return Fail(hosts.error());
  const std::string name = KnownHostName(host, port);
  libssh2_knownhost* entry = nullptr;
  if (libssh2_knownhost_addc(hosts->get(), name.c_str(), nullptr, key.blob.data(), key.blob.size(),
                             nullptr, 0,
                             LIBSSH2_KNOWNHOST_TYPE_PLAIN | LIBSSH2_KNOWNHOST_KEYENC_RAW |
                                 KeyTypeMask(key.libssh2_type),
                             &entry) != 0) {
    return Fail(Error("record host key: " + client.LastError()));
  }
  std::string line(4096, '\0');
  size_t len = 0;
  if (libssh2_knownhost_writeline(hosts->get(), entry, line.data(), line.size(), &len,
                                  LIBSSH2_KNOWNHOST_FILE_OPENSSH) != 0) {
    return Fail(Error("record host key: " + client.LastError()));
  }
  line.resize(len);
  return quorix::fs::RewriteFile(
      path,
      [&](const std::optional<std::string>& current) -> Result<std::optional<std::string>> {
        std::string next = current.value_or("");
        if (!next.empty() && next.back() != '\n') next.push_back('\n');
        next += line;
        return std::optional<std::string>(std::move(next));
      },
      {.what = "known hosts",
       .new_mode = 0600,
       .keep_mode = true,
       .make_dirs = 0700,
       .on_error = nullptr});
}

}  // namespace quorix::cli::ai
