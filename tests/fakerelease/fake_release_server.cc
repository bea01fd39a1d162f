#include "tests/fakerelease/fake_release_server.h"

#include <fcntl.h>
#include <httplib.h>
#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

#include "cli/app/updatecheck/release.h"
#include "proto/thread.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::tests::fakerelease {
namespace {

std::unique_ptr<httplib::Server> NewServer(bool tls) {
  if (!tls) return std::make_unique<httplib::Server>();
  const testing::TestCertificates& ca = testing::TestCA();
  BIO* cert_bio =
      BIO_new_mem_buf(ca.server_cert_pem.data(), static_cast<int>(ca.server_cert_pem.size()));
  BIO* key_bio =
      BIO_new_mem_buf(ca.server_key_pem.data(), static_cast<int>(ca.server_key_pem.size()));
  X509* cert = PEM_read_bio_X509(cert_bio, nullptr, nullptr, nullptr);
  EVP_PKEY* key = PEM_read_bio_PrivateKey(key_bio, nullptr, nullptr, nullptr);
  BIO_free(cert_bio);
  BIO_free(key_bio);
  if (cert == nullptr || key == nullptr) throw std::runtime_error("unreadable TLS identity");
  auto server = std::make_unique<httplib::SSLServer>(cert, key);  // takes references of its own
  X509_free(cert);
  EVP_PKEY_free(key);
  if (!server->is_valid()) throw std::runtime_error("cannot make a TLS server");
  return server;
}

// Sends the file `path` a piece at a time; 500 when it cannot be opened.
void ServeFile(const std::string& path, httplib::Response& res) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat st {};
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    if (fd >= 0) ::close(fd);
    res.status = 500;
    res.set_content("cannot read " + path, "text/plain");
    return;
  }
  auto file = std::shared_ptr<int>(new int(fd), [](int* f) {
    ::close(*f);
    delete f;
  });
  res.set_content_provider(static_cast<size_t>(st.st_size), "application/octet-stream",
                           [file](size_t offset, size_t length, httplib::DataSink& sink) {
                             char buf[256 * 1024];
                             const ssize_t n = ::pread(*file, buf, std::min(length, sizeof buf),
                                                       static_cast<off_t>(offset));
                             if (n <= 0) return false;
                             return sink.write(buf, static_cast<size_t>(n));
                           });
}

std::string Hex(const unsigned char* digest, unsigned int len) {
  std::string hex;
  char buf[3];
  for (unsigned int i = 0; i < len; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", digest[i]);
    hex += buf;
  }
  return hex;
}

}  // namespace

FakeReleaseServer::FakeReleaseServer(Options options)
    : server_(NewServer(options.tls)), tls_(options.tls) {
  server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    Answer answer{404, "not found"};
    std::chrono::milliseconds delay;
    {
      std::lock_guard lock(mu_);
      requests_.push_back({req.path, req.get_header_value("User-Agent")});
      if (auto it = answers_.find(req.path); it != answers_.end()) answer = it->second;
      delay = delay_;
    }
    if (delay.count() > 0) std::this_thread::sleep_for(delay);
    res.status = answer.status;
    if (!answer.location.empty()) res.set_header("Location", answer.location);
    if (!answer.file.empty()) {
      ServeFile(answer.file, res);
      return;
    }
    res.set_content(answer.body, "application/octet-stream");
  });
  // One request a connection: a client that keeps its connection open (a pooled curl
  // handle, a browser) would otherwise hold stop() for the whole keep-alive timeout.
  server_->set_keep_alive_max_count(1);
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("cannot bind a loopback port");
  thread_ = quorix::proto::Thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeReleaseServer::~FakeReleaseServer() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string FakeReleaseServer::Origin() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

void FakeReleaseServer::SetFile(const std::string& path, std::string body) {
  SetAnswer(path, Answer{200, std::move(body)});
}

void FakeReleaseServer::SetAnswer(const std::string& path, Answer answer) {
  std::lock_guard lock(mu_);
  answers_[path] = std::move(answer);
}

void FakeReleaseServer::SetRedirect(const std::string& path, std::string location, int status) {
  SetAnswer(path, Answer{.status = status, .body = "", .location = std::move(location)});
}

void FakeReleaseServer::SetRelease(const std::string& version, const std::string& binary) {
  const std::string path = BinaryPath(version);
  SetFile(path, binary);
  SetFile(path + ".sha256", Sha256Hex(binary) + "  quorix\n");
}

void FakeReleaseServer::SetReleaseFromFile(const std::string& version, const std::string& file,
                                           const std::string& sha256) {
  const std::string path = BinaryPath(version);
  SetAnswer(path, Answer{.status = 200, .body = "", .file = file});
  SetFile(path + ".sha256", sha256 + "  quorix\n");
}

void FakeReleaseServer::SetDelay(std::chrono::milliseconds delay) {
  std::lock_guard lock(mu_);
  delay_ = delay;
}

std::vector<RecordedRequest> FakeReleaseServer::Requests() const {
  std::lock_guard lock(mu_);
  return requests_;
}

std::string FakeReleaseServer::BinaryPath(const std::string& version) {
  return "/cli/release/" + version + "/" + std::string(cli::updatecheck::ReleaseOS()) + "/" +
         std::string(cli::updatecheck::ReleaseArch()) + "/quorix";
}

std::string FakeReleaseServer::Sha256Hex(const std::string& data) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(data.data(), data.size(), digest, &len, EVP_sha256(), nullptr);
  return Hex(digest, len);
}

std::string FakeReleaseServer::FileSha256Hex(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> md(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_DigestInit_ex(md.get(), EVP_sha256(), nullptr);
  std::vector<char> buf(1 << 20);
  ssize_t n;
  while ((n = ::read(fd, buf.data(), buf.size())) > 0)
    EVP_DigestUpdate(md.get(), buf.data(), static_cast<size_t>(n));
  ::close(fd);
  if (n < 0) return "";
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_DigestFinal_ex(md.get(), digest, &len);
  return Hex(digest, len);
}

}  // namespace quorix::tests::fakerelease
