// Failed API calls for tests: real service errors, made by a real call to a gRPC server
// on loopback over TLS, through the SDK's service-error layer.
//
//   FailingCalls calls;
//   Error err = calls.Fail(grpc::StatusCode::NOT_FOUND, "missing",
//                          {R"(code: "NF" service: "s" resource_not_found { resource_id: "r" })"},
//                          "req-1");
#ifndef QUORIX_CLI_RUNTIME_ERRORS_TESTING_FAILING_CALLS_H_
#define QUORIX_CLI_RUNTIME_ERRORS_TESTING_FAILING_CALLS_H_

#include <grpcpp/support/status.h>

#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "quorix/common/v1/error.pb.h"

namespace quorix::testing {

class TestServer;
}  // namespace quorix::testing

namespace vosdk::conn {
class Connection;
class Dialer;
}  // namespace vosdk::conn

namespace quorix::testing {

class FailingCalls {
 public:
  FailingCalls();
  ~FailingCalls();

  /// The error of a call that the server failed with `code` and `message`, the
  /// ServiceError details given in text form, and the response header "x-request-id"
  /// (none when empty).
  Error Fail(grpc::StatusCode code, const std::string& message,
             const std::vector<std::string>& details = {}, const std::string& request_id = {});

 private:
  std::unique_ptr<TestServer> server_;
  std::shared_ptr<vosdk::conn::Dialer> dialer_;
  std::shared_ptr<vosdk::conn::Connection> connection_;
  int calls_ = 0;
};

/// A ServiceError from its text form; fails the test when it does not parse.
::quorix::common::v1::ServiceError ServiceErrorFromText(const std::string& text);

}  // namespace quorix::testing

#endif  // QUORIX_CLI_RUNTIME_ERRORS_TESTING_FAILING_CALLS_H_
