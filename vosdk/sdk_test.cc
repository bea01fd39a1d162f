#include "vosdk/sdk.h"

#include <gmock/gmock.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include "base/testing/error_matchers.h"
#include "tests/tlsserver/test_ca.h"
#include "tests/tlsserver/test_server.h"
#include "vosdk/auth/interceptor.h"
#include "vosdk/auth/testing/fake_tokener.h"
#include "vosdk/config/reader/testing/fake_config_reader.h"
#include "vosdk/conn/resolver_chain.h"
#include "vosdk/conn/rpc_status.h"
#include "vosdk/conn/timeout.h"
#include "vosdk/defaults.h"
#include "vosdk/serviceerror/service_error.h"
#include "vosdk/token_exchange_client.h"

namespace vosdk {
namespace {

using namespace std::chrono_literals;
using google::protobuf::StringValue;
using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using quorix::log::MemoryHandler;
using quorix::testing::ServerCall;
using quorix::testing::TestServer;
using testing::AllOf;
using testing::Contains;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;
using FakeReader = config::reader::FakeConfigReader;

TEST(EnsurePortTest, AddsTheTlsPortOnlyWithoutAColon) {
  EXPECT_EQ(EnsurePort("api.example"), "api.example:443");
  EXPECT_EQ(EnsurePort("api.example:8443"), "api.example:8443");
  EXPECT_EQ(EnsurePort("[::1]"), "[::1]");
  EXPECT_EQ(EnsurePort("[::1]:9"), "[::1]:9");
}

TEST(NewTest, WithoutOptionsUsesTheDefaultDomainAndWarnsOnce) {
  auto handler = std::make_shared<MemoryHandler>();
  auto sdk = New({}, {WithLoggerHandler(handler)});
  ASSERT_THAT(sdk, IsOk());
  EXPECT_THAT(handler->Lines(),
              ElementsAre("level=WARN msg=\"vosdk.WithUserAgentPrefix will become mandatory in a "
                          "future release\""));
  EXPECT_EQ(*(*sdk)->Resolve({}, "quorix.compute.v1.DiskService"),
            "compute." + std::string(DefaultAPIEndpoint()) + ":443");
  EXPECT_THAT((*sdk)->BearerToken({}), IsErrorWithMessage("tokener not initialized"));
  EXPECT_EQ((*sdk)->ParentID(), "");
}

TEST(NewTest, InvalidOptionValuesFailAtOnce) {
  struct Case {
    Option option;
    const char* error;
  };
  const Case cases[] = {
      {WithTimeout(0s), "zero timeout provided"},
      {WithTimeout(-1s), "negative timeout provided"},
      {WithAuthTimeout(0s), "zero auth timeout provided"},
      {WithAuthTimeout(-1ns), "negative auth timeout provided"},
      {WithDomain(""), "empty domain provided"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(New({}, {c.option, WithTimeout(5s), WithAuthTimeout(5s), WithDomain("d")}),
                IsErrorWithMessage(c.error));
  }
}

TEST(NewTest, BadKeepaliveEnvironmentFailsUnlessKeepaliveIsOff) {
  setenv("QUORIX_GRPC_KEEPALIVE_TIME", "soon", 1);
  EXPECT_THAT(New({}),
              IsErrorWithMessage(R"(parse QUORIX_GRPC_KEEPALIVE_TIME: invalid duration "soon")"));
  EXPECT_THAT(New({}, {WithoutKeepalive()}), IsOk());
  unsetenv("QUORIX_GRPC_KEEPALIVE_TIME");
}

TEST(NewTest, DomainAndAddressTemplatesFillResolvedAddresses) {
  auto sdk =
      New({}, {WithDomain("api.test:8443"), WithAddressTemplate("{zone}", "z1"),
               WithAddressTemplate("{zone}", "z2"),
               WithResolvers({conn::NewBasicResolver("quorix.vpc.*", "vpc.{zone}.{domain}")})});
  ASSERT_THAT(sdk, IsOk());
  EXPECT_EQ(*(*sdk)->Resolve({}, "quorix.vpc.v1.NetworkService"), "vpc.z2.api.test:8443");
  EXPECT_EQ(*(*sdk)->Resolve({}, "quorix.iam.v1.ProfileService"), "iam.api.test:8443");
  auto replaced = New({}, {WithDomain("a.test"), WithAddressTemplate("{domain}", "b.test:1")});
  EXPECT_EQ(*(*replaced)->Resolve({}, "quorix.iam.v1.ProfileService"), "iam.b.test:1");
  EXPECT_THAT((*sdk)->Resolve({}, "other.Service"),
              IsErrorWithMessage("unknown service other.Service"));
}

TEST(NewTest, ParentIDOptionsAndTheirOrder) {
  auto kept = New({}, {WithNoParentID(true), WithParentID("p1"), WithTenantID("t1")});
  EXPECT_EQ((*kept)->ParentID(), "p1");
  EXPECT_EQ((*kept)->TenantID(), "t1");
  auto emptied = New({}, {WithParentID("p1"), WithTenantID("t1"), WithNoParentID(true)});
  EXPECT_EQ((*emptied)->ParentID(), "");
  EXPECT_EQ((*emptied)->TenantID(), "");
}

TEST(NewTest, AConfigReaderIsDrivenInOrder) {
  auto reader = std::make_shared<FakeReader>();
  reader->endpoint = "api.profile.test";
  reader->parent_id = "project-r";
  reader->tenant_id = "tenant-r";
  reader->credentials = std::make_shared<auth::FakeTokener>(std::vector<std::string>{"tk"});
  auto handler = std::make_shared<MemoryHandler>();
  auto sdk = New({}, {WithConfigReader(reader), WithLoggerHandler(handler),
                      WithParentID("project-o"), WithUserAgentPrefix("t/1")});
  ASSERT_THAT(sdk, IsOk());
  EXPECT_THAT(reader->calls,
              ElementsAre("SetOptions", "LoadIfNeeded", "GetCredentials", "AddImpersonationIfSet"));
  ASSERT_EQ(reader->options.size(), 3u);
  EXPECT_NE(dynamic_cast<const config::reader::AuthOptions*>(reader->options[0].get()), nullptr);
  EXPECT_NE(dynamic_cast<const config::reader::DeferredClient*>(reader->options[1].get()), nullptr);
  EXPECT_NE(dynamic_cast<const config::reader::Logger*>(reader->options[2].get()), nullptr);
  EXPECT_THAT(handler->Lines(),
              ElementsAre("level=DEBUG msg=\"SDK is initialized with config reader\"",
                          "level=DEBUG msg=\"using endpoint from config reader\" "
                          "endpoint=api.profile.test"));
  EXPECT_EQ(*(*sdk)->Resolve({}, "quorix.iam.v1.ProfileService"), "iam.api.profile.test:443");
  EXPECT_EQ((*sdk)->ParentID(), "project-o");
  EXPECT_EQ((*sdk)->TenantID(), "tenant-r");
  EXPECT_EQ((*sdk)->BearerToken({})->token, "tk");
}

TEST(NewTest, ReaderWithoutEndpointFallsBackWithAWarning) {
  auto reader = std::make_shared<FakeReader>();
  reader->profile = "work";
  auto handler = std::make_shared<MemoryHandler>();
  auto sdk =
      New({}, {WithConfigReader(reader), WithLoggerHandler(handler), WithUserAgentPrefix("t")});
  ASSERT_THAT(sdk, IsOk());
  EXPECT_THAT(handler->Lines(),
              Contains("level=WARN msg=\"missing profile's endpoint, using default\" endpoint=" +
                       std::string(DefaultAPIEndpoint()) + " profile=work"));
  // Without a logger option the reader gets none.
  auto quiet = std::make_shared<FakeReader>();
  ASSERT_THAT(New({}, {WithConfigReader(quiet)}), IsOk());
  EXPECT_EQ(quiet->Last<config::reader::Logger>(), nullptr);
}

TEST(NewTest, CredentialsOptionWinsOverTheReader) {
  auto reader = std::make_shared<FakeReader>();
  auto handler = std::make_shared<MemoryHandler>();
  auto sdk = New({}, {WithConfigReader(reader), WithLoggerHandler(handler),
                      WithCredentials(std::make_shared<NoCredentials>())});
  ASSERT_THAT(sdk, IsOk());
  EXPECT_THAT(reader->calls, Not(Contains("GetCredentials")));
  EXPECT_THAT(handler->Lines(),
              Contains("level=DEBUG msg=\"credentials provided by options, ignoring credentials "
                       "from config reader\" credentials.type=NoCredentials"));
}

TEST(NewTest, ReaderFailuresEndNew) {
  auto reader = std::make_shared<FakeReader>();
  reader->load_error = quorix::Error("no such file");
  EXPECT_THAT(New({}, {WithConfigReader(reader)}), IsErrorWithMessage("load config: no such file"));
  reader->load_error.reset();
  reader->credentials_error = quorix::Error("no profile");
  EXPECT_THAT(New({}, {WithConfigReader(reader)}),
              IsErrorWithMessage("get credentials: no profile"));
  reader->credentials_error.reset();
  reader->credentials = std::make_shared<auth::FakeTokener>(std::vector<std::string>{"t"});
  reader->impersonation_error = quorix::Error("denied");
  EXPECT_THAT(New({}, {WithConfigReader(reader)}), IsErrorWithMessage("impersonate token: denied"));
}

TEST(NewTest, ImpersonatedSourceBecomesTheSDKsTokener) {
  auto reader = std::make_shared<FakeReader>();
  reader->credentials = std::make_shared<auth::FakeTokener>(std::vector<std::string>{"own"});
  reader->impersonated = std::make_shared<auth::FakeTokener>(std::vector<std::string>{"other"});
  auto sdk = New({}, {WithConfigReader(reader)});
  ASSERT_THAT(sdk, IsOk());
  EXPECT_EQ((*sdk)->BearerToken({})->token, "other");
}

class CustomCredentials : public Credentials {
 public:
  std::string_view TypeName() const override { return "Custom"; }
};

TEST(NewTest, CredentialKindsAreChecked) {
  EXPECT_THAT(New({}, {WithCredentials(std::make_shared<OneOfCredentials>(
                          std::map<std::string, std::shared_ptr<const Credentials>>{}))}),
              IsErrorWithMessage("credentials map is empty"));
  auto nested =
      std::make_shared<OneOfCredentials>(std::map<std::string, std::shared_ptr<const Credentials>>{
          {"x", std::make_shared<NoCredentials>()}});
  EXPECT_THAT(
      New({}, {WithCredentials(std::make_shared<OneOfCredentials>(
                  std::map<std::string, std::shared_ptr<const Credentials>>{{"n", nested}}))}),
      IsErrorWithMessage("one of credentials can not be nested"));
  EXPECT_THAT(New({}, {WithCredentials(std::make_shared<CustomCredentials>())}),
              IsErrorWithMessage(
                  "unknown credentials type: vosdk::(anonymous namespace)::CustomCredentials"));
}

TEST(NewTest, ExplicitInitLeavesTheHooksToTheCaller) {
  std::vector<std::string> ran;
  int failures_left = 1;
  auto sdk = New(
      {}, {WithExplicitInit(true), WithInit([&](const conn::CallContext&, SDK&) -> quorix::Status {
             ran.push_back("first");
             return quorix::Ok();
           }),
           WithInit([&](const conn::CallContext& ctx, SDK&) -> quorix::Status {
             ran.push_back("second");
             EXPECT_FALSE(ctx.Done());
             if (failures_left-- > 0) return quorix::Fail("not yet");
             return quorix::Ok();
           })});
  ASSERT_THAT(sdk, IsOk());
  EXPECT_TRUE(ran.empty());
  EXPECT_THAT((*sdk)->Init({}), IsErrorWithMessage("not yet"));
  EXPECT_THAT((*sdk)->Init({}), IsOk());
  EXPECT_THAT((*sdk)->Init({}), IsOk());
  EXPECT_THAT(ran, ElementsAre("first", "second", "first", "second"));
  // Without the option New runs Init, and its failure ends New.
  EXPECT_THAT(New({}, {WithInit([](const conn::CallContext&, SDK&) -> quorix::Status {
                    return quorix::Fail("hook failed");
                  })}),
              IsErrorWithMessage("hook failed"));
}

TEST(NewTest, TheSDKContextKeepsValuesAndEndsOnlyAtClose) {
  static constexpr conn::ContextKey<int> kKey;
  auto [ctx, cancel] = conn::CallContext().WithValue(kKey, 7).WithTimeout(1h);
  auto sdk = New(ctx);
  ASSERT_THAT(sdk, IsOk());
  cancel();
  const conn::CallContext& own = (*sdk)->Context();
  EXPECT_FALSE(own.Done());
  EXPECT_FALSE(own.Deadline().has_value());
  EXPECT_EQ(*own.Value(kKey), 7);
  EXPECT_THAT((*sdk)->Close(), IsOk());
  EXPECT_TRUE(own.Done());
  EXPECT_THAT((*sdk)->Close(), IsOk());
  EXPECT_THAT((*sdk)->Dial({}, "127.0.0.1:1"), IsErrorWithMessage("dialer is closed"));
  EXPECT_EQ(*(*sdk)->Resolve({}, "quorix.iam.v1.X"),
            "iam." + std::string(DefaultAPIEndpoint()) + ":443");
}

// Calls through the whole chain of an SDK against a real TLS server.
class SDKCallTest : public testing::Test {
 protected:
  static constexpr char kMethod[] = "/quorix.test.v1.ThingService/Get";

  void SetUp() override {
    quorix::testing::TrustTestCA();
    server_ = TestServer::Start();
  }

  quorix::Result<std::shared_ptr<SDK>> Make(std::vector<Option> extra) {
    std::vector<Option> opts = {WithResolvers({conn::NewBasicResolver("*", server_->address())}),
                                WithLoggerHandler(log_), WithUserAgentPrefix("quorix-cli/9.9")};
    opts.insert(opts.end(), extra.begin(), extra.end());
    return New({}, opts);
  }

  quorix::Status Call(SDK& sdk, const conn::CallOptions& options = {},
                      const conn::CallContext& ctx = {}) {
    auto address = sdk.Resolve(ctx, "quorix.test.v1.ThingService");
    if (!address) return quorix::Fail(address.error());
    auto c = sdk.Dial(ctx, *address);
    if (!c) return quorix::Fail(c.error());
    StringValue req, resp;
    return (*c)->Invoke(ctx, kMethod, req, &resp, options);
  }

  std::shared_ptr<MemoryHandler> log_ = std::make_shared<MemoryHandler>();
  std::unique_ptr<TestServer> server_;
};

TEST_F(SDKCallTest, LayersRunInTheirOrder) {
  // Attempt 0: UNAVAILABLE (retried), attempt 1: UNAUTHENTICATED (re-authenticated),
  // then success with the fresh token.
  server_->Handle<StringValue, StringValue>(
      kMethod, [](const StringValue&, StringValue*, ServerCall& c) {
        if (c.index() == 0) return grpc::Status(grpc::StatusCode::UNAVAILABLE, "busy");
        if (c.index() == 1) return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "expired");
        return grpc::Status::OK;
      });
  std::vector<conn::Metadata> seen_by_caller_layer;
  auto probe = conn::MakeUnaryInterceptor(
      [&](const conn::CallContext& ctx, const conn::UnaryCall& call,
          const conn::CallOptions& options, const conn::UnaryNext& next) {
        seen_by_caller_layer.push_back(ctx.Outgoing());
        return next(ctx, call, options);
      });
  auto tokener = std::make_shared<auth::FakeTokener>(std::vector<std::string>{"old", "new"});
  auto sdk = Make({WithCredentials(std::make_shared<TokenerCredentials>(tokener)),
                   WithDialOptions({conn::WithChainUnaryInterceptor({probe})})});
  ASSERT_THAT(sdk, IsOk());
  ASSERT_THAT(Call(**sdk), IsOk());

  auto calls = server_->Calls(kMethod);
  ASSERT_EQ(calls.size(), 3u);
  std::vector<std::string> tokens, attempts, keys;
  for (const auto& c : calls) {
    tokens.emplace_back(c.metadata.First("authorization"));
    attempts.emplace_back(c.metadata.First("x-retry-attempt"));
    keys.emplace_back(c.metadata.First("x-idempotency-key"));
  }
  EXPECT_THAT(tokens, ElementsAre("Bearer old", "Bearer old", "Bearer new"));
  EXPECT_THAT(attempts, ElementsAre("", "1", ""));
  EXPECT_EQ(keys[0].size(), 36u);
  EXPECT_THAT(keys, ElementsAre(keys[0], keys[0], keys[0]));
  EXPECT_THAT(std::string(calls[0].metadata.First("user-agent")),
              testing::StartsWith("quorix-cli/9.9 quorix-vosdk ("));
  // The caller's layer sits inside the idempotency key and outside authentication.
  ASSERT_EQ(seen_by_caller_layer.size(), 1u);
  EXPECT_TRUE(seen_by_caller_layer[0].Has("x-idempotency-key"));
  EXPECT_FALSE(seen_by_caller_layer[0].Has("authorization"));
  // Every attempt is logged (the logging layer is inside the retry layer).
  int finished = 0;
  for (const auto& line : log_->Lines()) {
    if (line.find("msg=\"finished call\"") != std::string::npos) ++finished;
  }
  EXPECT_EQ(finished, 3);
}

TEST_F(SDKCallTest, ErrorsLeaveAsServiceErrorsAndTimeoutsAsTimeoutErrors) {
  server_->Handle<StringValue, StringValue>(
      kMethod, [](const StringValue&, StringValue*, ServerCall& c) {
        c.header().Append("x-request-id", "req-1");
        if (c.index() == 0) return grpc::Status(grpc::StatusCode::NOT_FOUND, "gone");
        c.Sleep(10s);
        return grpc::Status::OK;
      });
  auto sdk = Make({WithTimeout(300ms), WithRetryOptions({conn::RetryMax(1)})});
  ASSERT_THAT(sdk, IsOk());
  auto s = Call(**sdk);
  EXPECT_THAT(s, IsErrorWithMessage("rpc error: code = NotFound desc = gone request = req-1"));
  EXPECT_THAT(s, IsErrorKind<serviceerror::Error>());
  auto slow = Call(**sdk);
  EXPECT_THAT(slow, IsErrorWithMessage(testing::StartsWith("vosdk request timeout: ")));
  EXPECT_THAT(slow, IsErrorKind<conn::TimeoutError>());
}

TEST_F(SDKCallTest, OneOfCredentialsNeedASelectorBeforeAnyTraffic) {
  server_->Handle<StringValue, StringValue>(
      kMethod, [](const StringValue&, StringValue*, ServerCall&) { return grpc::Status::OK; });
  auto a = std::make_shared<auth::FakeTokener>(std::vector<std::string>{"ta"});
  auto sdk = Make({WithCredentials(
      std::make_shared<OneOfCredentials>(std::map<std::string, std::shared_ptr<const Credentials>>{
          {"a", std::make_shared<TokenerCredentials>(a)},
          {"none", std::make_shared<NoCredentials>()}}))});
  ASSERT_THAT(sdk, IsOk());
  EXPECT_THAT(Call(**sdk), IsErrorWithMessage("missing auth selector call option"));
  EXPECT_TRUE(server_->Calls(kMethod).empty());
  ASSERT_THAT(Call(**sdk, {auth::WithSelector("a")}), IsOk());
  ASSERT_THAT(Call(**sdk, {auth::WithSelector("none")}), IsOk());
  auto calls = server_->Calls(kMethod);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].metadata.First("authorization"), "Bearer ta");
  EXPECT_FALSE(calls[1].metadata.Has("authorization"));
}

