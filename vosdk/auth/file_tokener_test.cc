#include "vosdk/auth/file_tokener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>

#include "base/testing/error_matchers.h"
#include "vosdk/auth/testing/fake_clock.h"
#include "vosdk/auth/testing/recording_metrics.h"
#include "vosdk/auth/testing/token_texts.h"
#include "vosdk/config/testing/temp_home.h"

namespace vosdk::auth {
namespace {

using config::testing::TempHome;
using config::testing::WriteFile;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using std::chrono::seconds;
using ::testing::ElementsAre;
using testing::FakeClock;
using testing::RecordingMetrics;

TEST(TokenFileFormatTest, WhiteSpaceAroundIsDroppedAndALineFeedInsideIsRefused) {
  struct Case {
    std::string content;
    std::string token;  // empty: refused with `error`
    std::string error = "";
  };
  for (const Case& c : std::vector<Case>{
           {"  tok\n", "tok"},
           {"tok\r\n", "tok"},
           {"\t tok \t\n\n", "tok"},
           {"\xC2\xA0tok\xE2\x80\x83\xE3\x80\x80", "tok"},  // no-break, em and ideographic spaces
           {"a\nb", "", "invalid token file: /p/token contains newline"},
           {"a\r\nb\n", "", "invalid token file: /p/token contains newline"},
           // A carriage return inside stays part of the token, which no header can carry.
           {"to\rk\n", "",
            "invalid token file: /p/token: the value holds a byte other than printable ASCII"},
           // An empty file is the empty token, which the service refuses.
           {"", ""},
           {" \n\t ", ""},
           {"\xC2\xA0\n", ""},
       }) {
    SCOPED_TRACE(c.content);
    quorix::Result<std::string> token = ParseTokenFile(c.content, "/p/token");
    if (c.error.empty()) {
      EXPECT_EQ(token.value_or("<error>"), c.token);
    } else {
      EXPECT_THAT(token, IsErrorWithMessage(c.error));
    }
  }
}

// A token that could not be sent whole is refused: a NUL would cut the header, and a byte
// that is not UTF-8 could not stand in it.
TEST(TokenFileFormatTest, ATokenThatCannotBeSentWholeIsRefused) {
  EXPECT_THAT(ParseTokenFile(std::string("v1.first\0rest\n", 14), "/p/token"),
              IsErrorWithMessage("invalid token file: /p/token: the value holds a NUL byte"));
  EXPECT_THAT(ParseTokenFile("v1.\xfftok\n", "/p/token"),
              IsErrorWithMessage("invalid token file: /p/token: the value is not valid UTF-8"));
}

// Every text of the table as a file holds it, with the line break an editor adds: trimmed
// as every token given as text is, then refused, naming the file, or read as the token.
TEST(TokenFileFormatTest, EveryTokenTextIsTrimmedThenCheckedNamingTheFile) {
  for (const testing::TokenText& t : testing::TokenTexts()) {
    SCOPED_TRACE(t.name);
    quorix::Result<std::string> token = ParseTokenFile(t.text + "\n", "/p/token");
    if (t.trimmed_fault.empty()) {
      EXPECT_EQ(token.value_or("<error>"), testing::kTokenInside);
    } else if (t.trimmed_fault == testing::kEmptyFault) {
      EXPECT_EQ(token.value_or("<error>"), "");
    } else if (t.text.find('\n') != std::string::npos) {
      EXPECT_THAT(token, IsErrorWithMessage("invalid token file: /p/token contains newline"));
    } else {
      EXPECT_THAT(token, IsErrorWithMessage("invalid token file: /p/token: " + t.trimmed_fault));
    }
  }
}

class FileTokenerTest : public ::testing::Test {
 protected:
  std::shared_ptr<FileTokener> Make(std::chrono::nanoseconds period) {
    quorix::Result<std::shared_ptr<FileTokener>> t =
        NewFileTokener("~/token", period, {WithMetrics(sink)}, clock.AsClock());
    EXPECT_THAT(t, IsOk());
    return *t;
  }
  void Rotate(std::string_view token) { WriteFile(path, std::string(token) + "\n"); }

