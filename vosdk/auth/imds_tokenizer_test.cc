#include "vosdk/auth/imds_tokenizer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "base/utf8.h"
#include "vosdk/auth/testing/fake_clock.h"
#include "vosdk/auth/testing/http_test_server.h"
#include "vosdk/auth/testing/log_capture.h"
#include "vosdk/auth/testing/recording_metrics.h"
#include "vosdk/auth/testing/token_texts.h"
#include "vosdk/auth/testing/unsendable_tokens.h"

namespace vosdk::auth {
namespace {

using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using std::chrono::milliseconds;
using ::testing::Each;
using ::testing::ElementsAre;
using testing::FakeClock;
using ::testing::HasSubstr;
using testing::HttpTestServer;
using ::testing::Not;
using testing::RecordingMetrics;

// A metadata service that answers from a script, one entry per request (the last one
// repeats).
struct Answer {
  int status;
  std::string body;
};

class IMDSTokenizerTest : public ::testing::Test {
 protected:
  void Serve(std::vector<Answer> answers) {
    answers_ = std::move(answers);
    server_ =
        std::make_unique<HttpTestServer>([this](const httplib::Request&, httplib::Response& res) {
          std::lock_guard lock(mu_);
          const Answer& a = answers_[std::min(next_++, answers_.size() - 1)];
          res.status = a.status;
          res.set_content(a.body, "application/json");
        });
  }
  std::shared_ptr<IMDSTokenizer> Make() {
    quorix::Result<std::shared_ptr<IMDSTokenizer>> t =
        NewIMDSTokenizer(server_->Url(kIMDSTokenPath), {WithMetrics(sink_)});
    EXPECT_THAT(t, IsOk());
    (*t)->SetClock(clock_.AsClock());
    return *t;
  }
  int Requests() const { return server_->RequestCount(); }

  std::unique_ptr<HttpTestServer> server_;
  std::shared_ptr<RecordingMetrics> sink_ = std::make_shared<RecordingMetrics>();
  FakeClock clock_;

