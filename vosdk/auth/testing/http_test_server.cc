#include "vosdk/auth/testing/http_test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/bio.h>
#include <openssl/pem.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

#include "proto/thread.h"

namespace vosdk::auth::testing {
namespace {

// A socket bound to 127.0.0.1 and a free port; returns the descriptor and sets `port`.
int BindLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0)
    throw std::runtime_error("bind");
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

}  // namespace

HttpTestServer::HttpTestServer(Handler handler) : server_(std::make_unique<httplib::Server>()) {
  Start(std::move(handler));
}

HttpTestServer::HttpTestServer(Handler handler, const TlsIdentity& identity) : tls_(true) {
  BIO* cert_bio =
      BIO_new_mem_buf(identity.cert_pem.data(), static_cast<int>(identity.cert_pem.size()));
  BIO* key_bio =
      BIO_new_mem_buf(identity.key_pem.data(), static_cast<int>(identity.key_pem.size()));
  X509* cert = PEM_read_bio_X509(cert_bio, nullptr, nullptr, nullptr);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
  BIO_free(cert_bio);
  BIO_free(key_bio);
  if (cert == nullptr || key == nullptr) throw std::runtime_error("unreadable TLS identity");
  auto server = std::make_unique<httplib::SSLServer>(cert, key);  // takes references of its own
  X509_free(cert);
  EVP_PKEY_free(key);
  if (!server->is_valid()) throw std::runtime_error("cannot make a TLS server");
  server_ = std::move(server);
  Start(std::move(handler));
}

void HttpTestServer::Start(Handler handler) {
  auto record_and_answer = [this, handler = std::move(handler)](const httplib::Request& req,
                                                                httplib::Response& res) {
    {
      std::lock_guard lock(mu_);
      requests_.push_back({req.method, req.path, req.get_header_value("Metadata"),
                           std::chrono::steady_clock::now()});
    }
    handler(req, res);
  };
  server_->Get(".*", record_and_answer);
  server_->Post(".*", record_and_answer);
  // One request a connection: a client that keeps its connection open (a pooled curl
  // handle, a browser) would otherwise hold stop() for the whole keep-alive timeout.
  server_->set_keep_alive_max_count(1);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
  thread_ = quorix::proto::Thread([this] { server_->listen_after_bind(); });
  // The socket listens already; wait for the accept loop so that stop() finds it.
  for (int i = 0; i < 2000 && !server_->is_running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

HttpTestServer::~HttpTestServer() {
  server_->stop();
  thread_.join();
}

std::string HttpTestServer::Url(std::string_view path) const { return Url("127.0.0.1", path); }

std::string HttpTestServer::Url(std::string_view host, std::string_view path) const {
  return (tls_ ? "https://" : "http://") + std::string(host) + ":" + std::to_string(port_) +
         std::string(path);
}

int HttpTestServer::RequestCount() const {
  std::lock_guard lock(mu_);
  return static_cast<int>(requests_.size());
}

std::vector<RecordedRequest> HttpTestServer::Requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

SilentServer::SilentServer() {
  fd_ = BindLoopback(port_);
  if (::listen(fd_, 16) != 0) throw std::runtime_error("listen");
}

SilentServer::~SilentServer() { ::close(fd_); }

std::string SilentServer::Url(std::string_view path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

int RefusingPort() {
  int port = 0;
  const int fd = BindLoopback(port);
  ::close(fd);  // bound, never listening, now free: a connection is refused
  return port;
}

}  // namespace vosdk::auth::testing
