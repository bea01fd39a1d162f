// The TLS client side of a tunnel: TLS 1.2 at least, the server name sent as SNI and
// checked against the certificate (an IP address is checked, not sent), the system roots
// unless the caller names its own, verification on unless switched off.
//
//   auto client = TlsClient::New({.insecure = false});
//   auto tls = (*client)->Handshake(tcp_fd, "ssh-e00a.tunnel.eu-north1.quorix.cloud",
//                                   deadline, &cancelled);
//
// The stream may be read and written on two threads at once: calls into the TLS library
// take turns under a lock over a non-blocking socket and wait outside it.
#ifndef QUORIX_CLI_COMMANDS_TUNNEL_TLS_STREAM_H_
#define QUORIX_CLI_COMMANDS_TUNNEL_TLS_STREAM_H_

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/result.h"
#include "cli/commands/tunnel/stream.h"

typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

namespace quorix::cli::tunnel {

/// A handshake that failed because the server's certificate was not accepted (untrusted
/// issuer, another name, expired or not yet valid, wrong usage, roots not loadable).
struct CertificateVerificationError : ErrorKind {};

/// The TLS connection to the edge; owns the socket.
class TlsStream : public Stream {
 public:
  TlsStream(SSL* ssl, int fd);
  ~TlsStream() override;

  Result<size_t> Read(std::span<char> buf) override;
  Status Write(std::string_view data) override;
  /// Sends the close-notify alert; reading goes on until the peer ends its side.
  void CloseWrite() override;
  void Close() override;

  /// The negotiated protocol ("TLSv1.3").
  std::string Version() const;

 private:
  // Waits for what the library asked for (`want` is SSL_ERROR_WANT_READ or _WRITE).
  void WaitFor(int want);

  SSL* ssl_;
  int fd_;
  std::string what_;
  std::mutex mu_;
  std::atomic<bool> closed_{false};
  bool sent_close_notify_ = false;  // under mu_
  net::Waker wake_;                 // raised by Close
  net::Waker kick_;  // raised when a write left received records in the library's buffer
};

/// The client settings of every edge connection of one run.
struct TlsSettings {
  bool insecure = false;
  /// Trust anchors (PEM); none: the program's roots (vosdk/conn/trusted_roots.h), read
  /// when the client is made, unless `insecure`.
  std::optional<std::string> root_ca_pem;
};

class TlsClient {
 public:
  /// Fails when the trust anchors given cannot be read (of kind
  /// CertificateVerificationError, as the system roots' failure is at the handshake), or
  /// with the roots rule's refusal of the roots a variable names.
  static Result<std::shared_ptr<TlsClient>> New(const TlsSettings& settings);
  ~TlsClient();

  /// Runs the handshake over the connected socket `fd` (taken over: closed on failure)
  /// until `deadline` ("i/o timeout") or until `cancelled` is raised (an error of kind
  /// vosdk::conn::ContextCanceledError).
  Result<std::unique_ptr<TlsStream>> Handshake(int fd, const std::string& server_name,
                                               std::chrono::steady_clock::time_point deadline,
                                               const net::Waker* cancelled) const;

 private:
  TlsClient() = default;
  SSL_CTX* ctx_ = nullptr;
  TlsSettings settings_;
  std::optional<std::string> roots_error_;
};

/// Whether `host` is an IPv4 or IPv6 address.
bool IsIPAddress(const std::string& host);

}  // namespace quorix::cli::tunnel

#endif  // QUORIX_CLI_COMMANDS_TUNNEL_TLS_STREAM_H_
