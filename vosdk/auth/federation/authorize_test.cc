// Browser sign-in end to end: headless Chromium plays the user's browser against a
// loopback sign-in provider that serves the authorize step by redirecting to the callback.
#include "vosdk/auth/federation/authorize.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <sstream>
#include <streambuf>

#include "base/testing/error_matchers.h"
#include "base/utf8.h"
#include "tests/testmain/own_pid_namespace.h"
#include "tests/tlsserver/test_ca.h"
#include "vosdk/auth/federation/callback_server.h"
#include "vosdk/auth/federation/federation_tokener.h"
#include "vosdk/auth/federation/pkce.h"
#include "vosdk/auth/federation/testing/sign_in_provider.h"
#include "vosdk/auth/testing/http_test_server.h"
#include "vosdk/auth/testing/log_capture.h"
#include "vosdk/auth/testing/token_texts.h"
#include "vosdk/auth/testing/unsendable_tokens.h"
#include "vosdk/browser/browser.h"
#include "vosdk/config/testing/temp_home.h"
#include "vosdk/configerror/config_error.h"

namespace vosdk::auth::federation {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::testing::HasSubstr;
using ::testing::StartsWith;

TEST(PKCE, VerifierStateAndChallenge) {
  // BASE64URL(SHA-256) without padding, with both URL-safe characters in play.
  EXPECT_EQ(PKCECode("abc-._~0123456789abcdefghijklmnopqrstuvwxyz").Challenge(),
            "QF-DH_38g7EmIZxfhq8O8eVADz3Ntq5OsX96lLgXfMY");
  quorix::Result<std::string> a = GenerateRandomString(kVerifierLength);
  quorix::Result<std::string> b = GenerateRandomString();
  ASSERT_THAT(a, IsOk());
  ASSERT_THAT(b, IsOk());
  EXPECT_EQ(a->size(), 43u);
  EXPECT_EQ(b->size(), 32u);
  EXPECT_NE(*a, *GenerateRandomString(kVerifierLength));
  EXPECT_EQ(a->find_first_not_of(kUnreservedAlphabet), std::string::npos);
  EXPECT_EQ(PKCECode(*a).Challenge().size(), 43u);
}

TEST(AuthorizeURL, KeepsTheEndpointsQueryAndSetsTheSignInParametersSorted) {
  EXPECT_EQ(WithScheme("auth.example.net/oauth2/authorize"),
            "https://auth.example.net/oauth2/authorize");
  EXPECT_EQ(WithScheme("http://127.0.0.1:8/x"), "http://127.0.0.1:8/x");
  quorix::Result<std::string> url =
      AuthorizeURL("https://auth.example.net/tenant/oauth2/authorize?keep=1&scope=all&state=old",
                   "quorix-cli", "", "http://127.0.0.1:5000", "st", "ch");
  ASSERT_THAT(url, IsOk());
  EXPECT_EQ(*url,
            "https://auth.example.net/tenant/oauth2/authorize?client_id=quorix-cli&"
            "code_challenge=ch&code_challenge_method=S256&keep=1&redirect_uri=http%3A%2F%2F127.0.0."
            "1%3A5000&response_type=code&scope=openid&state=st");
  EXPECT_THAT(AuthorizeURL("https://h/a", "c", "fed 1", "r", "s", "x"),
              ::testing::Optional(HasSubstr("&federation-id=fed+1&")));
  EXPECT_THAT(AuthorizeURL("https://bad host/a", "c", "", "r", "s", "x"),
              quorix::IsErrorKind<config::ConfigError>());
}

using Provider = testing::SignInProvider;

class BrowserSignInTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::access("/usr/bin/chromium", X_OK) != 0) GTEST_SKIP() << "chromium is not installed";
    // A fresh profile and the flags this machine needs (root, no network); --dump-dom
    // makes the browser leave once the callback page has loaded.
    // The browser signals its helper processes by ID, also after they have gone.
    browser::SetOpener(quorix::testing::InOwnPidNamespace(
        {"chromium", "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
         "--no-first-run", "--disable-background-networking", "--disable-component-update",
         "--disable-sync", "--user-data-dir=" + home.Path("chromium-profile"), "--dump-dom"}));
  }
  void TearDown() override { browser::SetOpener({}); }

  quorix::Result<AuthorizeResult> SignIn(const Provider& provider) {
    auto [ctx, cancel] = conn::CallContext().WithTimeout(std::chrono::seconds(90));
    return Authorize(ctx, *client, "quorix-cli", provider.Endpoint(), "fed-1", logger, &out, false);
  }

  config::testing::TempHome home;
  const std::shared_ptr<http::Client> client =
      http::NewClient(conn::ProxyRule(quorix::Environment()));
  std::pair<quorix::log::Logger, std::shared_ptr<testing::LogCapture>> log =
      testing::LogCapture::Make();
  quorix::log::Logger& logger = log.first;
  std::ostringstream out;
};