 private:
  std::mutex mu_;
  std::vector<Answer> answers_;
  size_t next_ = 0;
};

TEST_F(IMDSTokenizerTest, ThrottlingAndFailuresAreRetriedAfterGrowingWaits) {
  Serve({{503, "busy"},
         {503, "busy"},
         {200, R"({"access_token": "tok", "expires_at": "2026-01-01T00:01:40.5Z", "x": 1})"}});
  quorix::Result<BearerToken> t = Make()->BearerToken({});
  ASSERT_THAT(t, IsOk());
  EXPECT_EQ(t->token, "tok");
  EXPECT_EQ(t->expires_at, clock_.Now() + milliseconds(100500));
  std::vector<testing::RecordedRequest> requests = server_->Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_GE(requests[1].at - requests[0].at, milliseconds(200));
  EXPECT_GE(requests[2].at - requests[1].at, milliseconds(400));
  EXPECT_EQ(requests[0].metadata_header, "true");
  EXPECT_EQ(requests[0].path, "/v1/iam/sa/token");
  EXPECT_THAT(sink_->Events(), ElementsAre("TokenAcquire kind=imds result=success attempt=3",
                                           "TokenLifetime kind=imds remaining=1m40.5s"));
}

TEST_F(IMDSTokenizerTest, TheLastThrottledAnswerIsTheError) {
  Serve({{429, "slow down"}});
  EXPECT_THAT(Make()->BearerToken({}),
              IsErrorWithMessage("IMDS token request failed: HTTP 429: slow down"));
  EXPECT_EQ(Requests(), 3);
  EXPECT_THAT(sink_->Events(), ElementsAre("TokenAcquire kind=imds result=error attempt=3"));
}

TEST_F(IMDSTokenizerTest, OtherStatusesAreNotRetried) {
  Serve({{404, "no such token"}});
  EXPECT_THAT(Make()->BearerToken({}),
              IsErrorWithMessage("IMDS token request failed: HTTP 404: no such token"));
  EXPECT_EQ(Requests(), 1);
}

TEST_F(IMDSTokenizerTest, ErrorBodiesAreBounded) {
  Serve({{400, std::string(70000, 'e')}});
  quorix::Result<BearerToken> t = Make()->BearerToken({});
  EXPECT_THAT(t, IsErrorWithMessage("IMDS token request failed: HTTP 400: " +
                                    std::string(65536, 'e') + "... (truncated)"));
  Serve({{400, std::string(65536, 'e')}});
  EXPECT_THAT(Make()->BearerToken({}), IsErrorWithMessage("IMDS token request failed: HTTP 400: " +
                                                          std::string(65536, 'e')));
}

// A token answer is read to a bound: one past it is refused, whatever it holds.
TEST_F(IMDSTokenizerTest, ATokenAnswerLargerThanItsBoundIsRefused) {
  const std::string token = "v1.t";
  std::string fits = nlohmann::json{{"access_token", token}}.dump();
  fits.insert(1, std::string(kIMDSTokenBodyLimit - fits.size(), ' '));
  Serve({{200, fits}});
  quorix::Result<BearerToken> t = Make()->BearerToken({});
  ASSERT_THAT(t, IsOk());
  EXPECT_EQ(t->token, token);
  Serve({{200, " " + fits}});
  EXPECT_THAT(Make()->BearerToken({}),
              IsErrorWithMessage("decode IMDS token response: the answer is larger than 1 MiB"));
  EXPECT_EQ(Requests(), 1);
}

TEST_F(IMDSTokenizerTest, AnswersThatAreNotTokens) {
  // An answer that is not JSON is told by what is wrong and where, never by the JSON
  // library's own words.
  const struct {
    std::string answer;
    std::string error;
  } not_json[] = {
      {"not json", "line 1, column 1: "},
      {"", "line 1, column 1: "},
      {"{\"access_token\": \"t\",\n \"expires_at\": }", "line 2, column 16: "},
      {"{\"access_token\": \"t\"} no", "line 1, column 23: "},
      {"{\"access_token\": \"t\xff\"}", "line 1, column 20: a byte that is not UTF-8: \\xff"},
  };
  for (const auto& c : not_json) {
    SCOPED_TRACE(c.answer);
    Serve({{200, c.answer}});
    quorix::Result<BearerToken> t = Make()->BearerToken({});
    EXPECT_THAT(t, IsErrorWithMessage(::testing::StartsWith(
                       "decode IMDS token response: the answer is not JSON: " + c.error)));
    EXPECT_THAT(t, IsErrorWithMessage(::testing::Not(HasSubstr("json.exception"))));
    EXPECT_EQ(Requests(), 1);
  }
  Serve({{200, R"({"access_token": 5})"}});
  EXPECT_THAT(Make()->BearerToken({}),
              IsErrorWithMessage(
                  "decode IMDS token response: access_token: cannot decode number into a string"));
  Serve({{200, R"({"access_token": "t", "expires_at": "tomorrow"})"}});
  EXPECT_THAT(Make()->BearerToken({}),
              IsErrorWithMessage(HasSubstr("decode IMDS token response: expires_at: ")));
}

TEST_F(IMDSTokenizerTest, AnIssuedTokenNoHeaderCanCarryIsRefused) {
  for (const testing::UnsendableToken& u : testing::UnsendableTokens()) {
    SCOPED_TRACE(u.name);
    Serve({{200, nlohmann::json{{"access_token", u.token}}.dump()}});
    EXPECT_THAT(Make()->BearerToken({}),
                IsErrorWithMessage("decode IMDS token response: " + u.error));
    EXPECT_EQ(Requests(), 1);
  }
  for (const testing::TokenText& t : testing::TokenTexts()) {
    SCOPED_TRACE(t.name);
    if (!quorix::IsValidUtf8(t.text)) {
      // JSON is UTF-8: an answer holding other bytes is no JSON, and refused as one, with
      // the byte's place but never the token.
      Serve({{200, R"({"access_token": ")" + t.text + "\"}"}});
      const quorix::Result<BearerToken> got = Make()->BearerToken({});
      EXPECT_THAT(got, IsErrorWithMessage(HasSubstr(
                           "decode IMDS token response: the answer is not JSON: line 1, column")));
      EXPECT_THAT(got, IsErrorWithMessage(Not(HasSubstr(testing::kTokenInside))));
      continue;
    }
    Serve({{200, nlohmann::json{{"access_token", t.text}}.dump()}});
    EXPECT_THAT(Make()->BearerToken({}),
                IsErrorWithMessage(std::string("decode IMDS token response: ") +
                                   testing::kIssuedTokenRefusal + t.fault));
  }
}

// An answer without a token (an empty object, a null one) gives none to send: refused as
// an empty token is.
TEST_F(IMDSTokenizerTest, AnAnswerWithoutATokenIsRefused) {
  for (const char* answer : {"{}", R"({"access_token": null})"}) {
    SCOPED_TRACE(answer);
    Serve({{200, answer}});
    EXPECT_THAT(Make()->BearerToken({}), IsErrorWithMessage(std::string("decode IMDS token "
                                                                        "response: ") +
                                                            testing::kEmptyTokenError));
    EXPECT_EQ(Requests(), 1);
  }
  EXPECT_THAT(sink_->Events(), Each(HasSubstr("result=error")));
}

TEST_F(IMDSTokenizerTest, ARefusedConnectionIsNotRetried) {
  const std::string url =
      "http://127.0.0.1:" + std::to_string(testing::RefusingPort()) + "/v1/iam/sa/token";
  auto t = *NewIMDSTokenizer(url);
  EXPECT_THAT(t->BearerToken({}),
              IsErrorWithMessage(::testing::AllOf(
                  ::testing::StartsWith("request IMDS token: Get \"" + url + "\": dial tcp "),
                  HasSubstr("connection refused"))));
}

TEST_F(IMDSTokenizerTest, AnUnusableUrlFailsWhenTheRequestIsBuilt) {
  auto t = *NewIMDSTokenizer("ftp://127.0.0.1/token");
  EXPECT_THAT(t->BearerToken({}),
              IsErrorWithMessage("build IMDS token request: unsupported protocol scheme \"ftp\""));
  EXPECT_THAT(NewIMDSTokenizer(""), IsErrorWithMessage("empty IMDS endpoint"));
}

TEST_F(IMDSTokenizerTest, ACancellationDuringTheWaitEndsTheCall) {
  Serve({{503, "busy"}});
  auto [ctx, cancel] = conn::CallContext().WithCancel();
  // Cancelled once the first answer (503) is in, so during the 200 ms wait.
  std::thread canceller([&, c = std::move(cancel)] {
    while (Requests() < 1) std::this_thread::sleep_for(milliseconds(1));
    std::this_thread::sleep_for(milliseconds(20));
    c();
  });
  EXPECT_THAT(Make()->BearerToken(ctx), IsErrorKind<conn::ContextCanceledError>());
  canceller.join();
  EXPECT_EQ(Requests(), 1);
  EXPECT_THAT(sink_->Events(), ElementsAre("TokenAcquire kind=imds result=error attempt=1"));
}

TEST_F(IMDSTokenizerTest, ARefusalIsMendedOnlyByAnotherToken) {
  Serve({{200, R"({"access_token": "new"})"}});
  auto t = Make();
  const quorix::Error refused("rpc error: code = Unauthenticated");
  EXPECT_THAT(t->HandleError({}, BearerToken{"old", {}}, refused), IsOk());
  quorix::Status same = t->HandleError({}, BearerToken{"new", {}}, refused);
  ASSERT_FALSE(same);
  EXPECT_TRUE(SameError(same.error(), refused));
  Serve({{500, "down"}});
  EXPECT_THAT(Make()->HandleError({}, BearerToken{"old", {}}, refused),
              IsErrorWithMessage(
                  "IMDS token request failed: HTTP 500: down\nrpc error: code = Unauthenticated"));
}

TEST_F(IMDSTokenizerTest, TypeAndLogForm) {
  Serve({{200, "{}"}});
  auto t = Make();
  EXPECT_EQ(TypeOfTokener(t.get()), "imds");
  auto handler = std::make_shared<quorix::log::MemoryHandler>();
  quorix::log::Logger(handler).Debug("m", {{"v", t->LogValue()}});
  EXPECT_EQ(handler->Lines().at(0),
            "level=DEBUG msg=m v.type=IMDSTokenizer v.endpoint=" + server_->Url(kIMDSTokenPath));
}

}  // namespace
}  // namespace vosdk::auth
