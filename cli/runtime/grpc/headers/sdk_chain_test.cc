// The CLI's layers where the dependency builder puts them: in a whole SDK, outside its
// re-authentication and retry layers, against a real TLS server.
#include <gmock/gmock.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "cli/runtime/grpc/headers/container.h"
#include "cli/runtime/grpc/headers/interceptors.h"
#include "cli/runtime/grpc/headers/request_metadata.h"
#include "quorix/common/v1/warning.pb.h"
#include "tests/tlsserver/test_ca.h"
#include "tests/tlsserver/test_server.h"
#include "vosdk/auth/testing/fake_tokener.h"
#include "vosdk/conn/resolver_chain.h"
#include "vosdk/sdk.h"

namespace quorix::cli::headers {
namespace {

using google::protobuf::StringValue;
using quorix::testing::ServerCall;
using quorix::testing::TestServer;
using ::testing::ElementsAre;

constexpr char kMethod[] = "/quorix.test.v1.ThingService/Get";

TEST(SDKChainTest, RecordsTheLastAttemptOfARetriedAndReauthenticatedCall) {
  quorix::testing::TrustTestCA();
  auto server = TestServer::Start();
  // Attempt 0: UNAVAILABLE (retried); 1: UNAUTHENTICATED (new token); 2: success.
  server->Handle<StringValue, StringValue>(
      kMethod, [](const StringValue&, StringValue*, ServerCall& c) {
        c.header().Append("x-request-id", "req-" + std::to_string(c.index()));
        quorix::common::v1::Warnings w;
        w.add_warnings()->set_summary("attempt " + std::to_string(c.index()));
        c.trailer().Append("x-quorix-warnings-bin", w.SerializeAsString());
        if (c.index() == 0) return grpc::Status(grpc::StatusCode::UNAVAILABLE, "busy");
        if (c.index() == 1) return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "expired");
        return grpc::Status::OK;
      });
  auto tokener = std::make_shared<vosdk::auth::FakeTokener>(std::vector<std::string>{"old", "new"});
  auto sdk = vosdk::New(
      {}, {vosdk::WithResolvers({vosdk::conn::NewBasicResolver("*", server->address())}),
           vosdk::WithUserAgentPrefix("quorix-cli/test"),
           vosdk::WithCredentials(std::make_shared<vosdk::TokenerCredentials>(tokener)),
           vosdk::WithDialOptions(
               {vosdk::conn::WithChainUnaryInterceptor(CLIInterceptors(log::Logger()))})});
  ASSERT_THAT(sdk, IsOk());

  auto container = std::make_shared<Container>();
  vosdk::conn::CallContext ctx = ContextWithCLICommand(
      ContextWithTraceID(ContextWithContainer({}, container), Environment()), "thing.get");
  auto address = (*sdk)->Resolve(ctx, "quorix.test.v1.ThingService");
  ASSERT_TRUE(address);
  auto conn = (*sdk)->Dial(ctx, *address);
  ASSERT_TRUE(conn);
  StringValue req, resp;
  ASSERT_THAT((*conn)->Invoke(ctx, kMethod, req, &resp), IsOk());

  auto calls = server->Calls(kMethod);
  ASSERT_EQ(calls.size(), 3u);
  for (const auto& call : calls) {
    EXPECT_EQ(call.metadata.First("x-region-routing-failover"), "allow");
    EXPECT_EQ(call.metadata.First("x-quorix-cli-command"), "thing.get");
    EXPECT_EQ(call.metadata.First("traceparent"), ctx.Outgoing().First("traceparent"));
  }
  // The run's own entry, then one for the call: its last attempt.
  auto headers = container->GetHeaders();
  ASSERT_EQ(headers.size(), 2u);
  EXPECT_EQ(headers[1], (Headers{"req-2", "", ""}));
  auto trailers = container->GetTrailers();
  ASSERT_EQ(trailers.size(), 1u);
  ASSERT_NE(trailers[0].Warnings, nullptr);
  ASSERT_EQ(trailers[0].Warnings->warnings_size(), 1);
  EXPECT_EQ(trailers[0].Warnings->warnings(0).summary(), "attempt 2");
}

}  // namespace
}  // namespace quorix::cli::headers