TEST_F(BrowserSignInTest, TheBrowserFollowsTheProviderToTheCallbackAndTheCodeIsExchanged) {
  Provider provider(Provider::Mode::kGrant);
  quorix::Result<AuthorizeResult> result = SignIn(provider);
  ASSERT_THAT(result, IsOk()) << out.str();
  EXPECT_EQ(result->access_token, "signed-in-token");
  EXPECT_EQ(result->expires_in, 3600);
  EXPECT_THAT(out.str(), StartsWith("Switch to your browser to complete the authentication "
                                    "process. If it didn't open automatically, use the following "
                                    "link: " +
                                    provider.Endpoint() + "/oauth2/authorize?"));
  EXPECT_EQ(provider.AuthorizeQuery("federation-id"), "fed-1");
  EXPECT_EQ(provider.AuthorizeQuery("code_challenge_method"), "S256");
  EXPECT_THAT(provider.AuthorizeQuery("redirect_uri"), StartsWith("http://127.0.0.1:"));
  EXPECT_EQ(provider.AuthorizeQuery("state").size(), 32u);
  EXPECT_EQ(provider.TokenRequests(), 1);
}

TEST_F(BrowserSignInTest, EveryFailedSignInEndsWithItsErrorAndNeverATokenRequest) {
  struct Case {
    Provider::Mode mode;
    std::string error;
    int token_requests;
  };
  for (const Case& c : std::vector<Case>{
           {Provider::Mode::kRefuse, "get code: sign-in was refused: access_denied: user said no",
            0},
           {Provider::Mode::kWrongState, "get code: the sign-in callback carries a wrong state", 0},
           {Provider::Mode::kNoCode, "get code: the sign-in callback carries no authorization code",
            0},
           {Provider::Mode::kTokenError,
            "exchange code to token: token endpoint answered 400: invalid_grant: code expired", 1},
       }) {
    Provider provider(c.mode);
    EXPECT_THAT(SignIn(provider), IsErrorWithMessage(c.error));
    EXPECT_EQ(provider.TokenRequests(), c.token_requests) << c.error;
  }
}

TEST_F(BrowserSignInTest, WithoutABrowserTheLinkIsShownAndTheDeadlineEndsTheWait) {
  Provider provider(Provider::Mode::kGrant);
  auto source = NewFederationTokener("quorix-cli", provider.Endpoint(), "", "p",
                                     {WithFederationWriter(&out), WithFederationNoBrowserOpen()});
  source->set_auth_timeout(std::chrono::milliseconds(300));
  EXPECT_EQ(source->Name(), "federation/" + provider.Endpoint() + "//p");
  EXPECT_EQ(source->AcquisitionBudget(), std::chrono::milliseconds(300));
  EXPECT_THAT(source->BearerToken({}),
              IsErrorWithMessage("authorize: get code: context deadline exceeded"));
  EXPECT_THAT(out.str(), StartsWith("To complete the authentication process, open the following "
                                    "link in your browser: "));
  EXPECT_EQ(provider.AuthorizeQuery("client_id"), "<absent>");  // no browser went there
  EXPECT_THAT(source->HandleError({}, {}, quorix::Error("anything")), IsOk());
}

TEST_F(BrowserSignInTest, TheFederationSourceCountsTheExpiryFromTheStart) {
  Provider provider(Provider::Mode::kGrant);
  auto source =
      NewFederationTokener("quorix-cli", provider.Endpoint(), "fed-1", "p",
                           {std::make_shared<LoggerOption>(logger), WithFederationWriter(&out)});
  const auto before = std::chrono::system_clock::now();
  quorix::Result<BearerToken> token = source->BearerToken({});
  ASSERT_THAT(token, IsOk());
  EXPECT_EQ(token->token, "signed-in-token");
  EXPECT_GE(token->expires_at, before + std::chrono::seconds(3600));
  EXPECT_LE(token->expires_at, std::chrono::system_clock::now() + std::chrono::seconds(3600));
  EXPECT_FALSE(log.second->Matching("federation token received").empty());
  for (const std::string& line : log.second->Lines()) {
    EXPECT_THAT(line, ::testing::Not(HasSubstr("signed-in-token")));
  }
}

