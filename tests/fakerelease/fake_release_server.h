// A loopback release artifacts server for tests: files served by path (the stable
// version text, executables, digests), scripted answers and redirections per path, files
// streamed from disk as they are sent (a release larger than memory should hold), a
// delay before every answer, and every request recorded with its user agent. Plain HTTP,
// or HTTPS with the test CA's server certificate (tests/tlsserver).
//
//   FakeReleaseServer server;
//   server.SetFile("/cli/release/stable", "0.12.296\n");
//   setenv("QUORIX_RELEASE_BASE_URL", server.BaseURL().c_str(), 1);
#ifndef QUORIX_TESTS_FAKERELEASE_FAKE_RELEASE_SERVER_H_
#define QUORIX_TESTS_FAKERELEASE_FAKE_RELEASE_SERVER_H_

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "proto/thread.h"

namespace httplib {
class Server;
}

namespace quorix::tests::fakerelease {

struct RecordedRequest {
  std::string path;
  std::string user_agent;
};

struct Answer {
  int status = 200;
  std::string body;
  /// The Location field (of a redirection); empty: none.
  std::string location = {};
  /// A file whose content is the body, read as it is sent; empty: `body`.
  std::string file = {};
};

class FakeReleaseServer {
 public:
  struct Options {
    /// HTTPS with the test CA's server certificate; plain HTTP when false.
    bool tls = false;
  };

  FakeReleaseServer() : FakeReleaseServer(Options{}) {}
  explicit FakeReleaseServer(Options options);
  ~FakeReleaseServer();
  FakeReleaseServer(const FakeReleaseServer&) = delete;
  FakeReleaseServer& operator=(const FakeReleaseServer&) = delete;

  /// "http://127.0.0.1:<port>" ("https://…" over TLS).
  std::string Origin() const;
  /// Origin() + "/cli/release/".
  std::string BaseURL() const { return Origin() + "/cli/release/"; }

  /// Serves `body` with status 200 at `path`; other paths answer 404 "not found".
  void SetFile(const std::string& path, std::string body);
  /// Serves `answer` at `path`.
  void SetAnswer(const std::string& path, Answer answer);
  /// Answers `path` with a redirection of `status` to `location` (sent as given).
  void SetRedirect(const std::string& path, std::string location, int status = 302);
  /// Sets the release of `version` for this build: the executable and its digest.
  void SetRelease(const std::string& version, const std::string& binary);
  /// The same for an executable in the file `file`, whose SHA-256 (hex) is `sha256`.
  void SetReleaseFromFile(const std::string& version, const std::string& file,
                          const std::string& sha256);
  /// Waits this long before answering.
  void SetDelay(std::chrono::milliseconds delay);

  std::vector<RecordedRequest> Requests() const;

  /// The path of `version`'s executable for this build.
  static std::string BinaryPath(const std::string& version);
  /// The lower-case hex SHA-256 of `data`.
  static std::string Sha256Hex(const std::string& data);
  /// The lower-case hex SHA-256 of the file `file` ("" when it cannot be read).
  static std::string FileSha256Hex(const std::string& file);

 private:
  std::unique_ptr<httplib::Server> server_;
  bool tls_ = false;
  quorix::proto::Thread thread_;
  int port_ = 0;
  mutable std::mutex mu_;
  std::map<std::string, Answer> answers_;
  std::vector<RecordedRequest> requests_;
  std::chrono::milliseconds delay_{0};
};

}  // namespace quorix::tests::fakerelease

#endif  // QUORIX_TESTS_FAKERELEASE_FAKE_RELEASE_SERVER_H_
