// The CLI's layers in the SDK's chain, against a real gRPC server over TLS on loopback.
#include "cli/runtime/grpc/headers/interceptors.h"

#include <gmock/gmock.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/runtime/grpc/headers/container.h"
#include "cli/runtime/grpc/headers/request_metadata.h"
#include "quorix/common/v1/warning.pb.h"
#include "tests/tlsserver/test_ca.h"
#include "tests/tlsserver/test_server.h"
#include "vosdk/conn/dialer.h"
#include "vosdk/conn/retry.h"
#include "vosdk/serviceerror/retriable.h"

namespace quorix::cli::headers {
namespace {

using google::protobuf::StringValue;
using quorix::common::v1::Warning;
using quorix::common::v1::Warnings;
using quorix::testing::ServerCall;
using quorix::testing::TestServer;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using vosdk::conn::CallContext;
using vosdk::conn::UnaryChain;

constexpr char kHeadersMethod[] = "/test.Svc/Do";

std::string WarningsBytes(std::initializer_list<std::string> summaries) {
  Warnings w;
  for (const auto& s : summaries) {
    Warning* one = w.add_warnings();
    one->set_target(Warning::TARGET_CLI);
    one->set_summary(s);
  }
  return w.SerializeAsString();
}

std::vector<std::string> Summaries(const std::shared_ptr<Warnings>& w) {
  std::vector<std::string> out;
  if (w) {
    for (const auto& one : w->warnings()) out.push_back(one.summary());
  }
  return out;
}

// A TLS server whose method answers by a script over the call's index, called through the
// CLI's layers (and, when asked, a retry layer inside them) with a container in the context.
class IncomingHeadersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quorix::testing::TrustTestCA();
    server_ = TestServer::Start();
    log_ = std::make_shared<log::MemoryHandler>(log::Level::kDebug);
  }

  void Script(std::function<grpc::Status(ServerCall&)> answer) {
    server_->Handle<StringValue, StringValue>(
        kHeadersMethod,
        [answer = std::move(answer)](const StringValue&, StringValue* resp, ServerCall& call) {
          resp->set_value("ok");
          return answer(call);
        });
  }

  Status Call(unsigned attempts = 1, CallContext base = CallContext()) {
    UnaryChain chain = CLIInterceptors(log::Logger(log_));
    if (attempts > 1) {
      chain.push_back(vosdk::conn::UnaryClientRetryInterceptor(
          {vosdk::conn::RetryMax(attempts), vosdk::serviceerror::WithServiceRetry()}));
    }
    dialer_ = vosdk::conn::NewDialer(log::Logger(), vosdk::conn::ProxyRule(quorix::Environment()),
                                     {vosdk::conn::WithChainUnaryInterceptor(std::move(chain))});
    CallContext ctx = ContextWithContainer(base, container_);
    auto conn = dialer_->Dial(ctx, server_->address());
    if (!conn) return Fail(conn.error());
    StringValue req, resp;
    return (*conn)->Invoke(ctx, kHeadersMethod, req, &resp);
  }

  std::unique_ptr<TestServer> server_;
  std::shared_ptr<vosdk::conn::Dialer> dialer_;
  std::shared_ptr<log::MemoryHandler> log_;
  std::shared_ptr<Container> container_ = std::make_shared<Container>();
};

TEST_F(IncomingHeadersTest, RecordsIdentifiersAndWarnings) {
  Script([](ServerCall& c) {
    c.header().Append("x-request-id", "req-1");
    c.header().Append("x-request-id", "req-1b");
    c.header().Append("x-trace-id", "trace-1");
    c.header().Append("x-trace-ui", "https://trace.example/1");
    c.trailer().Append("x-quorix-warnings-bin", WarningsBytes({"first"}));
    return grpc::Status::OK;
  });
  ASSERT_THAT(Call(), IsOk());
  EXPECT_THAT(container_->GetHeaders(),
              ElementsAre(Headers{"req-1", "trace-1", "https://trace.example/1"}));
  ASSERT_EQ(container_->GetTrailers().size(), 1u);
  EXPECT_THAT(Summaries(container_->GetTrailers()[0].Warnings), ElementsAre("first"));
  EXPECT_THAT(log_->Lines(), Contains(AllOf(HasSubstr("got headers from the service"),
                                            HasSubstr("x-request-id=\"[req-1 req-1b]\""))));
}

TEST_F(IncomingHeadersTest, ResponseWithoutMetadataStillAddsBothEntries) {
  Script([](ServerCall&) { return grpc::Status::OK; });
  ASSERT_THAT(Call(), IsOk());
  EXPECT_THAT(container_->GetHeaders(), ElementsAre(Headers{"", "", ""}));
  ASSERT_EQ(container_->GetTrailers().size(), 1u);
  EXPECT_EQ(container_->GetTrailers()[0].Warnings, nullptr);
  EXPECT_THAT(log_->Lines(), Contains(HasSubstr("did not receive headers from the service")));
}

TEST_F(IncomingHeadersTest, RetriedCallRecordsTheLastAttemptOnce) {
  Script([](ServerCall& c) {
    c.header().Append("x-request-id", "req-" + std::to_string(c.index()));
    c.trailer().Append("x-quorix-warnings-bin",
                       WarningsBytes({"attempt " + std::to_string(c.index())}));
    return c.index() < 2 ? grpc::Status(grpc::StatusCode::UNAVAILABLE, "busy") : grpc::Status::OK;
  });
  ASSERT_THAT(Call(3), IsOk());
  EXPECT_EQ(server_->Calls(kHeadersMethod).size(), 3u);
  EXPECT_THAT(container_->GetHeaders(), ElementsAre(Headers{"req-2", "", ""}));
  ASSERT_EQ(container_->GetTrailers().size(), 1u);
  EXPECT_THAT(Summaries(container_->GetTrailers()[0].Warnings), ElementsAre("attempt 2"));
}

