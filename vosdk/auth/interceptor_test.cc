#include "vosdk/auth/interceptor.h"

#include <gmock/gmock.h>
#include <google/protobuf/wrappers.pb.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "tests/tlsserver/test_ca.h"
#include "tests/tlsserver/test_server.h"
#include "vosdk/auth/testing/fake_tokener.h"
#include "vosdk/conn/dialer.h"
#include "vosdk/conn/rpc_status.h"
#include "vosdk/serviceerror/service_error.h"

namespace vosdk::auth {
namespace {

using google::protobuf::StringValue;
using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using quorix::log::Logger;
using quorix::log::MemoryHandler;
using quorix::testing::ServerCall;
using quorix::testing::TestServer;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr char kMethod[] = "/test.Svc/Do";

// A server that accepts only "Bearer new" (and no header at all on /test.Svc/Open), behind
// the authentication layer and the service-error layer.
class AuthTest : public ::testing::Test {
 protected:
  void SetUp() override {
    quorix::testing::TrustTestCA();
    server_ = TestServer::Start();
    server_->Handle<StringValue, StringValue>(
        kMethod, [](const StringValue&, StringValue*, ServerCall& c) {
          c.header().Append("x-request-id", "rq" + std::to_string(c.index()));
          if (c.call().metadata.First("authorization") == "Bearer new") return grpc::Status::OK;
          return grpc::Status(grpc::StatusCode::UNAUTHENTICATED, "bad token");
        });
  }

  quorix::Status Call(AuthenticatorMap auths, bool require_selector = false,
                      const conn::CallOptions& options = {},
                      const conn::CallContext& ctx = conn::CallContext()) {
    dialer_ = conn::NewDialer(
        Logger(), vosdk::conn::ProxyRule(quorix::Environment()),
        {conn::WithChainUnaryInterceptor(
            {UnaryClientInterceptor(Logger(log_), std::move(auths), require_selector),
             serviceerror::UnaryClientInterceptor()})});
    StringValue req, resp;
    return (*dialer_->Dial(ctx, server_->address()))->Invoke(ctx, kMethod, req, &resp, options);
  }

  std::vector<std::string> Tokens() {
    std::vector<std::string> out;
    for (const auto& c : server_->Calls()) out.emplace_back(c.metadata.First("authorization"));
    return out;
  }

  std::shared_ptr<MemoryHandler> log_ = std::make_shared<MemoryHandler>();
  std::unique_ptr<TestServer> server_;
  std::shared_ptr<conn::Dialer> dialer_;
};

TEST_F(AuthTest, RefusedTokenIsReplacedOnceAndTheCallRepeated) {
  auto tokener = std::make_shared<FakeTokener>(std::vector<std::string>{"old", "new"});
  auto auth = std::make_shared<AuthenticatorFromBearerTokener>(tokener);
  EXPECT_THAT(Call({{"default", auth}}), IsOk());
  EXPECT_THAT(Tokens(), ElementsAre("Bearer old", "Bearer new"));
  EXPECT_THAT(tokener->handled(), ElementsAre("old"));
  EXPECT_THAT(log_->Lines(),
              ::testing::Contains(AllOf(HasSubstr("msg=\"retry grpc call with new credentials\""),
                                        HasSubstr("method=/test.Svc/Do"))));
}

TEST_F(AuthTest, ASecondRefusalIsReturnedUnchanged) {
  auto tokener = std::make_shared<FakeTokener>(std::vector<std::string>{"old", "older"});
  auto s = Call({{"default", std::make_shared<AuthenticatorFromBearerTokener>(tokener)}});
  EXPECT_THAT(
      s, IsErrorWithMessage("rpc error: code = Unauthenticated desc = bad token request = rq1"));
  EXPECT_FALSE(s.error().Is<Error>());
  EXPECT_EQ(server_->Calls().size(), 2u);
}

TEST_F(AuthTest, ARefusalTheSourceLetsStandIsReturnedUnchanged) {
  auto tokener = std::make_shared<FakeTokener>(std::vector<std::string>{"old"});
  auto s = Call({{"default", std::make_shared<AuthenticatorFromBearerTokener>(tokener)}});
  EXPECT_THAT(s, IsErrorWithMessage(HasSubstr("request = rq0")));
  EXPECT_FALSE(s.error().Is<Error>());
  EXPECT_EQ(server_->Calls().size(), 1u);
}

TEST_F(AuthTest, FailuresOfTheSourceBecomeAuthenticationErrors) {
  auto tokener = std::make_shared<FakeTokener>(std::vector<std::string>{"old", "new"});
  auto auth = std::make_shared<AuthenticatorFromBearerTokener>(tokener);

  tokener->FailTokens(quorix::Error("sign-in aborted"));
  auto s = Call({{"default", auth}});
  EXPECT_THAT(s, IsErrorWithMessage("get auth data on the client: sign-in aborted"));
  EXPECT_THAT(s, IsErrorKind<Error>());
  EXPECT_THAT(s, IsErrorKind<serviceerror::Error>());
  EXPECT_TRUE(server_->Calls().empty());

  tokener->FailTokens(std::nullopt);
  tokener->FailHandling(quorix::Error("refresh failed"));
  s = Call({{"default", auth}});
  EXPECT_THAT(s, IsErrorWithMessage("handle error: refresh failed request = rq0"));
  EXPECT_THAT(s, IsErrorKind<Error>());
}

// Gives a token the first time only.
class OnceTokener : public FakeTokener {
 public:
  OnceTokener() : FakeTokener({"old", "new"}) {}
  quorix::Result<::vosdk::auth::BearerToken> BearerToken(const conn::CallContext& ctx) override {
    if (++asked_ > 1) return quorix::Fail("token store locked");
    return FakeTokener::BearerToken(ctx);
  }

