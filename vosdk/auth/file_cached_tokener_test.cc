#include "vosdk/auth/file_cached_tokener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <future>
#include <thread>

#include "base/testing/error_matchers.h"
#include "base/utf8.h"
#include "vosdk/auth/name_wrapper.h"
#include "vosdk/auth/testing/fake_clock.h"
#include "vosdk/auth/testing/log_capture.h"
#include "vosdk/auth/testing/recording_metrics.h"
#include "vosdk/auth/testing/scripted_tokener.h"
#include "vosdk/auth/testing/token_texts.h"
#include "vosdk/auth/testing/unsendable_tokens.h"
#include "vosdk/auth/token.h"
#include "vosdk/auth/token_cache.h"
#include "vosdk/config/testing/temp_home.h"

namespace vosdk::auth {
namespace {

using config::testing::TempHome;
using config::testing::WriteFile;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using std::chrono::milliseconds;
using std::chrono::seconds;
using ::testing::ElementsAre;
using testing::FakeClock;
using ::testing::IsEmpty;
using testing::LogCapture;
using testing::RecordingMetrics;
using testing::TypedScriptedTokener;

constexpr char kName[] = "federation/fed-1/prod";

class FileCachedTokenerTest : public ::testing::Test {
 protected:
  FileCachedTokenerTest() {
    inner->name = kName;
    inner->on_token = [this](const conn::CallContext&) -> quorix::Result<BearerToken> {
      return BearerToken{"acquired-" + std::to_string(inner->token_calls.load()),
                         clock.Now() + seconds(3600) + milliseconds(250)};
    };
    inner->on_handle = [](const BearerToken&, const quorix::Error&) { return quorix::Ok(); };
    auto [logger, capture] = LogCapture::Make();
    logs = capture;
    source = NewFileCacheTokener(inner, {std::make_shared<LoggerOption>(logger), WithMetrics(sink)},
                                 clock.AsClock());
  }
  // Another process's view of the file.
  TokenCache Other() {
    return TokenCache(home.Path(".quorix/credentials.yaml"), quorix::log::Logger(),
                      clock.AsClock());
  }
  BearerToken Stored() { return *Other().Get({}, kName); }

