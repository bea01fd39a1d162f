// A real gRPC server on 127.0.0.1 for tests, over TLS by default.
//
// It serves any method path through one generic handler table: a test registers what a
// method answers (a status, a response, metadata, a delay) and reads back every request it
// received with its metadata. Methods without a handler answer UNIMPLEMENTED.
//
//   auto server = TestServer::Start();
//   server->Handle<google::protobuf::StringValue, google::protobuf::StringValue>(
//       "/test.Echo/Say", [](const auto& req, auto* resp, ServerCall&) {
//         resp->set_value(req.value());
//         return grpc::Status::OK;
//       });
//   ... dial server->address() with TLS after TrustTestCA() ...
//   EXPECT_EQ(server->Calls().size(), 1);
#ifndef QUORIX_TESTS_TLSSERVER_TEST_SERVER_H_
#define QUORIX_TESTS_TLSSERVER_TEST_SERVER_H_

#include <grpcpp/support/status.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "vosdk/conn/metadata.h"

namespace grpc {
class GenericCallbackServerContext;
class Server;
}  // namespace grpc

namespace quorix::testing {

/// One received request.
struct RecordedCall {
  std::string method;
  vosdk::conn::Metadata metadata;  ///< client metadata (user agent and other headers)
  std::string request;             ///< the serialized request
};

/// What a handler sees of a call and may set on its answer.
class ServerCall {
 public:
  /// The call as recorded.
  const RecordedCall& call() const { return call_; }
  /// 0 for the first call of this method, 1 for the second, …
  int index() const { return index_; }
  /// Response header metadata to send.
  vosdk::conn::Metadata& header() { return header_; }
  /// Response trailer metadata to send.
  vosdk::conn::Metadata& trailer() { return trailer_; }
  /// Sleeps `d` unless the client cancels first; true when the whole time passed.
  bool Sleep(std::chrono::milliseconds d);

 private:
  friend class TestServer;
  RecordedCall call_;
  int index_ = 0;
  vosdk::conn::Metadata header_;
  vosdk::conn::Metadata trailer_;
  grpc::GenericCallbackServerContext* ctx_ = nullptr;
};

/// See the file comment.
class TestServer {
 public:
  /// Answers one call: fills `response` (serialized) and returns the status.
  using Handler = std::function<grpc::Status(ServerCall& call, std::string* response)>;

  struct Options {
    bool tls = true;  ///< TLS with the test CA's server certificate; plaintext when false
    /// Runs handlers on gRPC's own callback thread instead of a thread per call: faster,
    /// for benchmarks, but a handler must then not block.
    bool inline_handlers = false;
  };

  /// A running server on an unused port of 127.0.0.1.
  static std::unique_ptr<TestServer> Start(Options options);
  static std::unique_ptr<TestServer> Start() { return Start(Options{}); }
  ~TestServer();

  /// The port it listens on.
  int port() const { return port_; }
  /// "127.0.0.1:<port>".
  std::string address() const { return "127.0.0.1:" + std::to_string(port_); }

  /// Sets the handler of `method` ("/pkg.Service/Method").
  void Handle(const std::string& method, Handler handler);

  /// Sets a handler over typed messages.
  template <typename Req, typename Resp>
  void Handle(const std::string& method,
              std::function<grpc::Status(const Req&, Resp*, ServerCall&)> fn) {
    Handle(method, [fn = std::move(fn)](ServerCall& call, std::string* out) {
      Req req;
      if (!req.ParseFromString(call.call().request)) {
        return grpc::Status(grpc::StatusCode::INTERNAL, "bad request bytes");
      }
      Resp resp;
      grpc::Status s = fn(req, &resp, call);
      if (s.ok()) resp.SerializeToString(out);
      return s;
    });
  }

  /// Every request received so far, in arrival order.
  std::vector<RecordedCall> Calls() const;
  /// The requests of one method.
  std::vector<RecordedCall> Calls(const std::string& method) const;

 private:
  class Service;
  TestServer() = default;
  friend class Service;
  // Runs the handler of one call and records it.
  grpc::Status Serve(ServerCall& call, std::string* response);

  int port_ = 0;
  bool inline_handlers_ = false;
  std::unique_ptr<Service> service_;
  // Handler threads still running; the destructor waits for them.
  std::mutex active_mu_;
  std::condition_variable active_cv_;
  int active_ = 0;
  std::unique_ptr<grpc::Server> server_;
  mutable std::mutex mu_;
  std::map<std::string, Handler> handlers_;
  std::map<std::string, int> counts_;
  std::vector<RecordedCall> calls_;
};

}  // namespace quorix::testing

#endif  // QUORIX_TESTS_TLSSERVER_TEST_SERVER_H_
