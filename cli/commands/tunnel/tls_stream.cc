#include "cli/commands/tunnel/tls_stream.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "vosdk/conn/call_context.h"
#include "vosdk/conn/trusted_roots.h"

namespace quorix::cli::tunnel {
namespace {

// The reason of the library's last error, or of the failed system call.
std::string LibraryReason(int ssl_error, int saved_errno) {
  const unsigned long code = ERR_peek_last_error();
  ERR_clear_error();
  if (code != 0) {
    const char* reason = ERR_reason_error_string(code);
    if (reason != nullptr) return reason;
    return "TLS error " + std::to_string(code);
  }
  if (ssl_error == SSL_ERROR_SYSCALL) {
    if (saved_errno == 0) return "EOF";
    return ErrnoText(saved_errno);
  }
  return "TLS error " + std::to_string(ssl_error);
}

Error LibraryError(std::string_view op, std::string_view what, int ssl_error, int saved_errno) {
  if (ssl_error == SSL_ERROR_SYSCALL && saved_errno != 0 && ERR_peek_last_error() == 0) {
    return SysCallError(op, what, saved_errno);
  }
  return Error(std::string(op) + " " + std::string(what) + ": " +
               LibraryReason(ssl_error, saved_errno));
}

}  // namespace

bool IsIPAddress(const std::string& host) {
  unsigned char buf[sizeof(in6_addr)];
  return ::inet_pton(AF_INET, host.c_str(), buf) == 1 ||
         ::inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

TlsStream::TlsStream(SSL* ssl, int fd) : ssl_(ssl), fd_(fd) {
  what_ = "tls " + LocalAddressOf(fd) + "->" + RemoteAddressOf(fd);
}

TlsStream::~TlsStream() {
  SSL_free(ssl_);
  ::close(fd_);
}

std::string TlsStream::Version() const { return SSL_get_version(ssl_); }

void TlsStream::WaitFor(int want) {
  pollfd fds[2] = {{fd_, static_cast<short>(want == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN), 0},
                   {kick_.fd(), POLLIN, 0}};
  net::WaitFds(fds, &wake_);
}

Result<size_t> TlsStream::Read(std::span<char> buf) {
  for (;;) {
    if (closed_) return Fail(ClosedError("read", what_));
    kick_.Lower();
    int want = 0;
    {
      std::lock_guard lock(mu_);
      ERR_clear_error();
      errno = 0;
      size_t n = 0;
      const int r = SSL_read_ex(ssl_, buf.data(), buf.size(), &n);
      if (r == 1) return n;
      const int e = SSL_get_error(ssl_, r);
      const int saved_errno = errno;
      if (e == SSL_ERROR_ZERO_RETURN) return size_t{0};
      if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
        want = e;
      } else {
        if (closed_) return Fail(ClosedError("read", what_));
        return Fail(LibraryError("read", what_, e, saved_errno));
      }
    }
    WaitFor(want);
  }
}

Status TlsStream::Write(std::string_view data) {
  while (!data.empty()) {
    if (closed_) return Fail(Error::Of(WriteFailedError{}, ClosedError("write", what_)));
    int want = 0;
    {
      std::lock_guard lock(mu_);
      ERR_clear_error();
      errno = 0;
      size_t n = 0;
      const int r = SSL_write_ex(ssl_, data.data(), data.size(), &n);
      const int e = r == 1 ? SSL_ERROR_NONE : SSL_get_error(ssl_, r);
      const int saved_errno = errno;
      // A write may take in records meant for the reader, which then waits in vain.
      if (SSL_has_pending(ssl_) == 1) kick_.Raise();
      if (r == 1) {
        data.remove_prefix(n);
        continue;
      }
      if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
        want = e;
      } else {
        if (closed_) return Fail(Error::Of(WriteFailedError{}, ClosedError("write", what_)));
        return Fail(Error::Of(WriteFailedError{}, LibraryError("write", what_, e, saved_errno)));
      }
    }
    WaitFor(want);
  }
  return Ok();
}

void TlsStream::CloseWrite() {
  for (;;) {
    if (closed_) return;
    {
      std::lock_guard lock(mu_);
      if (sent_close_notify_) return;
      ERR_clear_error();
      const int r = SSL_shutdown(ssl_);
      if (r >= 0) {
        sent_close_notify_ = true;
        return;
      }
      if (SSL_get_error(ssl_, r) != SSL_ERROR_WANT_WRITE) {
        ERR_clear_error();
        sent_close_notify_ = true;
        return;
      }
    }
    WaitFor(SSL_ERROR_WANT_WRITE);
  }
}

void TlsStream::Close() {
  if (closed_.exchange(true)) return;
  {
    std::lock_guard lock(mu_);
    if (!sent_close_notify_) {
      // One try at the close-notify alert; a full socket buffer is not waited for.
      ERR_clear_error();
      SSL_shutdown(ssl_);
      ERR_clear_error();
      sent_close_notify_ = true;
    }
  }
  ::shutdown(fd_, SHUT_RDWR);
  wake_.Raise();
}

