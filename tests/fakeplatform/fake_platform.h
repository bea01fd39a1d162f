// The fake platform: one gRPC server on 127.0.0.1 that serves every service of the schema.
//
// It is driven by the registered descriptors, so no service needs code of its own. Each
// method behaves by its shape:
//   - methods that answer an operation (quorix.common.v1 or v1alpha1) change the store and
//     answer an operation that is done after `operation_polls` reads: Create* makes a
//     resource of the service's resource type from the request's same-named fields (a new
//     metadata.id when it has none; nothing is stored when the request's dry_run is set),
//     Update* changes one found by metadata.id, Delete* removes one by id; any other such
//     method only answers an operation;
//   - Get* with an `id` reads a resource by ID (NOT_FOUND with a ResourceNotFound service
//     error when there is none); GetByName reads one by metadata.name (and parent_id);
//   - a paging list (response with a repeated message field and next_page_token) lists the
//     stored items of that type, filtered by parent_id, page_size at a time (100 when
//     unset), the page token being the offset; then the resources generated for that type
//     (ServeGenerated), whatever parent the request names;
//   - quorix.common.v1.OperationService and its v1alpha1 twin read and list operations;
//   - anything else answers an empty response (or the first stored one of its type).
// Every request is recorded with its metadata, and every answer carries an "x-request-id"
// header ("fake-1", "fake-2", … in arrival order). Any method can be scripted: a status
// with service-error details, a delay, a canned response, a failing operation.
//
//   auto platform = FakePlatform::Start({});
//   platform->Put(project);                                        // a quorix.iam.v2.Project
//   platform->FailWith("/quorix.iam.v2.ProjectService/Get", grpc::StatusCode::UNAVAILABLE,
//                      "try later", /*times=*/2);
//   ... dial platform->address() with TLS; the client trusts the CA through
//   ... GRPC_DEFAULT_SSL_ROOTS_FILE_PATH (quorix::testing::TrustTestCA()) ...
//   EXPECT_EQ(platform->Calls("/quorix.iam.v2.ProjectService/Get").size(), 3);
#ifndef QUORIX_TESTS_FAKEPLATFORM_FAKE_PLATFORM_H_
#define QUORIX_TESTS_FAKEPLATFORM_FAKE_PLATFORM_H_

#include <google/protobuf/any.pb.h>
#include <google/protobuf/message.h>
#include <grpcpp/support/status.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quorix/common/v1/error.pb.h"
#include "tests/fakeplatform/resource_store.h"
#include "vosdk/conn/metadata.h"

namespace grpc {
class Server;
}  // namespace grpc

namespace quorix::fakeplatform {

/// One received request.
struct RecordedCall {
  std::string method;                                        ///< "/pkg.Service/Method"
  vosdk::conn::Metadata metadata;                            ///< the client's request metadata
  std::shared_ptr<const google::protobuf::Message> request;  ///< decoded by its schema type
  std::string request_id;  ///< the x-request-id it was answered with
  std::string peer;        ///< the client's end of the connection ("ipv4:127.0.0.1:40312")
};

/// A scripted answer of a method.
struct Reply {
  grpc::StatusCode code = grpc::StatusCode::OK;
  std::string message;
  /// Status details (quorix.common.v1.ServiceError and others), sent in the standard
  /// google.rpc.Status details of the call.
  std::vector<google::protobuf::Any> details;
  /// Waited before answering (cut short when the client gives up).
  std::chrono::milliseconds delay{0};
  /// With code OK: answered as it is instead of the generic behaviour.
  std::shared_ptr<const google::protobuf::Message> response;
  /// With code OK: these bytes answered as they are, before `response`: an answer no
  /// message serialises to (a string field of invalid UTF-8, a broken encoding).
  std::optional<std::string> body;
};

/// See the file comment.
class FakePlatform {
 public:
  struct Options {
    bool tls = true;                 ///< TLS with the test CA; plaintext when false
    std::string host = "127.0.0.1";  ///< the address to listen on
    int port = 0;                    ///< 0 for any free port
    int operation_polls = 1;         ///< reads before a new operation is done (0: at once)
  };

  /// Applies a script rule for ever.
  static constexpr int kAlways = -1;

  /// A running platform, or null when the port cannot be bound.
  static std::unique_ptr<FakePlatform> Start(Options options);
  ~FakePlatform();
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  /// Stops serving, as a platform that has gone away: open connections are closed and
  /// the port is free; what it stores, its scripts and its records stay.
  void Stop();
  /// Serves again on the same port after Stop; false when the port cannot be bound.
  bool Restart();

  /// The port it listens on.
  int port() const { return port_; }
  /// "<host>:<port>".
  std::string address() const { return options_.host + ":" + std::to_string(port_); }
  /// Whether it serves TLS.
  bool tls() const { return options_.tls; }
  /// An XRQ_OVERRIDE_RESOLVERS text that sends every service here.
  std::string OverrideResolvers() const;

  /// Stores a copy of `resource` (replacing one of the same type and ID).
  void Put(const google::protobuf::Message& resource);
  /// A copy of the stored resource of `type` with `id`, or null.
  std::unique_ptr<google::protobuf::Message> Find(std::string_view type, std::string_view id) const;
  /// The stored resource of type T with `id`, if any.
  template <typename T>
  std::optional<T> Find(std::string_view id) const {
    auto m = Find(T::descriptor()->full_name(), id);
    if (!m) return std::nullopt;
    return static_cast<const T&>(*m);
  }
  /// How many resources of `type` are stored.
  size_t Count(std::string_view type) const;
  /// Fills in generated resource `index` (0, 1, …) of a type, an empty message of it.
  using Generator = std::function<void(size_t index, google::protobuf::Message* resource)>;
  /// The paging lists of `type` list `count` generated resources after the stored ones,
  /// each made by `make` when its page is asked for: none is stored, so a list of a million
  /// costs the platform only the pages it serves (replacing an earlier generator).
  void ServeGenerated(std::string_view type, size_t count, Generator make);

