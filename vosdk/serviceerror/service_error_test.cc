#include "vosdk/serviceerror/service_error.h"

#include <gmock/gmock.h>
#include <google/protobuf/any.pb.h>
#include <google/protobuf/text_format.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "google/rpc/status.pb.h"
#include "tests/tlsserver/test_ca.h"
#include "tests/tlsserver/test_server.h"
#include "vosdk/conn/dialer.h"
#include "vosdk/conn/rpc_status.h"

namespace vosdk::serviceerror {
namespace {

using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using testing::ElementsAre;

pb::ServiceError Parse(const std::string& text) {
  pb::ServiceError se;
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(text, &se)) << text;
  return se;
}

google::protobuf::Any Pack(const google::protobuf::Message& m) {
  google::protobuf::Any any;
  any.PackFrom(m);
  return any;
}

// A status error carrying `details` as its google.rpc.Status details.
quorix::Error StatusWith(std::string message, std::vector<google::protobuf::Any> details) {
  google::rpc::Status st;
  st.set_code(3);
  st.set_message(message);
  for (auto& d : details) *st.add_details() = std::move(d);
  return conn::StatusError(grpc::StatusCode::INVALID_ARGUMENT, message, st.SerializeAsString());
}

TEST(DetailTest, EachKindHasItsText) {
  struct Case {
    const char* proto;
    const char* text;
  };
  const Case cases[] = {
      {R"(service: "s" code: "c" bad_request { violations { field: "f1" message: "m1" related_fields: "r" } violations { field: "f2" message: "m2" } })",
       "Bad Request c: service s, violations:\n  f1: m1\n  f2: m2"},
      {R"(service: "s" code: "c" bad_request {})", "Bad Request c: service s, violations:\n"},
      {R"(service: "s" code: "c" bad_resource_state { resource_id: "r" message: "m" })",
       "Bad resource state c:\n  service s:\n  resource ID: r\n  message: m"},
      {R"(service: "s" code: "c" resource_not_found { resource_id: "r" })",
       "Resource not found c: service s, resource ID: r"},
      {R"(service: "s" code: "c" resource_already_exists { resource_id: "r" })",
       "Resource already exists c: service s, resource ID: r"},
      {R"(service: "s" code: "c" out_of_range { requested: "5" limit: "3" })",
       "Out of range c: service s, requested: 5, limit: 3"},
      {R"(service: "s" code: "c" permission_denied { resource_id: "r" })",
       "Permission denied c: service s, resource ID: r"},
      {R"(service: "s" code: "c" resource_conflict { resource_id: "r" message: "m" })",
       "Resource conflict c: service s, resource ID r: m"},
      {R"(service: "s" code: "c" operation_aborted { operation_id: "o1" aborted_by_operation_id: "o2" resource_id: "r" })",
       "Operation aborted c: service s, resource: r, aborted operation ID: o1, new operation ID: "
       "o2"},
      {R"(service: "s" code: "c" operation_conflict { conflicting_operation_id: "o" resource_id: "r" })",
       "Operation conflict c: service s, resource: r, conflicting operation ID: o"},
      {R"(service: "s" code: "c" too_many_requests { violation: "v" })",
       "Too many requests c: service s: v"},
      {R"(service: "s" code: "c" quota_failure { violations { quota: "q" message: "m" limit: "1" requested: "2" } })",
       "Quota failure c: service s, violations:\n  q (limit 1, requested 2): m"},
      {R"(service: "s" code: "c" not_enough_resources { violations { resource_type: "t" message: "m" requested: "2" } })",
       "Not enough resources c: service s, violations:\n  t (requested 2): m"},
      {R"(service: "s" code: "c" internal_error { request_id: "q" trace_id: "t" })",
       "Internal error c: service s, request ID: q, trace ID: t"},
      {R"(service: "s" code: "c")", "Service s error c"},
  };
  for (const Case& c : cases) {
    auto d = NewDetail(Parse(c.proto));
    EXPECT_EQ(d->String(), c.text) << c.proto;
    EXPECT_EQ(d->Code(), "c");
    EXPECT_EQ(d->Service(), "s");
  }
}

TEST(DetailTest, KindsGiveTypedAccess) {
  auto d = NewDetail(Parse(R"(code: "c" retry_type: CALL operation_aborted {
      operation_id: "o1" aborted_by_operation_id: "o2" resource_id: "r" })"));
  const auto* aborted = dynamic_cast<const OperationAborted*>(d.get());
  ASSERT_NE(aborted, nullptr);
  EXPECT_EQ(aborted->AbortedOperationID(), "o1");
  EXPECT_EQ(aborted->NewOperationID(), "o2");
  EXPECT_EQ(aborted->RetryType(), pb::ServiceError::CALL);
  auto unknown = NewDetail(Parse(R"(code: "c")"));
  ASSERT_NE(dynamic_cast<const Unknown*>(unknown.get()), nullptr);
  EXPECT_TRUE(dynamic_cast<const Unknown*>(unknown.get())->IsUnknown());
}

TEST(DetailTest, FromAnyRefusesOtherTypesAndBadBytes) {
  google::protobuf::StringValue other;
  EXPECT_THAT(
      NewDetailFromAny(Pack(other)),
      IsErrorWithMessage(
          "mismatched message type: got \"type.googleapis.com/google.protobuf.StringValue\", "
          "want \"quorix.common.v1.ServiceError\""));
  google::protobuf::Any bad = Pack(Parse(R"(code: "c")"));
  bad.set_value("\xff\xff\xff");
  EXPECT_FALSE(NewDetailFromAny(bad));
  auto ok = NewDetailFromAny(Pack(Parse(R"(code: "c" resource_not_found { resource_id: "r" })")));
  ASSERT_TRUE(ok);
  EXPECT_NE(dynamic_cast<const ResourceNotFound*>(ok->get()), nullptr);
}

TEST(FromRPCErrorTest, DecodesServiceErrorsInOrderSkippingOthers) {
  google::protobuf::StringValue other;
  quorix::Error err = StatusWith("bad", {Pack(Parse(R"(code: "a")")), Pack(other),
                                         Pack(Parse(R"(code: "b" resource_not_found {})"))});
  conn::Metadata header{{"X-Request-ID", "r1"}, {"x-request-id", "r2"}};
  quorix::Error se = FromRPCError(err, header, std::vector{Pack(Parse(R"(code: "extra")"))});
  const Error* kind = se.As<Error>();
  ASSERT_NE(kind, nullptr);
  ASSERT_EQ(kind->details.size(), 3u);
  EXPECT_EQ(kind->details[0]->Code(), "a");
  EXPECT_EQ(kind->details[1]->Code(), "b");
  EXPECT_EQ(kind->details[2]->Code(), "extra");
  EXPECT_EQ(kind->request_id, "r1");
  EXPECT_EQ(se.Message(),
            "rpc error: code = InvalidArgument desc = bad\n"
            "request = r1\n"
            "caused by service errors:\n"
            "  Service  error a\n"
            "  Resource not found b: service , resource ID: \n"
            "  Service  error extra");
  // The status stays reachable, and a second pass changes nothing.
  EXPECT_EQ(conn::CodeOf(&se), grpc::StatusCode::INVALID_ARGUMENT);
  EXPECT_EQ(FromRPCError(se, {}).Message(), se.Message());
  EXPECT_EQ(FromRPCError(quorix::Error::Wrap("outer", se), {}).Message(), "outer: " + se.Message());
}

TEST(FromRPCErrorTest, ErrorWithoutDetailsStillBecomesAServiceError) {
  quorix::Error plain("connection lost");
  quorix::Error with_id = FromRPCError(plain, {{"x-request-id", "r9"}});
  EXPECT_THAT(with_id, IsErrorKind<Error>());
  EXPECT_EQ(with_id.Message(), "connection lost request = r9");
  EXPECT_EQ(FromRPCError(plain, {}).Message(), "connection lost");
  EXPECT_EQ(FromRPCError(quorix::Error("two\nlines"), {{"x-request-id", "r"}}).Message(),
            "two\nlines\nrequest = r");
}

TEST(FromErrorTest, WrapsOnlyWhenADetailDecodes) {
  quorix::Error plain = StatusWith("x", {});
  EXPECT_FALSE(FromError(plain).Is<Error>());
  quorix::Error with = FromError(plain, std::vector{Pack(Parse(R"(code: "c")"))});
  ASSERT_TRUE(with.Is<Error>());
  EXPECT_EQ(with.As<Error>()->request_id, "");
  EXPECT_EQ(
      with.Message(),
      "rpc error: code = InvalidArgument desc = x\ncaused by service error:\n  Service  error c");
}

TEST(FormatDetailsTest, FormatterOverridesAndIndentsEveryLine) {
  quorix::Error err = FromError(
      quorix::Error("failed"),
      std::vector{
          Pack(Parse(
              R"(code: "c" service: "s" bad_resource_state { resource_id: "r" message: "m" })")),
          Pack(Parse(R"(code: "c2" service: "s" bad_request {})"))});
  const Error* kind = err.As<Error>();
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->FormatDetails(),
            "failed\ncaused by service errors:\n"
            "  Bad resource state c:\n    service s:\n    resource ID: r\n    message: m\n"
            "  Bad Request c2: service s, violations:\n  ");
  auto formatter = [](const Detail& d) -> std::string {
    return dynamic_cast<const BadRequest*>(&d) ? "custom\nlines" : "";
  };
  EXPECT_EQ(kind->FormatDetails(formatter),
            "failed\ncaused by service errors:\n"
            "  Bad resource state c:\n    service s:\n    resource ID: r\n    message: m\n"
            "  custom\n  lines");
}