TEST_F(SDKCallTest, TheDeferredClientExchangesThroughTheSDK) {
  server_->Handle<::quorix::iam::v1::ExchangeTokenRequest, ::quorix::iam::v1::CreateTokenResponse>(
      auth::kExchangeMethod, [](const ::quorix::iam::v1::ExchangeTokenRequest&,
                                ::quorix::iam::v1::CreateTokenResponse* resp, ServerCall&) {
        resp->set_access_token("exchanged");
        return grpc::Status::OK;
      });
  // A reader that asks for the client while the SDK is still being built.
  struct EagerReader : FakeReader {
    std::optional<quorix::Error> early;
    quorix::Status LoadIfNeeded(const conn::CallContext& ctx) override {
      if (const auto* d = Last<config::reader::DeferredClient>()) {
        auto client = d->func()();
        if (!client) early = client.error();
      }
      return FakeReader::LoadIfNeeded(ctx);
    }
  };
  auto reader = std::make_shared<EagerReader>();
  auto sdk = Make({WithConfigReader(reader)});
  ASSERT_THAT(sdk, IsOk());
  ASSERT_TRUE(reader->early.has_value());
  EXPECT_EQ(reader->early->Message(), "SDK is not initialized");
  auto client = reader->Last<config::reader::DeferredClient>()->func()();
  ASSERT_THAT(client, IsOk());
  auto response = (*client)->Exchange({}, {}, {auth::WithoutAuth()});
  ASSERT_THAT(response, IsOk());
  EXPECT_EQ(response->access_token(), "exchanged");
}

}  // namespace
}  // namespace vosdk