  TempHome home;
  FakeClock clock;
  std::shared_ptr<TypedScriptedTokener> inner =
      std::make_shared<TypedScriptedTokener>("federation");
  std::shared_ptr<RecordingMetrics> sink = std::make_shared<RecordingMetrics>();
  std::shared_ptr<LogCapture> logs;
  std::shared_ptr<RenewableFileCachedTokener> source;
};

TEST_F(FileCachedTokenerTest, AStoredTokenIsUsedAndTheFileReadOncePerPeriod) {
  ASSERT_THAT(Other().Set({}, kName, BearerToken{"stored", clock.Now() + seconds(3600)}), IsOk());
  EXPECT_EQ(source->BearerToken({})->token, "stored");
  // Another process stores a new token: unseen until the period has passed.
  ASSERT_THAT(Other().Set({}, kName, BearerToken{"newer", clock.Now() + seconds(3600)}), IsOk());
  clock.Advance(seconds(299));
  EXPECT_EQ(source->BearerToken({})->token, "stored");
  clock.Advance(seconds(2));
  EXPECT_EQ(source->BearerToken({})->token, "newer");
  EXPECT_EQ(inner->token_calls, 0);
  EXPECT_THAT(sink->Events(), ElementsAre("CacheHit kind=federation", "CacheHit kind=federation",
                                          "CacheHit kind=federation"));
}

TEST_F(FileCachedTokenerTest, AnExpiredOrMissingTokenIsAcquiredAndStored) {
  ASSERT_THAT(Other().Set({}, kName, BearerToken{"old", clock.Now() + seconds(10)}), IsOk());
  clock.Advance(seconds(11));
  quorix::Result<BearerToken> t = source->BearerToken({});
  ASSERT_THAT(t, IsOk());
  EXPECT_EQ(t->token, "acquired-1");
  EXPECT_TRUE(EqualToTheSecond(Stored(), *t));
  EXPECT_EQ(source->BearerToken({})->token, "acquired-1");
  EXPECT_EQ(inner->token_calls, 1);
  EXPECT_THAT(sink->Events(),
              ElementsAre("CacheMiss kind=federation result=success",
                          "CacheStore kind=federation result=success", "CacheHit kind=federation"));
}

// A stored token that no call could carry is checked as a new one is and is no hit: a new
// one replaces it, and the debug log says why, never the token.
TEST_F(FileCachedTokenerTest, AStoredTokenNoHeaderCanCarryIsReplaced) {
  int acquired = 0;
  std::vector<std::string> stored;
  for (const testing::UnsendableToken& u : testing::UnsendableTokens()) {
    if (!u.token.empty()) stored.push_back(u.token);
  }
  for (const testing::TokenText& t : testing::TokenTexts()) stored.push_back(t.text);
  // A token that is not UTF-8 leaves a file no reader can take: it is purged as a whole.
  const auto not_utf8 = std::count_if(stored.begin(), stored.end(), [](const std::string& token) {
    return !quorix::IsValidUtf8(token);
  });
  ASSERT_GT(not_utf8, 0);
  for (const std::string& token : stored) {
    SCOPED_TRACE(token.substr(0, 20));
    ASSERT_THAT(Other().Set({}, kName, BearerToken{token, clock.Now() + seconds(3600)}), IsOk());
    clock.Advance(seconds(301));  // past the period in which the file is not read again
    quorix::Result<BearerToken> t = source->BearerToken({});
    ASSERT_THAT(t, IsOk());
    EXPECT_EQ(t->token, "acquired-" + std::to_string(++acquired));
    EXPECT_TRUE(EqualToTheSecond(Stored(), *t));
  }
  EXPECT_EQ(inner->token_calls, acquired);
  EXPECT_THAT(logs->Matching("cached token cannot be sent, requesting a new one"),
              ::testing::SizeIs(acquired - not_utf8));
  EXPECT_THAT(logs->Matching("failed to unmarshal cache file, purging cache"),
              ::testing::SizeIs(not_utf8));
  EXPECT_THAT(logs->Matching("reason=\"the value holds a NUL byte\""), ::testing::SizeIs(1));
  for (const std::string& line : logs->Lines()) {
    EXPECT_THAT(line, ::testing::Not(::testing::HasSubstr(testing::kTokenInside)));
  }
}

TEST_F(FileCachedTokenerTest, AnEmptyTokenIsReturnedAndNotStored) {
  inner->on_token = [](const conn::CallContext&) -> quorix::Result<BearerToken> {
    return BearerToken{};
  };
  EXPECT_EQ(source->BearerToken({})->token, "");
  EXPECT_EQ(source->BearerToken({})->token, "");
  EXPECT_EQ(inner->token_calls, 2);
  EXPECT_FALSE(std::filesystem::exists(home.Path(".quorix/credentials.yaml")));
  EXPECT_THAT(logs->Matching("received empty token from wrapped tokener, not saving to cache"),
              ::testing::SizeIs(2));
}

TEST_F(FileCachedTokenerTest, AWrappedFailureIsWrapped) {
  inner->on_token = [](const conn::CallContext&) -> quorix::Result<BearerToken> {
    return quorix::Fail("sign-in cancelled");
  };
  EXPECT_THAT(source->BearerToken({}),
              IsErrorWithMessage("get from wrapped tokener: sign-in cancelled"));
  EXPECT_THAT(sink->Events(), ElementsAre("CacheMiss kind=federation result=error"));
}

TEST_F(FileCachedTokenerTest, AnUnreadableCacheIsAnErrorAndNoTokenIsAcquired) {
  WriteFile(home.Path(".quorix"), "a file where the directory belongs");
  EXPECT_THAT(source->BearerToken({}),
              IsErrorWithMessage("get from cache: get from cache: lock cache file: open " +
                                 home.Path(".quorix/credentials.yaml.lock") + ": not a directory"));
  EXPECT_EQ(inner->token_calls, 0);
}

TEST_F(FileCachedTokenerTest, WhenStoringFailsTheTokenServesFromMemoryUntilTheNextCheck) {
  struct rlimit old;
  ::getrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = {16, old.rlim_max};
  ::setrlimit(RLIMIT_FSIZE, &small);
  quorix::Result<BearerToken> t = source->BearerToken({});
  ::setrlimit(RLIMIT_FSIZE, &old);
  ASSERT_THAT(t, IsOk());
  EXPECT_EQ(t->token, "acquired-1");
  EXPECT_THAT(logs->Matching("failed to save token to cache"), ::testing::SizeIs(1));
  EXPECT_THAT(sink->Events(), ::testing::Contains("CacheStore kind=federation result=error"));
  EXPECT_EQ(source->BearerToken({})->token, "acquired-1");
  EXPECT_EQ(inner->token_calls, 1);
  clock.Advance(seconds(301));  // the file, without the entry, now decides
  EXPECT_EQ(source->BearerToken({})->token, "acquired-2");
}

TEST_F(FileCachedTokenerTest, ARefusedTokenIsRemovedAndTheNextCallAcquires) {
  quorix::Result<BearerToken> first = source->BearerToken({});
  ASSERT_THAT(first, IsOk());
  // The token as acquired has a fraction of a second that the file does not keep: it is
  // still the stored token, so it is removed rather than taken for another process's.
  ASSERT_NE(first->expires_at, Stored().expires_at);
  EXPECT_THAT(source->HandleError({}, *first, quorix::Error("refused")), IsOk());
  EXPECT_EQ(Stored().token, "");
  EXPECT_EQ(source->BearerToken({})->token, "acquired-2");
  EXPECT_THAT(inner->Handled(), ElementsAre("acquired-1"));
  EXPECT_THAT(sink->Events(), ::testing::Contains("CacheInvalidate kind=federation"));
}

TEST_F(FileCachedTokenerTest, AnotherProcesssTokenIsAdoptedAfterARefusal) {
  quorix::Result<BearerToken> first = source->BearerToken({});
  ASSERT_THAT(Other().Set({}, kName, BearerToken{"theirs", clock.Now() + seconds(3600)}), IsOk());
  EXPECT_THAT(source->HandleError({}, *first, quorix::Error("refused")), IsOk());
  EXPECT_EQ(source->BearerToken({})->token, "theirs");
  EXPECT_EQ(Stored().token, "theirs");
  EXPECT_EQ(inner->token_calls, 1);
  EXPECT_THAT(inner->Handled(), IsEmpty());  // adopting needs no help from the wrapped source
  EXPECT_THAT(logs->Matching("token refreshed from cache"), ::testing::SizeIs(1));
  EXPECT_THAT(sink->Events(), ::testing::Contains("CacheRefresh kind=federation result=success"));
}

TEST_F(FileCachedTokenerTest, ARefusalWithoutAnEntryRemovesNothing) {
  quorix::Result<BearerToken> first = source->BearerToken({});
  ASSERT_THAT(Other().Remove({}, kName), IsOk());
  EXPECT_THAT(source->HandleError({}, *first, quorix::Error("refused")), IsOk());
  EXPECT_EQ(source->BearerToken({})->token, "acquired-2");
}

TEST_F(FileCachedTokenerTest, TheWrappedSourcesVerdictStands) {
  const quorix::Error refused("refused");
  inner->on_handle = [](const BearerToken&, const quorix::Error& err) {
    return quorix::Status(quorix::Fail(err));
  };
  quorix::Result<BearerToken> first = source->BearerToken({});
  quorix::Status s = source->HandleError({}, *first, refused);
  ASSERT_FALSE(s);
  EXPECT_TRUE(SameError(s.error(), refused));
}

TEST_F(FileCachedTokenerTest, AFailedForcedReadIsJoinedAfterTheCallsError) {
  quorix::Result<BearerToken> first = source->BearerToken({});
  std::filesystem::remove_all(home.Path(".quorix"));
  WriteFile(home.Path(".quorix"), "x");
  EXPECT_THAT(source->HandleError({}, *first, quorix::Error("refused")),
              IsErrorWithMessage("refused\nrefresh cache: get from cache: lock cache file: open " +
                                 home.Path(".quorix/credentials.yaml.lock") + ": not a directory"));
  EXPECT_THAT(sink->Events(), ::testing::Contains("CacheRefresh kind=federation result=error"));
}

TEST_F(FileCachedTokenerTest, NameTypeAndLogForm) {
  EXPECT_EQ(source->Name(), kName);
  EXPECT_EQ(TypeOfTokener(source.get()), "federation");
  EXPECT_EQ(inner->metrics(), sink);
  auto handler = std::make_shared<quorix::log::MemoryHandler>();
  quorix::log::Logger(handler).Debug("m", {{"v", NewInAppSyncTokener(source)->LogValue()}});
  EXPECT_EQ(handler->Lines().at(0),
            "level=DEBUG msg=m v.type=InAppSyncTokener v.tokener.type=RenewableFileCachedTokener "
            "v.tokener.tokener=vosdk::auth::testing::TypedScriptedTokener "
            "v.tokener.name=federation/fed-1/prod");
}

TEST_F(FileCachedTokenerTest, OneSignInForConcurrentCallersOfTheBrowserChain) {
  std::promise<void> gate;
  std::shared_future<void> open = gate.get_future().share();
  inner->on_token = [&](const conn::CallContext&) -> quorix::Result<BearerToken> {
    open.wait();
    return BearerToken{"signed-in", clock.Now() + seconds(3600)};
  };
  auto chain = NewInAppSyncTokener(source);
  std::vector<std::future<quorix::Result<BearerToken>>> callers;
  for (int i = 0; i < 4; ++i)
    callers.push_back(std::async(std::launch::async, [&] { return chain->BearerToken({}); }));
  std::this_thread::sleep_for(milliseconds(50));
  gate.set_value();
  for (auto& c : callers) EXPECT_EQ(c.get().value_or(BearerToken{}).token, "signed-in");
  EXPECT_EQ(inner->token_calls, 1);
}

// The service-account chain is not serialised: calls and refusals overlap freely.
TEST_F(FileCachedTokenerTest, OverlappingCallsAndRefusalsAreSafe) {
  std::atomic<int> n{0};
  inner->on_token = [&](const conn::CallContext&) -> quorix::Result<BearerToken> {
    return BearerToken{"t" + std::to_string(++n), clock.Now() + seconds(3600)};
  };
  std::vector<std::thread> threads;
  std::atomic<int> failures{0};
  for (int i = 0; i < 6; ++i) {
    threads.emplace_back([&, i] {
      for (int k = 0; k < 20; ++k) {
        quorix::Result<BearerToken> t = source->BearerToken({});
        if (!t) {
          ++failures;
          continue;
        }
        if ((i + k) % 5 == 0 && !source->HandleError({}, *t, quorix::Error("refused"))) ++failures;
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures, 0);
  EXPECT_FALSE(Stored().token.empty() && source->BearerToken({})->token.empty());
}

}  // namespace
}  // namespace vosdk::auth