TEST(UnaryClientInterceptorTest, DecodesTheCallsStatusAndRequestID) {
  quorix::testing::TrustTestCA();
  auto server = quorix::testing::TestServer::Start();
  server->Handle<google::protobuf::StringValue, google::protobuf::StringValue>(
      "/t.S/M", [](const auto&, auto*, quorix::testing::ServerCall& call) {
        call.header().Append("x-request-id", "req-7");
        google::rpc::Status st;
        st.set_code(5);
        st.set_message("missing");
        *st.add_details() =
            Pack(Parse(R"(code: "NF" service: "svc" resource_not_found { resource_id: "id1" })"));
        return grpc::Status(grpc::StatusCode::NOT_FOUND, "missing", st.SerializeAsString());
      });
  server->Handle<google::protobuf::StringValue, google::protobuf::StringValue>(
      "/t.S/Ok", [](const auto&, auto*, auto&) { return grpc::Status::OK; });
  auto dialer = conn::NewDialer({}, vosdk::conn::ProxyRule(quorix::Environment()),
                                {conn::WithChainUnaryInterceptor({UnaryClientInterceptor()})});
  auto c = *dialer->Dial({}, server->address());
  google::protobuf::StringValue req, resp;
  EXPECT_THAT(c->Invoke({}, "/t.S/Ok", req, &resp), quorix::IsOk());
  auto s = c->Invoke({}, "/t.S/M", req, &resp);
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Message(),
            "rpc error: code = NotFound desc = missing\nrequest = req-7\n"
            "caused by service error:\n  Resource not found NF: service svc, resource ID: id1");
  const Error* kind = s.error().As<Error>();
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(kind->request_id, "req-7");
  EXPECT_THAT(kind->details, testing::SizeIs(1));
}

}  // namespace
}  // namespace vosdk::serviceerror
