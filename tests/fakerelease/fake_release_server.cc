#include "tests/fakerelease/fake_release_server.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <cstdio>

#include "cli/runtime/updatecheck/release.h"

namespace quorix::tests::fakerelease {

FakeReleaseServer::FakeReleaseServer() : server_(std::make_unique<httplib::Server>()) {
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
    res.set_content(answer.body, "application/octet-stream");
  });
  // One request a connection: a client that keeps its connection open (a pooled curl
  // handle, a browser) would otherwise hold stop() for the whole keep-alive timeout.
  server_->set_keep_alive_max_count(1);
  port_ = server_->bind_to_any_port("127.0.0.1");
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeReleaseServer::~FakeReleaseServer() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

std::string FakeReleaseServer::Origin() const {
  return "http://127.0.0.1:" + std::to_string(port_);
}

void FakeReleaseServer::SetFile(const std::string& path, std::string body) {
  SetAnswer(path, Answer{200, std::move(body)});
}

void FakeReleaseServer::SetAnswer(const std::string& path, Answer answer) {
  std::lock_guard lock(mu_);
  answers_[path] = std::move(answer);
}

void FakeReleaseServer::SetRelease(const std::string& version, const std::string& binary) {
  const std::string path = BinaryPath(version);
  SetFile(path, binary);
  SetFile(path + ".sha256", Sha256Hex(binary) + "  quorix\n");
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
  std::string hex;
  char buf[3];
  for (unsigned int i = 0; i < len; ++i) {
    std::snprintf(buf, sizeof buf, "%02x", digest[i]);
    hex += buf;
  }
  return hex;
}

}  // namespace quorix::tests::fakerelease
