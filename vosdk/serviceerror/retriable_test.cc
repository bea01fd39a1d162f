#include "vosdk/serviceerror/retriable.h"

#include <gmock/gmock.h>
#include <google/protobuf/any.pb.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include "google/rpc/status.pb.h"
#include "tests/tlsserver/raw_servers.h"
#include "vosdk/conn/connection.h"
#include "vosdk/conn/rpc_status.h"
#include "vosdk/conn/timeout.h"
#include "vosdk/serviceerror/service_error.h"

namespace vosdk::serviceerror::retriable_test {
namespace {

using conn::CallContext;
using conn::CodeOf;
using conn::Connection;
using conn::ContextCanceled;
using conn::ContextDeadlineExceeded;
using conn::DialSettings;
using conn::NewTimeoutError;
using conn::PlaintextTransport;
using conn::StatusError;
using quorix::Error;
using RetryType = ::quorix::common::v1::ServiceError::RetryType;

// A status error whose details carry service errors of the given retry types.
Error WithDetails(grpc::StatusCode code, std::vector<RetryType> types) {
  google::rpc::Status status;
  status.set_code(static_cast<int>(code));
  // Something else first: it is skipped.
  google::protobuf::StringValue other;
  status.add_details()->PackFrom(other);
  for (RetryType t : types) {
    ::quorix::common::v1::ServiceError se;
    se.set_code("c");
    se.set_retry_type(t);
    status.add_details()->PackFrom(se);
  }
  return FromRPCError(StatusError(code, "m", status.SerializeAsString()), {});
}

TEST(IsRetriableQuorixErrorTest, DecidesByDetailsThenCodeThenText) {
  using C = grpc::StatusCode;
  struct Case {
    const char* name;
    Error err;
    bool retriable;
  };
  const Case cases[] = {
      {"unavailable", StatusError(C::UNAVAILABLE, "x"), true},
      {"resource exhausted", StatusError(C::RESOURCE_EXHAUSTED, "x"), true},
      {"invalid argument", StatusError(C::INVALID_ARGUMENT, "x"), false},
      {"internal", StatusError(C::INTERNAL, "x"), false},
      {"deadline code", StatusError(C::DEADLINE_EXCEEDED, "x"), false},
      {"invalid argument, detail CALL",
       WithDetails(C::INVALID_ARGUMENT, {RetryType::ServiceError_RetryType_CALL}), true},
      {"unavailable, first detail NOTHING",
       WithDetails(C::UNAVAILABLE, {RetryType::ServiceError_RetryType_NOTHING,
                                    RetryType::ServiceError_RetryType_CALL}),
       false},
      {"unavailable, detail UNIT_OF_WORK",
       WithDetails(C::UNAVAILABLE, {RetryType::ServiceError_RetryType_UNIT_OF_WORK}), false},
      {"UNSPECIFIED then CALL",
       WithDetails(C::NOT_FOUND, {RetryType::ServiceError_RetryType_UNSPECIFIED,
                                  RetryType::ServiceError_RetryType_CALL}),
       true},
      {"only UNSPECIFIED falls back to the code",
       WithDetails(C::UNAVAILABLE, {RetryType::ServiceError_RetryType_UNSPECIFIED}), true},
      {"gRPC's 524", StatusError(C::UNKNOWN, "Received http2 header with status: 524"), true},
      {"gRPC's 520", StatusError(C::UNKNOWN, "Received http2 header with status: 520"), true},
      {"gRPC's 529", StatusError(C::UNKNOWN, "Received http2 header with status: 529"), true},
      {"gRPC's 503 as unknown", StatusError(C::UNKNOWN, "Received http2 header with status: 503"),
       false},
      {"gRPC's 530", StatusError(C::UNKNOWN, "Received http2 header with status: 530"), false},
      {"gRPC's 5240", StatusError(C::UNKNOWN, "Received http2 header with status: 5240"), false},
      {"relayed 524",
       StatusError(C::UNKNOWN, "unexpected HTTP status code received from server: 524 (); x"),
       true},
      {"relayed 503",
       StatusError(C::UNKNOWN, "unexpected HTTP status code received from server: 503"), false},
      {"huge number",
       StatusError(C::UNKNOWN,
                   "unexpected HTTP status code received from server: 524000000000000000000000"),
       false},
      {"no digits", StatusError(C::UNKNOWN, "Received http2 header with status: "), false},
      {"524 under another code", StatusError(C::INTERNAL, "Received http2 header with status: 524"),
       false},
      {"timeout error of an unavailable status",
       NewTimeoutError(StatusError(C::UNAVAILABLE, "x", {}, ContextDeadlineExceeded())), false},
      {"cancelled context", ContextCanceled(), false},
      {"wrapped deadline", Error::Wrap("call", ContextDeadlineExceeded()), false},
      {"name resolution text", Error("lookup failed: name resolution failed"), true},
      {"plain error", Error("something"), false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsRetriableQuorixError(c.err), c.retriable) << c.name << ": " << c.err.Message();
  }
}

// What gRPC makes of real transport failures, through one call on a plaintext connection
// (the failing servers speak no TLS).
Error CallAndFail(const std::string& target) {
  DialSettings settings;
  settings.transport = PlaintextTransport();
  Connection conn(target, settings);
  google::protobuf::StringValue req, resp;
  auto [ctx, cancel] = CallContext().WithTimeout(std::chrono::seconds(20));
  auto s = conn.Invoke(ctx, "/test.Svc/Do", req, &resp);
  EXPECT_FALSE(s);
  return s ? Error("unexpected success") : s.error();
}

TEST(IsRetriableQuorixErrorTest, ConnectionRefusedIsRetried) {
  Error err = CallAndFail("127.0.0.1:" + std::to_string(quorix::testing::UnusedPort()));
  EXPECT_EQ(CodeOf(&err), grpc::StatusCode::UNAVAILABLE) << err.Message();
  EXPECT_THAT(err.Message(), testing::HasSubstr("Connection refused"));
  EXPECT_TRUE(IsRetriableQuorixError(err)) << err.Message();
}

TEST(IsRetriableQuorixErrorTest, ConnectionResetIsRetried) {
  auto server = quorix::testing::StartResettingServer();
  Error err = CallAndFail(server->address());
  EXPECT_EQ(CodeOf(&err), grpc::StatusCode::UNAVAILABLE) << err.Message();
  EXPECT_THAT(err.Message(), testing::HasSubstr("reset"));
  EXPECT_TRUE(IsRetriableQuorixError(err)) << err.Message();
}

TEST(IsRetriableQuorixErrorTest, Http1ProxyAnsweringOriginErrorIsRetried) {
  auto server = quorix::testing::StartHttp1Server(524);
  Error err = CallAndFail(server->address());
  EXPECT_EQ(CodeOf(&err), grpc::StatusCode::UNAVAILABLE) << err.Message();
  EXPECT_TRUE(IsRetriableQuorixError(err)) << err.Message();
}

TEST(IsRetriableQuorixErrorTest, Http2ProxyStatusesAreJudgedByNumber) {
  struct Case {
    int status;
    bool retriable;
  };
  for (const Case c : {Case{524, true}, Case{520, true}, Case{530, false}, Case{500, false}}) {
    auto server = quorix::testing::StartHttp2StatusServer(c.status);
    Error err = CallAndFail(server->address());
    EXPECT_EQ(CodeOf(&err), grpc::StatusCode::UNKNOWN) << err.Message();
    EXPECT_THAT(err.Message(), testing::HasSubstr("Received http2 header with status: " +
                                                  std::to_string(c.status)));
    EXPECT_EQ(IsRetriableQuorixError(err), c.retriable) << err.Message();
  }
  // gRPC maps 503 to UNAVAILABLE itself.
  auto server = quorix::testing::StartHttp2StatusServer(503);
  Error err = CallAndFail(server->address());
  EXPECT_EQ(CodeOf(&err), grpc::StatusCode::UNAVAILABLE) << err.Message();
  EXPECT_TRUE(IsRetriableQuorixError(err));
}

TEST(IsRetriableQuorixErrorTest, FailedNameResolutionIsRetried) {
  if (!quorix::testing::InLoopbackOnlyNetwork()) {
    GTEST_SKIP() << "name lookups stay on the machine only in the loopback-only namespace";
  }
  Error err = CallAndFail("no-such-host.invalid:443");
  EXPECT_EQ(CodeOf(&err), grpc::StatusCode::UNAVAILABLE) << err.Message();
  EXPECT_THAT(err.Message(), testing::HasSubstr("DNS resolution failed"));
  EXPECT_TRUE(IsRetriableQuorixError(err)) << err.Message();
}

}  // namespace
}  // namespace vosdk::serviceerror::retriable_test