Result<std::shared_ptr<TlsClient>> TlsClient::New(const TlsSettings& settings) {
  std::shared_ptr<TlsClient> client(new TlsClient());
  client->settings_ = settings;
  client->ctx_ = SSL_CTX_new(TLS_client_method());
  if (client->ctx_ == nullptr) return Fail(Error("create TLS client: " + LibraryReason(0, 0)));
  SSL_CTX* ctx = client->ctx_;
  SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
  // A peer that ends the TCP connection at a record boundary ends the stream.
  SSL_CTX_set_options(ctx, SSL_OP_IGNORE_UNEXPECTED_EOF);
  SSL_CTX_set_mode(ctx, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
  SSL_CTX_set_verify(ctx, settings.insecure ? SSL_VERIFY_NONE : SSL_VERIFY_PEER, nullptr);
  // Without anchors of its own, the program's roots, as every TLS client of it takes them
  // (vosdk/conn/trusted_roots.h); a connection that verifies nothing needs none.
  std::optional<std::string> anchors = settings.root_ca_pem;
  if (!anchors && !settings.insecure) {
    const Result<vosdk::conn::TrustedRoots>& roots = vosdk::conn::ProcessRoots();
    if (!roots) return Fail(roots.error());
    if (!roots->System()) anchors = roots->pem;
  }
  if (anchors) {
    X509_STORE* store = SSL_CTX_get_cert_store(ctx);
    BIO* bio = BIO_new_mem_buf(anchors->data(), static_cast<int>(anchors->size()));
    int added = 0;
    // As the other clients read roots: trusted certificates too, up to the first that
    // does not decode.
    while (X509* cert = PEM_read_bio_X509_AUX(bio, nullptr, nullptr, nullptr)) {
      if (X509_STORE_add_cert(store, cert) == 1) ++added;
      X509_free(cert);
    }
    BIO_free(bio);
    ERR_clear_error();
    if (added == 0) {
      return Fail(Error::Of(CertificateVerificationError{},
                            "x509: no certificate found in the trust anchors given"));
    }
  } else if (!settings.insecure && SSL_CTX_set_default_verify_paths(ctx) != 1) {
    client->roots_error_ = "x509: failed to load system roots: " + LibraryReason(0, 0);
  }
  return client;
}

TlsClient::~TlsClient() { SSL_CTX_free(ctx_); }

Result<std::unique_ptr<TlsStream>> TlsClient::Handshake(
    int fd, const std::string& server_name, std::chrono::steady_clock::time_point deadline,
    const net::Waker* cancelled) const {
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  auto fail = [&](SSL* ssl, Error e) -> Result<std::unique_ptr<TlsStream>> {
    if (ssl != nullptr) SSL_free(ssl);
    ::close(fd);
    return Fail(std::move(e));
  };
  if (!settings_.insecure) {
    if (roots_error_)
      return fail(nullptr, Error::Of(CertificateVerificationError{}, *roots_error_));
    if (server_name.empty()) {
      return fail(nullptr, Error("no server name to check the certificate against; set --sni"));
    }
  }
  SSL* ssl = SSL_new(ctx_);
  if (ssl == nullptr) return fail(nullptr, Error("create TLS connection: " + LibraryReason(0, 0)));
  SSL_set_fd(ssl, fd);
  const bool ip = IsIPAddress(server_name);
  // An IP address is no host name: it is checked against the certificate, never sent.
  if (!ip && !server_name.empty()) SSL_set_tlsext_host_name(ssl, server_name.c_str());
  if (!settings_.insecure) {
    if (ip) {
      X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl), server_name.c_str());
    } else {
      SSL_set_hostflags(ssl, X509_CHECK_FLAG_NO_PARTIAL_WILDCARDS);
      SSL_set1_host(ssl, server_name.c_str());
    }
  }
  for (;;) {
    ERR_clear_error();
    errno = 0;
    const int r = SSL_connect(ssl);
    if (r == 1) break;
    const int e = SSL_get_error(ssl, r);
    const int saved_errno = errno;
    if (e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE) {
      switch (net::WaitFd(fd, e == SSL_ERROR_WANT_WRITE ? POLLOUT : POLLIN, cancelled, deadline)) {
        case net::WaitResult::kWoken:
          return fail(ssl, vosdk::conn::ContextCanceled());
        case net::WaitResult::kTimedOut:
          return fail(ssl, Error::Of(DeadlineExceededError{}, "i/o timeout"));
        case net::WaitResult::kReady:
          continue;
      }
    }
    const long verified = SSL_get_verify_result(ssl);
    if (!settings_.insecure && verified != X509_V_OK) {
      ERR_clear_error();
      return fail(ssl, Error::Of(CertificateVerificationError{},
                                 std::string("x509: certificate verify failed: ") +
                                     X509_verify_cert_error_string(verified)));
    }
    return fail(ssl, Error(LibraryReason(e, saved_errno)));
  }
  return std::make_unique<TlsStream>(ssl, fd);
}

}  // namespace quorix::cli::tunnel
