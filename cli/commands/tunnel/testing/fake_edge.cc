#include "cli/commands/tunnel/testing/fake_edge.h"

#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <set>

#include "proto/thread.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::testing {
namespace {

SSL_CTX* NewServerContext(const EdgeOptions& o) {
  const auto& ca = TestCA();
  const std::string& cert_pem = o.cert_pem.empty() ? ca.server_cert_pem : o.cert_pem;
  const std::string& key_pem = o.key_pem.empty() ? ca.server_key_pem : o.key_pem;
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  BIO* cert_bio = BIO_new_mem_buf(cert_pem.data(), static_cast<int>(cert_pem.size()));
  X509* cert = PEM_read_bio_X509(cert_bio, nullptr, nullptr, nullptr);
  BIO_free(cert_bio);
  BIO* key_bio = BIO_new_mem_buf(key_pem.data(), static_cast<int>(key_pem.size()));
  EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
  BIO_free(key_bio);
  SSL_CTX_use_certificate(ctx, cert);
  SSL_CTX_use_PrivateKey(ctx, key);
  X509_free(cert);
  EVP_PKEY_free(key);
  if (o.max_version != 0) {
    SSL_CTX_set_security_level(ctx, 0);
    SSL_CTX_set_min_proto_version(ctx, 0);
    SSL_CTX_set_max_proto_version(ctx, o.max_version);
  }
  return ctx;
}

void WriteAll(SSL* ssl, std::string_view data) {
  while (!data.empty()) {
    const int n = SSL_write(ssl, data.data(), static_cast<int>(data.size()));
    if (n <= 0) return;
    data.remove_prefix(static_cast<size_t>(n));
  }
}

void Reset(int fd) {
  linger l{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

}  // namespace

FakeEdge::FakeEdge(EdgeBehaviour behaviour, EdgeOptions options)
    : behaviour_(behaviour), options_(std::move(options)) {
  // The edge writes to clients that may be gone: that fails, it does not end the test.
  ::signal(SIGPIPE, SIG_IGN);
  ctx_ = NewServerContext(options_);
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int on = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(options_.port));
  ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(listen_fd_, 64);
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  acceptor_ = quorix::proto::Thread([this] {
    for (;;) {
      pollfd p{listen_fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) {
        if (stop_) return;
        continue;
      }
      const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd < 0) {
        if (stop_) return;
        continue;
      }
      std::lock_guard lock(mu_);
      if (stop_) {
        ::close(fd);
        return;
      }
      connections_.emplace_back([this, fd] { Serve(fd); });
    }
  });
}

FakeEdge::~FakeEdge() {
  stop_ = true;
  acceptor_.join();
  ::close(listen_fd_);
  std::vector<quorix::proto::Thread> connections;
  {
    std::lock_guard lock(mu_);
    connections.swap(connections_);
  }
  for (auto& t : connections) t.join();
  SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

void FakeEdge::Serve(int fd) {
  // A connection whose client never ends is given up once the edge is going away.
  timeval tick{0, 200'000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tick, sizeof tick);
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
  SSL_set_fd(ssl, fd);
  int accepted = 0;
  while ((accepted = SSL_accept(ssl)) != 1) {
    const int e = SSL_get_error(ssl, accepted);
    if (!(e == SSL_ERROR_WANT_READ || (e == SSL_ERROR_SYSCALL && errno == EAGAIN)) || stop_) break;
  }
  if (accepted == 1) {
    {
      std::lock_guard lock(mu_);
      const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
      server_names_.push_back(name != nullptr ? name : "");
      versions_.push_back(SSL_get_version(ssl));
      cv_.notify_all();
    }
    // Reads with the edge's stop in view: false at the client's end or a failure.
    auto read = [&](char* buf, int size, int& n) {
      for (;;) {
        n = SSL_read(ssl, buf, size);
        if (n > 0) {
          std::lock_guard lock(mu_);
          received_.append(buf, static_cast<size_t>(n));
          return true;
        }
        const int e = SSL_get_error(ssl, n);
        const bool again = e == SSL_ERROR_WANT_READ ||
                           (e == SSL_ERROR_SYSCALL && (errno == EAGAIN || errno == EWOULDBLOCK));
        if (!again || stop_) return false;
      }
    };
    char buf[16384];
    int n = 0;
    switch (behaviour_) {
      case EdgeBehaviour::kEcho:
        while (read(buf, sizeof buf, n))
          WriteAll(ssl, std::string_view(buf, static_cast<size_t>(n)));
        SSL_shutdown(ssl);
        break;
      case EdgeBehaviour::kCloseAtOnce:
        SSL_shutdown(ssl);
        break;
      case EdgeBehaviour::kResetAtOnce:
        Reset(fd);
        break;
      case EdgeBehaviour::kPongThenReset: {
        std::string line;
        while (line.find('\n') == std::string::npos && read(buf, 1, n)) line += buf[0];
        WriteAll(ssl, "pong\n");
        line.clear();
        while (line.find('\n') == std::string::npos && read(buf, 1, n)) line += buf[0];
        Reset(fd);
        break;
      }
      case EdgeBehaviour::kReplyAfterEnd: {
        size_t total = 0;
        while (read(buf, sizeof buf, n)) total += static_cast<size_t>(n);
        WriteAll(ssl, "got " + std::to_string(total) + " bytes\n");
        SSL_shutdown(ssl);
        break;
      }
      case EdgeBehaviour::kSlowEcho:
        while (read(buf, 4096, n)) {
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          const size_t half = static_cast<size_t>(n) / 2;
          WriteAll(ssl, std::string_view(buf, half));
          std::this_thread::sleep_for(std::chrono::milliseconds(20));
          WriteAll(ssl, std::string_view(buf + half, static_cast<size_t>(n) - half));
        }
        SSL_shutdown(ssl);
        break;
      case EdgeBehaviour::kSSHBanner: {
        WriteAll(ssl, "SSH-2.0-FakeEdge\r\n");
        std::string line;
        while (line.find('\n') == std::string::npos && read(buf, 1, n)) line += buf[0];
        SSL_shutdown(ssl);
        break;
      }
      case EdgeBehaviour::kSilent:
        while (!stop_) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        break;
    }
  }
  SSL_free(ssl);
  ::close(fd);
  std::lock_guard lock(mu_);
  ++ends_;
  cv_.notify_all();
}

std::vector<std::string> FakeEdge::ServerNames() const {
  std::lock_guard lock(mu_);
  return server_names_;
}

std::vector<std::string> FakeEdge::Versions() const {
  std::lock_guard lock(mu_);
  return versions_;
}

std::string FakeEdge::Received() const {
  std::lock_guard lock(mu_);
  return received_;
}

bool FakeEdge::WaitForHandshakes(size_t n, std::chrono::seconds limit) const {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, limit, [&] { return server_names_.size() >= n; });
}

bool FakeEdge::WaitForEnds(size_t n, std::chrono::seconds limit) const {
  std::unique_lock lock(mu_);
  return cv_.wait_for(lock, limit, [&] { return ends_ >= n; });
}

}  // namespace quorix::testing
