// A loopback log query server for tests: the four endpoints the logging commands use
// (query_range, query, labels, label values) under any path prefix, served from an
// in-memory store of streams with inclusive time bounds, direction and limit, answering in
// the API's JSON. Every request is recorded (raw request target, decoded path, parameters,
// headers), and faults are scripted by request number.
//
//   FakeLogServer server;
//   server.AddEntry({{"app", "web"}, {"level", "info"}}, 1000, "hello");
//   server.ScriptFault(1, {.status = 503, .body = "\"busy\""});   // then success
//   auto client = lokiapi::NewClient(server.BaseUrl() + "/projects/p1", nullptr);
//
// Given a certificate and its key, it serves HTTPS instead:
//
//   FakeLogServer secure({.cert_pem = ca.server_cert_pem, .key_pem = ca.server_key_pem});
//   secure.BaseUrl();   // "https://127.0.0.1:<port>"
#ifndef QUORIX_TESTS_FAKELOGS_FAKE_LOG_SERVER_H_
#define QUORIX_TESTS_FAKELOGS_FAKE_LOG_SERVER_H_

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "proto/thread.h"

namespace httplib {
class Server;
}

namespace quorix::tests::fakelogs {

using Labels = std::map<std::string, std::string>;
using Headers = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
  int number = 0;      ///< 1 for the first request
  std::string target;  ///< the raw request target, as on the request line
  std::string path;    ///< the decoded path
  std::multimap<std::string, std::string> params;
  Headers headers;
  std::string Param(const std::string& name) const;
  bool HasParam(const std::string& name) const { return params.count(name) > 0; }
  std::string Header(const std::string& name) const;
};

/// An answer that replaces the normal one.
struct Fault {
  int status = 500;
  std::string body = "\"internal error\"";
  std::string content_type = "application/json";
  Headers headers;
};

/// The server's certificate and private key (PEM) for HTTPS.
struct TlsIdentity {
  std::string cert_pem;
  std::string key_pem;
};

class FakeLogServer {
 public:
  /// Serves plain HTTP.
  FakeLogServer();
  /// Serves HTTPS with `tls`; a certificate or key that does not load stops the test
  /// program.
  explicit FakeLogServer(const TlsIdentity& tls);
  ~FakeLogServer();
  FakeLogServer(const FakeLogServer&) = delete;
  FakeLogServer& operator=(const FakeLogServer&) = delete;

  /// "http://127.0.0.1:<port>", or "https://…" when serving HTTPS.
  std::string BaseUrl() const;
  /// "127.0.0.1:<port>".
  std::string HostPort() const;

  /// Adds an entry (nanoseconds since the epoch) to the stream with these labels. Entries
  /// with equal times keep the order in which they were added. Safe while serving.
  void AddEntry(const Labels& labels, int64_t nanos, std::string line);

  /// Answers request `number` (1-based) with `fault` instead.
  void ScriptFault(int number, Fault fault);
  /// Answers the query_range requests whose query does not start with "{" (metric
  /// queries) with this body; and the instant query endpoint with `instant_body`.
  void SetMetricBodies(std::string range_body, std::string instant_body);
  /// The "status" of successful answers ("success" by default).
  void SetStatus(std::string status);

  std::vector<RecordedRequest> Requests() const;
  int RequestCount() const;

 private:
  struct Stream {
    Labels labels;
    std::vector<std::pair<int64_t, std::string>> entries;  // sorted by time, stable
  };
  std::string RangeBody(const RecordedRequest& req);
  std::string LabelsBody();
  std::string LabelValuesBody(const std::string& name);
  // Installs the handler and starts serving on a loopback port.
  void Serve();

  bool tls_ = false;
  std::unique_ptr<httplib::Server> server_;
  quorix::proto::Thread thread_;
  int port_ = 0;
  mutable std::mutex mu_;
  std::vector<Stream> streams_;
  std::map<int, Fault> faults_;
  std::vector<RecordedRequest> requests_;
  std::string range_metric_body_;
  std::string instant_body_;
  std::string status_ = "success";
};

}  // namespace quorix::tests::fakelogs

#endif  // QUORIX_TESTS_FAKELOGS_FAKE_LOG_SERVER_H_