// What the sign-in shows the user, readable while it runs.
class SharedText : public std::streambuf {
 public:
  // Waits until the text holds `marker`, then gives the rest of that line from it on.
  std::string WaitForLine(std::string_view marker) {
    std::unique_lock lock(mu_);
    cv_.wait(lock, [&] {
      const size_t at = text_.find(marker);
      return at != std::string::npos && text_.find('\n', at) != std::string::npos;
    });
    const size_t at = text_.find(marker);
    return text_.substr(at, text_.find('\n', at) - at);
  }

 protected:
  int_type overflow(int_type c) override {
    if (c != traits_type::eof()) {
      const char ch = traits_type::to_char_type(c);
      xsputn(&ch, 1);
    }
    return traits_type::not_eof(c);
  }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    std::lock_guard lock(mu_);
    text_.append(s, static_cast<size_t>(n));
    cv_.notify_all();
    return n;
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  std::string text_;
};

// The user's part of a sign-in without a browser: an HTTP client that trusts the test CA
// opens the link shown, at `origin`, and follows the provider's redirect to the callback.
std::thread FollowTheLink(SharedText& shown, const std::string& origin) {
  return std::thread([&shown, origin] {
    const std::string link = shown.WaitForLine(origin);
    ASSERT_THAT(link, StartsWith(origin + "/oauth2/authorize?"));
    httplib::Client to_provider(origin);
    to_provider.set_ca_cert_path(quorix::testing::TestCA().ca_path.c_str());
    to_provider.enable_server_certificate_verification(true);
    auto redirect = to_provider.Get(link.substr(origin.size()));
    ASSERT_TRUE(redirect) << httplib::to_string(redirect.error());
    const std::string callback = redirect->get_header_value("Location");
    ASSERT_THAT(callback, StartsWith("http://127.0.0.1:"));
    const size_t path = callback.find('/', std::string("http://").size());
    httplib::Client to_callback(callback.substr(0, path));
    EXPECT_TRUE(to_callback.Get(callback.substr(path)));
  });
}

// The sign-in with a provider that speaks only HTTPS, named by host and port alone (so
// "https://" is put in front). The user's part is played by an HTTPS client that trusts
// the test CA: it opens the printed link and follows the provider's redirect to the
// callback.
class HttpsSignInTest : public ::testing::Test {
 protected:
  quorix::Result<AuthorizeResult> SignIn(const Provider& provider) {
    SharedText shown;
    std::ostream out(&shown);
    const std::string bare = "127.0.0.1:" + std::to_string(provider.port());
    std::thread user = FollowTheLink(shown, "https://" + bare);
    auto [ctx, cancel] = conn::CallContext().WithTimeout(std::chrono::seconds(30));
    quorix::Result<AuthorizeResult> result =
        Authorize(ctx, *client, "quorix-cli", bare, "fed-1", logger, &out, /*no_browser=*/true);
    user.join();
    return result;
  }

  config::testing::TempHome home;
  const std::shared_ptr<http::Client> client =
      http::NewClient(conn::ProxyRule(quorix::Environment()));
  // Only the roots a case names (read once a process, at its first https request).
  config::testing::ScopedEnv no_grpc_roots{"GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", nullptr};
  config::testing::ScopedEnv no_cert_file{"SSL_CERT_FILE", nullptr};
  config::testing::ScopedEnv no_cert_dir{"SSL_CERT_DIR", nullptr};
  std::pair<quorix::log::Logger, std::shared_ptr<testing::LogCapture>> log =
      testing::LogCapture::Make();
  quorix::log::Logger& logger = log.first;
};

TEST_F(HttpsSignInTest, TheCodeIsExchangedAtAVerifiedTokenEndpoint) {
  config::testing::ScopedEnv roots("SSL_CERT_FILE", quorix::testing::TestCA().ca_path.c_str());
  Provider provider(Provider::Mode::kGrant, Provider::Tls{});
  quorix::Result<AuthorizeResult> result = SignIn(provider);
  ASSERT_THAT(result, IsOk());
  EXPECT_EQ(result->access_token, "signed-in-token");
  EXPECT_EQ(provider.TokenRequests(), 1);
}