TEST_F(IncomingHeadersTest, FailedCallIsRecordedAndItsErrorReturnedUnchanged) {
  Script([](ServerCall& c) {
    c.header().Append("x-request-id", "req-" + std::to_string(c.index()));
    c.header().Append("x-trace-id", "trace-" + std::to_string(c.index()));
    c.trailer().Append("x-quorix-warnings-bin", WarningsBytes({"failing"}));
    return grpc::Status(grpc::StatusCode::UNAVAILABLE, "down");
  });
  Status s = Call(2);
  EXPECT_THAT(s, IsErrorWithMessage(HasSubstr("down")));
  EXPECT_THAT(container_->GetHeaders(), ElementsAre(Headers{"req-1", "trace-1", ""}));
  ASSERT_EQ(container_->GetTrailers().size(), 1u);
  EXPECT_THAT(Summaries(container_->GetTrailers()[0].Warnings), ElementsAre("failing"));
}

TEST_F(IncomingHeadersTest, WarningsOfSeveralValuesAreConcatenatedAndBadValuesSkipped) {
  struct Case {
    const char* name;
    std::vector<std::string> values;
    std::vector<std::string> summaries;
    bool logs_error;
  };
  const std::string bad = "\xff\xff\xff";
  const Case cases[] = {
      {"two values", {WarningsBytes({"a"}), WarningsBytes({"b", "c"})}, {"a", "b", "c"}, false},
      {"bad then good", {bad, WarningsBytes({"b"})}, {"b"}, true},
      {"only bad", {bad}, {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    container_ = std::make_shared<Container>();
    Script([&c](ServerCall& call) {
      for (const auto& v : c.values) call.trailer().Append("X-Quorix-Warnings-Bin", v);
      return grpc::Status::OK;
    });
    ASSERT_THAT(Call(), IsOk());
    ASSERT_EQ(container_->GetTrailers().size(), 1u);
    // An entry with a message, even when no value decoded.
    ASSERT_NE(container_->GetTrailers()[0].Warnings, nullptr);
    EXPECT_EQ(Summaries(container_->GetTrailers()[0].Warnings), c.summaries);
    bool logged = false;
    for (const auto& line : log_->Lines()) {
      if (line.find("failed to unmarshal trailers") != std::string::npos &&
          line.find("level=ERROR") != std::string::npos) {
        logged = true;
      }
    }
    EXPECT_EQ(logged, c.logs_error);
  }
}

TEST_F(IncomingHeadersTest, CallsCarryTheRunsMetadataAndTheFailoverPermission) {
  Script([](ServerCall&) { return grpc::Status::OK; });
  CallContext base =
      ContextWithCLICommand(ContextWithTraceID(CallContext(), Environment()), "compute.disk.get");
  ASSERT_THAT(Call(1, base), IsOk());
  ASSERT_THAT(Call(1, base), IsOk());
  auto calls = server_->Calls(kHeadersMethod);
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls) {
    EXPECT_THAT(call.metadata.Get("x-region-routing-failover"), ElementsAre("allow"));
    EXPECT_THAT(call.metadata.Get("x-quorix-cli-command"), ElementsAre("compute.disk.get"));
    EXPECT_EQ(call.metadata.First("traceparent"), base.Outgoing().First("traceparent"));
  }
  EXPECT_EQ(container_->GetHeaders().size(), 2u);
}

TEST_F(IncomingHeadersTest, WithoutContainerTheCallProceedsAndNothingIsRecorded) {
  Script([](ServerCall& c) {
    c.header().Append("x-request-id", "req");
    return grpc::Status::OK;
  });
  dialer_ = vosdk::conn::NewDialer(
      log::Logger(), vosdk::conn::ProxyRule(quorix::Environment()),
      {vosdk::conn::WithChainUnaryInterceptor(CLIInterceptors(log::Logger(log_)))});
  auto conn = dialer_->Dial(CallContext(), server_->address());
  ASSERT_TRUE(conn);
  StringValue req, resp;
  EXPECT_THAT((*conn)->Invoke(CallContext(), kHeadersMethod, req, &resp), IsOk());
  EXPECT_EQ(resp.value(), "ok");
  EXPECT_THAT(container_->GetHeaders(), IsEmpty());
}

TEST(RegionRoutingFailoverInterceptorTest, SkipSwitchLeavesTheContextAlone) {
  struct End : vosdk::conn::UnaryInvoker {
    Status Invoke(const CallContext& ctx, const vosdk::conn::UnaryCall&,
                  const vosdk::conn::CallOptions&) const override {
      seen = std::string(ctx.Outgoing().First(kRegionRoutingFailoverKey));
      return Ok();
    }
    mutable std::string seen;
  };
  for (bool skip : {false, true}) {
    End end;
    StringValue req, resp;
    ASSERT_THAT(vosdk::conn::InvokeChain({RegionRoutingFailoverUnaryClientInterceptor(skip)}, end,
                                         CallContext(), {kHeadersMethod, &req, &resp}, {}),
                IsOk());
    EXPECT_EQ(end.seen, skip ? "" : "allow");
  }
}

}  // namespace
}  // namespace quorix::cli::headers
