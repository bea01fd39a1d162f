#include "cli/runtime/errors/testing/failing_calls.h"

#include <google/protobuf/any.pb.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include "google/rpc/status.pb.h"
#include "tests/tlsserver/test_ca.h"
#include "tests/tlsserver/test_server.h"
#include "vosdk/conn/connection.h"
#include "vosdk/conn/dialer.h"
#include "vosdk/serviceerror/service_error.h"

namespace quorix::testing {

::quorix::common::v1::ServiceError ServiceErrorFromText(const std::string& text) {
  ::quorix::common::v1::ServiceError se;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &se)) << text;
  return se;
}

FailingCalls::FailingCalls() {
  TrustTestCA();
  server_ = TestServer::Start();
  dialer_ = vosdk::conn::NewDialer(
      {}, vosdk::conn::ProxyRule(Environment()),
      {vosdk::conn::WithChainUnaryInterceptor({vosdk::serviceerror::UnaryClientInterceptor()})});
  auto connection = dialer_->Dial({}, server_->address());
  if (connection) {
    connection_ = *connection;
  } else {
    ADD_FAILURE() << connection.error().Message();
  }
}

FailingCalls::~FailingCalls() = default;

Error FailingCalls::Fail(grpc::StatusCode code, const std::string& message,
                         const std::vector<std::string>& details, const std::string& request_id) {
  google::rpc::Status status;
  status.set_code(static_cast<int>(code));
  status.set_message(message);
  for (const std::string& text : details)
    status.add_details()->PackFrom(ServiceErrorFromText(text));
  const std::string method = "/test.Failing/Call" + std::to_string(++calls_);
  server_->Handle<google::protobuf::StringValue, google::protobuf::StringValue>(
      method, [=](const auto&, auto*, ServerCall& call) {
        if (!request_id.empty()) call.header().Append("x-request-id", request_id);
        return grpc::Status(code, message, status.SerializeAsString());
      });
  if (!connection_) return Error("no connection to the test server");
  google::protobuf::StringValue request;
  google::protobuf::StringValue response;
  Status result = connection_->Invoke({}, method, request, &response);
  if (result) {
    ADD_FAILURE() << "the call did not fail";
    return Error("the call did not fail");
  }
  return result.error();
}

}  // namespace quorix::testing