 private:
  int asked_ = 0;
};

TEST_F(AuthTest, SecondAuthFailureNamesTheSecondAttempt) {
  auto auth = std::make_shared<AuthenticatorFromBearerTokener>(std::make_shared<OnceTokener>());
  EXPECT_THAT(Call({{"default", auth}}),
              IsErrorWithMessage("get auth data on the client (second attempt): token store "
                                 "locked request = rq0"));
}

TEST_F(AuthTest, DisableAndEmptyEntriesSendNoCredentials) {
  auto tokener = std::make_shared<FakeTokener>(std::vector<std::string>{"new"});
  auto auth = std::make_shared<AuthenticatorFromBearerTokener>(tokener);
  EXPECT_FALSE(Call({{"default", auth}}, false, {WithoutAuth()}));
  EXPECT_FALSE(Call({{"default", nullptr}}));
  EXPECT_THAT(Tokens(), ElementsAre("", ""));
  EXPECT_EQ(tokener->token_calls(), 0);
  EXPECT_THAT(log_->Lines(), ::testing::Contains(HasSubstr("msg=\"authenticator disabled\"")));
}

TEST_F(AuthTest, SelectorsPickByNameAndMustBeUnambiguous) {
  auto good = std::make_shared<AuthenticatorFromBearerTokener>(
      std::make_shared<FakeTokener>(std::vector<std::string>{"new"}));
  auto bad = std::make_shared<AuthenticatorFromBearerTokener>(
      std::make_shared<FakeTokener>(std::vector<std::string>{"x"}));
  AuthenticatorMap auths = {{"a", bad}, {"b", good}};
  EXPECT_THAT(Call(auths, true, {WithSelector("b")}), IsOk());
  EXPECT_THAT(log_->Lines(), ::testing::Contains(HasSubstr("msg=\"authenticator selected\" "
                                                           "method=/test.Svc/Do name=b")));
  EXPECT_THAT(Call(auths, true, {WithSelector("c")}),
              IsErrorWithMessage(R"(unknown authenticator "c", known names are [a, b])"));
  EXPECT_THAT(Call(auths, true, {WithSelector("a"), WithSelector("b")}),
              IsErrorWithMessage("ambiguous selectors a and b"));
  EXPECT_THAT(Call(auths, true), IsErrorWithMessage("missing auth selector call option"));
  EXPECT_THAT(Call({{"only", good}}, true),
              IsErrorWithMessage("missing auth selector call option"));
  EXPECT_THAT(Call(auths, true), IsErrorKind<Error>());
  // No selection failure reached the network.
  EXPECT_EQ(server_->Calls().size(), 1u);
}

// SelectAuth alone: a Disable anywhere wins over every selector, even a bad one before it;
// a selection is the map's own authenticator.
TEST(SelectAuthTest, PicksByTheOptions) {
  auto a = std::make_shared<PropagateAuthorizationHeader>();
  auto b = std::make_shared<PropagateAuthorizationHeader>();
  const AuthenticatorMap two = {{"a", a}, {"b", b}};
  const AuthenticatorMap one = {{"only", a}};
  struct Case {
    std::string name;
    const AuthenticatorMap* auths;
    bool require_selector;
    conn::CallOptions options;
    Authenticator* want;  // when `error` is empty
    std::string error;
  };
  const std::vector<Case> cases = {
      {"the only one", &one, false, {}, a.get(), ""},
      {"the only one, required by name",
       &one,
       true,
       {},
       nullptr,
       "missing auth selector call option"},
      {"two without a name", &two, false, {}, nullptr, "missing auth selector call option"},
      {"by name", &two, true, {WithSelector("b")}, b.get(), ""},
      {"by name among other options",
       &two,
       true,
       {std::make_shared<const conn::CallOption>(), WithSelector("a")},
       a.get(),
       ""},
      {"disabled", &one, false, {WithoutAuth()}, nullptr, ""},
      {"disabled after an unknown name",
       &two,
       true,
       {WithSelector("c"), WithoutAuth()},
       nullptr,
       ""},
      {"disabled after two names",
       &two,
       true,
       {WithSelector("a"), WithSelector("b"), WithoutAuth()},
       nullptr,
       ""},
      {"unknown",
       &two,
       true,
       {WithSelector("c")},
       nullptr,
       R"(unknown authenticator "c", known names are [a, b])"},
      {"unknown second",
       &two,
       true,
       {WithSelector("a"), WithSelector("c")},
       nullptr,
       R"(unknown authenticator "c", known names are [a, b])"},
      {"ambiguous",
       &two,
       true,
       {WithSelector("b"), WithSelector("a")},
       nullptr,
       "ambiguous selectors b and a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto got = SelectAuth(Logger(), *c.auths, c.require_selector, kMethod, c.options);
    if (!c.error.empty()) {
      EXPECT_THAT(got, IsErrorWithMessage(c.error));
      continue;
    }
    ASSERT_TRUE(got) << got.error().Message();
    EXPECT_EQ(*got, c.want);
  }
}

TEST(PropagateAuthorizationHeaderTest, CopiesTheIncomingHeader) {
  PropagateAuthorizationHeader p;
  conn::CallContext ctx = conn::CallContext()
                              .WithIncoming({{"authorization", "Bearer in"}})
                              .WithOutgoing({{"authorization", "Bearer out"}, {"x", "1"}});
  auto out = p.Auth(ctx);
  ASSERT_TRUE(out);
  EXPECT_THAT(out->Outgoing().Get("authorization"), ElementsAre("Bearer in"));
  EXPECT_EQ(out->Outgoing().First("x"), "1");
  auto none = p.Auth(conn::CallContext());
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->Outgoing().Has("authorization"));
  quorix::Error err("refused");
  auto handled = p.HandleError(*out, err);
  ASSERT_FALSE(handled);
  EXPECT_TRUE(SameError(handled.error(), err));
}

TEST(AuthenticatorFromBearerTokenerTest, KeepsTheTokenForHandleError) {
  auto tokener = std::make_shared<FakeTokener>(std::vector<std::string>{"t1", "t2"});
  AuthenticatorFromBearerTokener a(tokener);
  auto ctx = a.Auth(conn::CallContext().WithOutgoing({{"authorization", "Basic x"}}));
  ASSERT_TRUE(ctx);
  EXPECT_THAT(ctx->Outgoing().Get("authorization"), ElementsAre("Bearer t1"));
  ASSERT_NE(TokenFromContext(*ctx), nullptr);
  EXPECT_EQ(TokenFromContext(*ctx)->token, "t1");
  EXPECT_THAT(a.HandleError(*ctx, quorix::Error("x")), IsOk());
  quorix::Error err("no token kept");
  auto plain = a.HandleError(conn::CallContext(), err);
  ASSERT_FALSE(plain);
  EXPECT_TRUE(SameError(plain.error(), err));
  EXPECT_THAT(tokener->handled(), ElementsAre("t1"));
}

// The header's text for tokens on both sides of what a string holds without the heap, and
// far past it.
TEST(AuthenticatorFromBearerTokenerTest, SendsTheWholeTokenOfAnyLength) {
  for (const std::string& token :
       {std::string(), std::string("t"), std::string(8, 'a'), std::string(9, 'b'),
        std::string(23, 'c'), std::string(1000, 'd')}) {
    SCOPED_TRACE(token.size());
    AuthenticatorFromBearerTokener a(
        std::make_shared<FakeTokener>(std::vector<std::string>{token}));
    auto ctx = a.Auth(conn::CallContext());
    ASSERT_TRUE(ctx);
    std::vector<std::pair<std::string, std::string>> sent;
    ctx->ForEachOutgoing([&](std::string_view k, std::string_view v) { sent.emplace_back(k, v); });
    EXPECT_THAT(
        sent, ElementsAre(std::pair<std::string, std::string>("authorization", "Bearer " + token)));
    ASSERT_NE(TokenFromContext(*ctx), nullptr);
    EXPECT_EQ(TokenFromContext(*ctx)->token, token);
  }
}

}  // namespace
}  // namespace vosdk::auth