// The process's roots are judged once, at its first https request
// (vosdk/conn/trusted_roots.h): the system's are a suite of their own, and so a process.
class SystemRootsSignInTest : public HttpsSignInTest {};

TEST_F(SystemRootsSignInTest, ATokenEndpointThatCannotBeVerifiedNeverSeesTheCode) {
  Provider provider(Provider::Mode::kGrant, Provider::Tls{});
  EXPECT_THAT(SignIn(provider),
              IsErrorWithMessage("exchange code to token: Post \"https://127.0.0.1:" +
                                 std::to_string(provider.port()) +
                                 "/oauth2/token\": tls: failed to verify certificate: unable to "
                                 "get local issuer certificate"));
  EXPECT_EQ(provider.TokenRequests(), 0);
}

// A token the provider grants that no call could carry fails the federation source with
// the reason, never the token, after the one token request; a sound one is handed on as
// granted.
TEST(FederationTokenerTest, AnIssuedTokenNoCallCanUseIsRefused) {
  config::testing::TempHome home;
  const std::shared_ptr<http::Client> client =
      http::NewClient(conn::ProxyRule(quorix::Environment()));
  std::vector<testing::UnsendableToken> cases;
  for (const testing::UnsendableToken& u : testing::UnsendableTokens()) {
    cases.push_back({u.name, u.token, "authorize: " + u.error});
  }
  for (const testing::TokenText& t : testing::TokenTexts()) {
    cases.push_back(
        {t.name, t.text, std::string("authorize: ") + testing::kIssuedTokenRefusal + t.fault});
  }
  cases.push_back({"sound", "v1.signed-in part", ""});
  for (const testing::UnsendableToken& u : cases) {
    SCOPED_TRACE(u.name);
    // An empty token is no grant at all: the provider's answer is refused before. Nor can a
    // provider's JSON answer hold bytes that are not UTF-8 (its encoder refuses them).
    if (u.token.empty() || !quorix::IsValidUtf8(u.token)) continue;
    Provider provider(Provider::Mode::kGrant, u.token);
    SharedText shown;
    std::ostream out(&shown);
    auto [logger, capture] = testing::LogCapture::Make();
    auto source = NewFederationTokener("quorix-cli", provider.Endpoint(), "fed-1", "p",
                                       {std::make_shared<LoggerOption>(logger),
                                        WithFederationWriter(&out), WithFederationNoBrowserOpen()});
    source->set_auth_timeout(std::chrono::seconds(30));
    std::thread user = FollowTheLink(shown, provider.Endpoint());
    quorix::Result<BearerToken> token = source->BearerToken({});
    user.join();
    EXPECT_EQ(provider.TokenRequests(), 1);
    if (u.error.empty()) {
      ASSERT_THAT(token, IsOk());
      EXPECT_EQ(token->token, u.token);
      continue;
    }
    EXPECT_THAT(token, IsErrorWithMessage(u.error));
    EXPECT_TRUE(capture->Matching("federation token received").empty());
    if (u.token.find_first_not_of(' ') == std::string::npos) continue;
    for (const std::string& line : capture->Lines()) {
      EXPECT_THAT(line, ::testing::Not(HasSubstr(u.token)));
    }
  }
}

TEST(CallbackServer, TheFirstCallbackDecides) {
  auto [logger, capture] = testing::LogCapture::Make();
  quorix::Result<std::unique_ptr<CallbackServer>> server = CallbackServer::Listen(logger, "s1");
  ASSERT_THAT(server, IsOk());
  httplib::Client client("http://" + (*server)->address());
  auto first = client.Get("/?code=c1&state=s1");
  auto second = client.Get("/?code=c2&state=s1");
  auto wrong = client.Get("/?code=c3&state=s2");
  ASSERT_TRUE(first && second && wrong);
  EXPECT_THAT(first->body, HasSubstr(kSuccessText));
  EXPECT_THAT(second->body, HasSubstr(kSuccessText));
  EXPECT_THAT(wrong->body, HasSubstr(kFailureText));
  EXPECT_EQ(first->get_header_value("Content-Type"), "text/html; charset=utf-8");
  quorix::Result<CallbackResult> result = (*server)->Wait({}, nullptr);
  ASSERT_THAT(result, IsOk());
  EXPECT_EQ(result->code, "c1");
  EXPECT_THAT((*server)->Shutdown(), IsOk());
}

}  // namespace
}  // namespace vosdk::auth::federation
