#include "vosdk/conn/dialer.h"

#include <gmock/gmock.h>
#include <google/protobuf/wrappers.pb.h>
#include <grpc/grpc.h>
#include <gtest/gtest.h>

#include <thread>

#include "base/testing/error_matchers.h"
#include "tests/tlsserver/test_ca.h"
#include "tests/tlsserver/test_server.h"
#include "vosdk/conn/overrides.h"
#include "vosdk/conn/rpc_status.h"

namespace vosdk::conn {
namespace {

using google::protobuf::StringValue;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using quorix::log::Logger;
using quorix::log::MemoryHandler;
using quorix::testing::ServerCall;
using quorix::testing::TestServer;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

constexpr char kEcho[] = "/test.Echo/Say";

std::unique_ptr<TestServer> EchoServer(bool tls = true) {
  auto server = TestServer::Start({.tls = tls});
  server->Handle<StringValue, StringValue>(
      kEcho, [](const StringValue& req, StringValue* resp, ServerCall&) {
        resp->set_value("echo " + req.value());
        return grpc::Status::OK;
      });
  return server;
}

quorix::Result<std::string> Say(const Connection& conn, const std::string& text) {
  StringValue req, resp;
  req.set_value(text);
  quorix::Status s = conn.Invoke(CallContext(), kEcho, req, &resp);
  if (!s) return quorix::Fail(s.error());
  return resp.value();
}

class DialerTest : public testing::Test {
 protected:
  void SetUp() override { quorix::testing::TrustTestCA(); }
};

TEST_F(DialerTest, CallsGoOverVerifiedTls) {
  auto server = EchoServer();
  auto dialer = NewDialer(Logger(), vosdk::conn::ProxyRule(quorix::Environment()), {});
  auto conn = dialer->Dial(CallContext(), server->address());
  ASSERT_TRUE(conn);
  EXPECT_EQ((*conn)->security(), TransportSecurity::kTls);
  EXPECT_EQ(*Say(**conn, "hi"), "echo hi");
  EXPECT_THAT(dialer->Close(), IsOk());
}

TEST_F(DialerTest, VerificationRejectsAServerOfAnotherName) {
  auto server = EchoServer();
  auto dialer =
      NewDialer(Logger(), vosdk::conn::ProxyRule(quorix::Environment()),
                {WithChannelArg(GRPC_SSL_TARGET_NAME_OVERRIDE_ARG, std::string("other.example"))});
  auto conn = dialer->Dial(CallContext(), server->address());
  ASSERT_TRUE(conn);
  auto said = Say(**conn, "hi");
  ASSERT_FALSE(said);
  EXPECT_EQ(CodeOf(&said.error()), grpc::StatusCode::UNAVAILABLE);
  EXPECT_TRUE(server->Calls().empty());
}

TEST_F(DialerTest, NoTlsVerifyOverrideAcceptsAnyCertificateAndWarns) {
  auto server = EchoServer();
  auto overrides = ParseResolverAndDialOptions("a.B=" + server->address() + ";no-tls-verify");
  ASSERT_TRUE(overrides);
  std::vector<std::string> warnings;
  DialOptions opts = {
      WithChannelArg(GRPC_SSL_TARGET_NAME_OVERRIDE_ARG, std::string("other.example")),
      WithSecurityWarnings([&](std::string_view w) { warnings.emplace_back(w); })};
  opts.insert(opts.end(), overrides->dial_options.begin(), overrides->dial_options.end());
  auto dialer = NewDialer(Logger(), vosdk::conn::ProxyRule(quorix::Environment()), opts);
  auto conn = dialer->Dial(CallContext(), server->address());
  ASSERT_TRUE(conn);
  EXPECT_EQ((*conn)->security(), TransportSecurity::kTlsNoVerify);
  EXPECT_EQ(*Say(**conn, "hi"), "echo hi");
  EXPECT_THAT(warnings,
              ElementsAre("Warning: TLS certificate verification is off for " + server->address()));
}

TEST_F(DialerTest, InsecureOverrideMakesOneAddressPlaintextAndWarnsAboutTokens) {
  auto tls = EchoServer(true);
  auto plain = EchoServer(false);
  auto overrides = ParseResolverAndDialOptions("a.B=" + plain->address() + ";insecure");
  ASSERT_TRUE(overrides);
  std::vector<std::string> warnings;
  DialOptions opts = {WithSecurityWarnings([&](std::string_view w) { warnings.emplace_back(w); })};
  opts.insert(opts.end(), overrides->dial_options.begin(), overrides->dial_options.end());
  auto dialer = NewDialer(Logger(), vosdk::conn::ProxyRule(quorix::Environment()), opts);
  auto plain_conn = dialer->Dial(CallContext(), plain->address());
  auto tls_conn = dialer->Dial(CallContext(), tls->address());
  ASSERT_TRUE(plain_conn && tls_conn);
  EXPECT_EQ((*plain_conn)->security(), TransportSecurity::kPlaintext);
  EXPECT_EQ((*tls_conn)->security(), TransportSecurity::kTls);
  EXPECT_EQ(*Say(**plain_conn, "a"), "echo a");
  EXPECT_EQ(*Say(**tls_conn, "b"), "echo b");
  EXPECT_THAT(warnings, IsEmpty());

  StringValue req, resp;
  CallContext with_token = CallContext().WithOutgoing({{"authorization", "Bearer secret"}});
  for (int i = 0; i < 2; ++i) {
    ASSERT_THAT((*plain_conn)->Invoke(with_token, kEcho, req, &resp), IsOk());
    ASSERT_THAT((*tls_conn)->Invoke(with_token, kEcho, req, &resp), IsOk());
  }
  EXPECT_THAT(warnings,
              ElementsAre("Warning: a bearer token is sent without TLS to " + plain->address()));
}

TEST_F(DialerTest, ConcurrentFirstDialsShareOneConnection) {
  auto server = EchoServer();
  auto handler = std::make_shared<MemoryHandler>();
  auto dialer = NewDialer(Logger(handler), vosdk::conn::ProxyRule(quorix::Environment()), {});
  std::vector<std::shared_ptr<Connection>> got(8);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < got.size(); ++i) {
    threads.emplace_back([&, i] { got[i] = *dialer->Dial(CallContext(), server->address()); });
  }
  for (auto& t : threads) t.join();
  for (const auto& c : got) EXPECT_EQ(c, got[0]);
  int connects = 0;
  for (const auto& line : handler->Lines()) {
    if (line.find("msg=\"connecting to grpc server\"") != std::string::npos) ++connects;
  }
  EXPECT_EQ(connects, 1);
}

TEST_F(DialerTest, DifferentAddressesGetDifferentConnections) {
  auto dialer = NewDialer(Logger(), vosdk::conn::ProxyRule(quorix::Environment()), {});
  auto a = dialer->Dial(CallContext(), "127.0.0.1:1");
  auto a2 = dialer->Dial(CallContext(), "127.0.0.1:1");
  auto b = dialer->Dial(CallContext(), "127.0.0.1:2");
  EXPECT_EQ(*a, *a2);
  EXPECT_NE(*a, *b);
}

TEST_F(DialerTest, CloseClosesEveryConnectionAndRefusesLaterDials) {
  auto server = EchoServer();
  auto handler = std::make_shared<MemoryHandler>();
  auto dialer = NewDialer(Logger(handler), vosdk::conn::ProxyRule(quorix::Environment()), {});
  auto conn = *dialer->Dial(CallContext(), server->address());
  EXPECT_THAT(dialer->Close(), IsOk());
  auto said = Say(*conn, "late");
  ASSERT_FALSE(said);
  EXPECT_EQ(CodeOf(&said.error()), grpc::StatusCode::CANCELLED);
  auto again = dialer->Dial(CallContext(), server->address());
  EXPECT_THAT(again, IsErrorWithMessage("dialer is closed"));
  EXPECT_EQ(again.error().Message(), DialerClosedError().Message());
  EXPECT_THAT(dialer->Close(), IsOk());
  EXPECT_THAT(
      handler->Lines(),
      testing::Contains(HasSubstr("msg=\"grpc connection closed\" address=" + server->address())));
}

TEST_F(DialerTest, AConnectionClosedAlreadyIsSkippedSilently) {
  auto handler = std::make_shared<MemoryHandler>();
  auto dialer = NewDialer(Logger(handler), vosdk::conn::ProxyRule(quorix::Environment()), {});
  auto conn = *dialer->Dial(CallContext(), "127.0.0.1:1");
  ASSERT_THAT(conn->Close(), IsOk());
  EXPECT_THAT(conn->Close(), IsErrorWithMessage(HasSubstr("the client connection is closing")));
  EXPECT_THAT(dialer->Close(), IsOk());
  for (const auto& line : handler->Lines())
    EXPECT_THAT(line, testing::Not(HasSubstr("connection closed")));
}

TEST_F(DialerTest, UserAgentLeadsTheLibrarysToken) {
  auto server = EchoServer();
  auto dialer = NewDialer(Logger(), vosdk::conn::ProxyRule(quorix::Environment()),
                          {WithUserAgent("tool/1 quorix-vosdk (linux amd64)")});
  ASSERT_TRUE(Say(**dialer->Dial(CallContext(), server->address()), "x"));
  auto calls = server->Calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_THAT(std::string(calls[0].metadata.First("user-agent")),
              testing::StartsWith("tool/1 quorix-vosdk (linux amd64) grpc-c++/"));
}

TEST_F(DialerTest, HeaderTrailerAndMetadataTravel) {
  auto server = TestServer::Start();
  server->Handle<StringValue, StringValue>(
      kEcho, [](const StringValue&, StringValue*, ServerCall& c) {
        c.header().Append("x-request-id", "r1");
        c.trailer().Append("x-trailer", "t1");
        return grpc::Status(grpc::StatusCode::NOT_FOUND, "gone");
      });
  auto dialer = NewDialer(Logger(), vosdk::conn::ProxyRule(quorix::Environment()), {});
  auto conn = *dialer->Dial(CallContext(), server->address());
  auto header = std::make_shared<Metadata>();
  auto trailer = std::make_shared<Metadata>();
  StringValue req, resp;
  CallContext ctx = CallContext().WithOutgoing({{"X-Custom", "v"}});
  auto s = conn->Invoke(ctx, kEcho, req, &resp, {CaptureHeader(header), CaptureTrailer(trailer)});
  EXPECT_THAT(s, IsErrorWithMessage("rpc error: code = NotFound desc = gone"));
  EXPECT_EQ(header->First("x-request-id"), "r1");
  EXPECT_EQ(trailer->First("x-trailer"), "t1");
  EXPECT_EQ(server->Calls()[0].metadata.First("x-custom"), "v");
}

TEST_F(DialerTest, AnEndedContextMakesNoCall) {
  auto server = EchoServer();
  auto dialer = NewDialer(Logger(), vosdk::conn::ProxyRule(quorix::Environment()), {});
  auto conn = *dialer->Dial(CallContext(), server->address());
  auto [ctx, cancel] = CallContext().WithCancel();
  cancel();
  StringValue req, resp;
  auto s = conn->Invoke(ctx, kEcho, req, &resp);
  EXPECT_THAT(s, IsErrorWithMessage("rpc error: code = Canceled desc = context canceled"));
  EXPECT_THAT(s, quorix::IsErrorKind<ContextCanceledError>());
  EXPECT_TRUE(server->Calls().empty());
}

// gRPC would end the program on these headers; the call fails before it is made instead,
// without showing the value (a token), and a good call on the same connection still works.
TEST_F(DialerTest, AHeaderGrpcCannotSendMakesNoCall) {
  auto server = EchoServer();
  auto dialer = NewDialer(Logger(), vosdk::conn::ProxyRule(quorix::Environment()), {});
  auto conn = *dialer->Dial(CallContext(), server->address());
  StringValue req, resp;
  for (const std::string& token : {std::string("v1.\xfftok"), std::string("v1.\xc3\xa9tok"),
                                   std::string("v1.\x01tok"), std::string("v1.t\0k", 6)}) {
    CallContext ctx = CallContext().WithOutgoing({{"authorization", "Bearer " + token}});
    auto s = conn->Invoke(ctx, kEcho, req, &resp);
    EXPECT_THAT(s, IsErrorWithMessage("request header \"authorization\": the value holds a byte "
                                      "other than printable ASCII"));
    EXPECT_THAT(s.error().Message(), testing::Not(HasSubstr("tok")));
  }
  EXPECT_TRUE(server->Calls().empty());
  CallContext binary = CallContext().WithOutgoing({{"x-trace-bin", std::string("\0\xff", 2)}});
  EXPECT_THAT(conn->Invoke(binary, kEcho, req, &resp), IsOk());
  EXPECT_EQ(server->Calls().size(), 1u);
}

TEST_F(DialerTest, CancellingTheContextCancelsTheCallInFlight) {
  auto server = TestServer::Start();
  server->Handle<StringValue, StringValue>(kEcho,
                                           [](const StringValue&, StringValue*, ServerCall& c) {
                                             c.Sleep(std::chrono::seconds(30));
                                             return grpc::Status::OK;
                                           });
  auto dialer = NewDialer(Logger(), vosdk::conn::ProxyRule(quorix::Environment()), {});
  auto conn = *dialer->Dial(CallContext(), server->address());
  auto [ctx, cancel] = CallContext().WithCancel();
  std::thread t([&cancel] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    cancel();
  });
  StringValue req, resp;
  auto start = std::chrono::steady_clock::now();
  auto s = conn->Invoke(ctx, kEcho, req, &resp);
  t.join();
  EXPECT_EQ(CodeOf(&s.error()), grpc::StatusCode::CANCELLED);
  EXPECT_THAT(s, quorix::IsErrorKind<ContextCanceledError>());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

}  // namespace
}  // namespace vosdk::conn