  /// A copy of operation `id` as it is now (no poll counted), or null.
  std::unique_ptr<google::protobuf::Message> Operation(std::string_view id) const;

  /// Answers the next `times` calls of `method` ("/pkg.Service/Method", or "*" for every
  /// method) with `reply`; rules of a method are used in the order given, "*" rules after
  /// the method's own.
  void Script(std::string_view method, Reply reply, int times = 1);
  /// The next `times` calls of `method` are answered with a copy of `response`.
  void Respond(std::string_view method, const google::protobuf::Message& response, int times = 1);
  /// The next `times` calls of `method` fail with `code` and `message`.
  void FailWith(std::string_view method, grpc::StatusCode code, std::string message, int times = 1);
  /// The same with a quorix.common.v1.ServiceError in the status details.
  void FailWithServiceError(std::string_view method, grpc::StatusCode code, std::string message,
                            const ::quorix::common::v1::ServiceError& error, int times = 1);
  /// The next `times` calls of `method` are answered after `delay`.
  void Delay(std::string_view method, std::chrono::milliseconds delay, int times = kAlways);
  /// Operations that `method` starts from now on end with `outcome` after `polls` reads
  /// (the platform's default when negative).
  void ScriptOperation(std::string_view method, OperationOutcome outcome, int polls = -1);
  /// Reads before a new operation is done (0: done at once).
  void SetOperationPolls(int polls);

  /// Answers a call in place of the generic behaviour: fills `response` (of the method's
  /// response type) and gives the status. Called under the platform's lock, so it must not
  /// call back into the platform.
  using Handler =
      std::function<grpc::Status(const RecordedCall& call, google::protobuf::Message* response)>;
  /// Every call of `method` that no script answers goes to `handler` from now on.
  void Handle(std::string_view method, Handler handler);

  /// Metadata entries ("name", value); a name ending in "-bin" holds raw bytes.
  using MetadataEntries = std::vector<std::pair<std::string, std::string>>;
  /// Every answer of `method` ("*" for every method) carries `headers` in its initial
  /// metadata and `trailers` in its trailing metadata from now on, failures included.
  void SendMetadata(std::string_view method, MetadataEntries headers, MetadataEntries trailers);

  /// Every request received so far, in arrival order.
  std::vector<RecordedCall> Calls() const;
  /// The requests of one method.
  std::vector<RecordedCall> Calls(std::string_view method) const;
  /// Forgets the recorded requests.
  void ClearCalls();

 private:
  class Service;
  struct Rule {
    std::string method;
    Reply reply;
    int times;
  };
  struct OperationRule {
    std::string method;
    OperationOutcome outcome;
    int polls;
  };
  struct Answer {
    grpc::Status status;
    std::string body;
    std::chrono::milliseconds delay{0};
    MetadataEntries headers;
    MetadataEntries trailers;
  };
  struct MetadataRule {
    std::string method;
    MetadataEntries headers;
    MetadataEntries trailers;
  };

  explicit FakePlatform(Options options);
  // Stops the server, its calls given `grace` to end.
  void Shutdown(std::chrono::seconds grace);
  // Builds and starts a server on `port` (0: any), setting port_; false when it cannot.
  bool Listen(int port);
  // Records the call and decides its answer (everything but the delay).
  Answer Serve(const std::string& method, vosdk::conn::Metadata metadata, std::string peer,
               const std::string& request, std::string* request_id);
  // The answer of the generic behaviour, under mu_.
  grpc::Status Generic(const google::protobuf::MethodDescriptor& method,
                       const google::protobuf::Message& request,
                       const vosdk::conn::Metadata& metadata, google::protobuf::Message* response);
  grpc::Status StartOperation(const google::protobuf::MethodDescriptor& method,
                              const google::protobuf::Message& request,
                              const vosdk::conn::Metadata& metadata,
                              google::protobuf::Message* response);
  grpc::Status ServeOperationService(const google::protobuf::MethodDescriptor& method,
                                     const google::protobuf::Message& request,
                                     google::protobuf::Message* response);

  Options options_;
  int port_ = 0;
  std::unique_ptr<Service> service_;
  std::unique_ptr<grpc::Server> server_;
  // Calls still answering on threads of their own (delays); the destructor waits for them.
  std::mutex active_mu_;
  std::condition_variable active_cv_;
  int active_ = 0;

  mutable std::mutex mu_;
  ResourceStore store_;
  std::vector<Rule> rules_;
  std::vector<OperationRule> operation_rules_;
  std::vector<std::pair<std::string, Handler>> handlers_;
  std::vector<MetadataRule> metadata_rules_;
  struct Generated {
    size_t count = 0;
    Generator make;
  };
  std::map<std::string, Generated, std::less<>> generated_;  // by type
  std::vector<RecordedCall> calls_;
  uint64_t next_request_ = 1;
};

}  // namespace quorix::fakeplatform

#endif  // QUORIX_TESTS_FAKEPLATFORM_FAKE_PLATFORM_H_