  TempHome home;
  std::string path = home.Path("token");
  FakeClock clock;
  std::shared_ptr<RecordingMetrics> sink = std::make_shared<RecordingMetrics>();
};

TEST_F(FileTokenerTest, TheTokenIsKeptForTheRefreshPeriod) {
  Rotate("first");
  auto source = Make(seconds(300));
  EXPECT_EQ(source->BearerToken({})->token, "first");
  Rotate("second");
  clock.Advance(seconds(300));
  EXPECT_EQ(source->BearerToken({})->token, "first");  // stale only after the period
  clock.Advance(seconds(1));
  EXPECT_EQ(source->BearerToken({})->token, "second");
  EXPECT_THAT(sink->Events(),
              ElementsAre("TokenAcquire kind=file result=success attempt=1",
                          "CacheMiss kind=file result=success", "CacheHit kind=file",
                          "TokenAcquire kind=file result=success attempt=1",
                          "CacheMiss kind=file result=success"));
}

TEST_F(FileTokenerTest, APeriodOfZeroKeepsTheTokenUntilARefusal) {
  Rotate("first");
  auto source = Make(seconds(0));
  EXPECT_EQ(source->BearerToken({})->token, "first");
  Rotate("second");
  clock.Advance(std::chrono::hours(24 * 365));
  EXPECT_EQ(source->BearerToken({})->token, "first");
  EXPECT_THAT(source->HandleError({}, BearerToken{"first", {}}, quorix::Error("refused")), IsOk());
  EXPECT_EQ(source->BearerToken({})->token, "second");
}

TEST_F(FileTokenerTest, ARefusalWithTheSameTokenInTheFileLetsTheFailureStand) {
  Rotate("same");
  auto source = Make(seconds(300));
  ASSERT_THAT(source->BearerToken({}), IsOk());
  const quorix::Error refused("rpc error: code = Unauthenticated");
  quorix::Status s = source->HandleError({}, BearerToken{"same", {}}, refused);
  ASSERT_FALSE(s);
  EXPECT_TRUE(SameError(s.error(), refused));
  EXPECT_THAT(sink->Events(), ::testing::Contains("CacheInvalidate kind=file"));
}

TEST_F(FileTokenerTest, AnUnreadableFileAfterARefusalGivesBothErrors) {
  Rotate("t");
  auto source = Make(seconds(300));
  ASSERT_THAT(source->BearerToken({}), IsOk());
  std::filesystem::remove(path);
  EXPECT_THAT(
      source->HandleError({}, BearerToken{"t", {}}, quorix::Error("refused")),
      IsErrorWithMessage("read file: open " + path + ": no such file or directory\nrefused"));
}

TEST_F(FileTokenerTest, AFailedReadKeepsWhatIsCachedAndIsRetriedEveryCall) {
  auto source = Make(seconds(300));
  EXPECT_THAT(source->BearerToken({}),
              IsErrorWithMessage("read file: open " + path + ": no such file or directory"));
  WriteFile(path, "a\nb");
  EXPECT_THAT(source->BearerToken({}),
              IsErrorWithMessage("invalid token file: " + path + " contains newline"));
  Rotate("ok");
  EXPECT_EQ(source->BearerToken({})->token, "ok");
  std::filesystem::remove(path);
  EXPECT_EQ(source->BearerToken({})->token, "ok");  // still fresh
  EXPECT_THAT(sink->Events(),
              ElementsAre("TokenAcquire kind=file result=error attempt=1",
                          "CacheMiss kind=file result=error",
                          "TokenAcquire kind=file result=error attempt=1",
                          "CacheMiss kind=file result=error",
                          "TokenAcquire kind=file result=success attempt=1",
                          "CacheMiss kind=file result=success", "CacheHit kind=file"));
}

// A reader that runs a hook once, between reading the file and returning.
class HookedReader : public FileTokenReader {
 public:
  using FileTokenReader::FileTokenReader;
  quorix::Result<::vosdk::auth::BearerToken> BearerToken(const conn::CallContext& ctx) override {
    ++reads;
    quorix::Result<::vosdk::auth::BearerToken> token = FileTokenReader::BearerToken(ctx);
    if (std::function<void()> hook = std::exchange(after_read, nullptr)) hook();
    return token;
  }
  std::function<void()> after_read;
  int reads = 0;
};

TEST_F(FileTokenerTest, AReadThatARefusalOvertookIsNotKept) {
  Rotate("token");
  auto reader = std::make_shared<HookedReader>(path, clock.AsClock());
  auto source = std::make_shared<FileTokener>(reader, seconds(300), clock.AsClock());
  reader->after_read = [&] {
    (void)source->HandleError({}, BearerToken{"older", {}}, quorix::Error("refused"));
  };
  EXPECT_EQ(source->BearerToken({})->token, "token");
  const int reads = reader->reads;  // the read, and the one of the refusal
  EXPECT_EQ(source->BearerToken({})->token, "token");
  EXPECT_EQ(reader->reads, reads + 1);  // nothing was kept: the file is read again
  EXPECT_EQ(source->BearerToken({})->token, "token");
  EXPECT_EQ(reader->reads, reads + 1);  // now it is
}

TEST(NewFileTokenerTest, AnotherUsersHomeIsRefused) {
  EXPECT_THAT(NewFileTokener("~bob/token", seconds(300)),
              IsErrorWithMessage("expand home: cannot expand user-specific home dir"));
}

TEST(NewFileTokenerTest, TheFileIsNotReadAtConstructionAndTheKindIsFile) {
  TempHome home;
  quorix::Result<std::shared_ptr<FileTokener>> t = NewFileTokener("~/missing", seconds(300));
  ASSERT_THAT(t, IsOk());
  EXPECT_EQ(TypeOfTokener(t->get()), "file");
  auto handler = std::make_shared<quorix::log::MemoryHandler>();
  quorix::log::Logger(handler).Debug("m", {{"v", (*t)->LogValue()}});
  EXPECT_EQ(handler->Lines().at(0),
            "level=DEBUG msg=m v.type=FileTokener v.tokener.type=fileTokener v.tokener.path=" +
                home.Path("missing"));
}

}  // namespace
}  // namespace vosdk::auth
