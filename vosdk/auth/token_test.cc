#include "vosdk/auth/token.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "base/yaml/document.h"
#include "base/yaml/mapping_writer.h"
#include "vosdk/auth/testing/token_texts.h"
#include "vosdk/auth/testing/unsendable_tokens.h"
#include "vosdk/conn/metadata.h"

namespace vosdk::auth {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using ::testing::HasSubstr;
using ::testing::Not;

// Runs a test in a fixed time zone (a POSIX TZ rule, so no zone database is needed).
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

constexpr char kToken[] = "v1.keypart.signaturepart";
constexpr char kMasked[] = "v1.keypart.**";
const TimePoint kNow = TimePoint(seconds(1767225600));  // 2026-01-01T00:00:00Z

std::string LogLine(const BearerToken& t) {
  auto handler = std::make_shared<quorix::log::MemoryHandler>();
  quorix::log::Logger(handler).Debug("t", {{"tok", TokenLogValue(t)}});
  return handler->Lines().at(0);
}

std::string Yaml(const BearerToken& t) {
  quorix::yaml::MappingWriter w;
  WriteTokenYaml(w, "t", t);
  return w.Text();
}

TEST(BearerTokenTest, AnEmptyToken) {
  const BearerToken t;
  EXPECT_TRUE(IsEmpty(t));
  EXPECT_FALSE(IsUsable(t, kNow));
  EXPECT_EQ(TokenString(t, kNow), "Token(<empty>)");
  EXPECT_EQ(LogLine(t), "level=DEBUG msg=t tok.token=\"\"");
  EXPECT_EQ(Yaml(t), "t: {}\n");
}

TEST(BearerTokenTest, ATokenWithoutExpiryNeverExpires) {
  const BearerToken t{kToken, {}};
  EXPECT_FALSE(IsExpired(t, TimePoint::max()));
  EXPECT_TRUE(IsUsable(t, kNow));
  EXPECT_EQ(TokenString(t, kNow), std::string("Token(") + kMasked + ")");
  EXPECT_EQ(LogLine(t), std::string("level=DEBUG msg=t tok.token=") + kMasked);
  EXPECT_EQ(Yaml(t), std::string("t:\n    token: ") + kToken + "\n");
}

TEST(BearerTokenTest, TextShowsTheExpiryAndTheTimeLeftButNeverTheToken) {
  ScopedTimeZone utc("UTC0");
  struct Case {
    seconds left;
    std::string text;
    bool expired;
  };
  for (const Case& c : {Case{seconds(3630), "in 1h0m30s", false},
                        Case{seconds(-65), "in -1m5s", true}, Case{seconds(45), "in 45s", false},
                        Case{seconds(120), "in 2m0s", false}, Case{seconds(0), "in 0s", false}}) {
    const BearerToken t{kToken, kNow + c.left};
    const std::string text = TokenString(t, kNow);
    EXPECT_THAT(text, HasSubstr(c.text));
    EXPECT_THAT(text, Not(HasSubstr("signaturepart")));
    EXPECT_EQ(IsExpired(t, kNow), c.expired) << c.text;
  }
  EXPECT_EQ(
      TokenString(BearerToken{kToken, kNow + seconds(90)}, kNow),
      std::string("Token(") + kMasked + ", expires at 2026-01-01 00:01:30 +0000 UTC, in 1m30s)");
  // Halves round away from zero.
  EXPECT_THAT(TokenString(BearerToken{kToken, kNow + milliseconds(1500)}, kNow),
              HasSubstr("in 2s)"));
  EXPECT_THAT(TokenString(BearerToken{kToken, kNow - milliseconds(1500)}, kNow),
              HasSubstr("in -2s)"));
}

TEST(BearerTokenTest, EveryFormattingPathShowsTheMaskedText) {
  const BearerToken t{kToken, {}};
  EXPECT_EQ(fmt::format("{}", t), TokenString(t));
  EXPECT_EQ(fmt::format("{:>40}", t), TokenString(t));
  EXPECT_THAT(fmt::format("[{}]", t), Not(HasSubstr("signaturepart")));
}

TEST(BearerTokenTest, InstantsAreWrittenInTheLocalZone) {
  ScopedTimeZone zone("XYZ-3");
  EXPECT_EQ(FormatInstant(kNow + milliseconds(500)), "2026-01-01 03:00:00.5 +0300 XYZ");
  EXPECT_EQ(FormatInstant(kNow + std::chrono::nanoseconds(1)),
            "2026-01-01 03:00:00.000000001 +0300 XYZ");
  ScopedTimeZone west("ABC+4:30");
  EXPECT_EQ(FormatInstant(kNow), "2025-12-31 19:30:00 -0430 ABC");
}

TEST(BearerTokenTest, ExpiryIsStrictlyBeforeNow) {
  const BearerToken t{kToken, kNow};
  EXPECT_FALSE(IsExpired(t, kNow));
  EXPECT_TRUE(IsExpired(t, kNow + std::chrono::nanoseconds(1)));
}

TEST(BearerTokenTest, EqualityIsByTextAndInstant) {
  const BearerToken a{"x", kNow};
  EXPECT_TRUE(Equal(a, BearerToken{"x", kNow}));
  EXPECT_FALSE(Equal(a, BearerToken{"y", kNow}));
  EXPECT_FALSE(Equal(a, BearerToken{"x", kNow + std::chrono::nanoseconds(1)}));
  EXPECT_TRUE(Equal(BearerToken{"x", {}}, BearerToken{"x", {}}));
  // At the file's precision a fraction of a second does not count, a whole second does.
  EXPECT_TRUE(EqualToTheSecond(a, BearerToken{"x", kNow + milliseconds(999)}));
  EXPECT_FALSE(EqualToTheSecond(a, BearerToken{"x", kNow + seconds(1)}));
  EXPECT_FALSE(EqualToTheSecond(a, BearerToken{"x", {}}));
}

// A token is refused exactly where the header check of a call would refuse it, and when it
// is empty, longer than a call's headers leave room for, or holds what no outside text may
// (a NUL, bytes that are not UTF-8); the refusal names the token's source, never the token.
TEST(BearerTokenTest, ATokenMustFitARequestHeader) {
  for (const std::string& fits :
       {std::string("v1.abc-DEF_123"), std::string("a ~!\"#$%&'()*+,-./:;<=>?@[\\]^`{|}"),
        std::string(kMaxTokenSize, 'a')}) {
    EXPECT_THAT(CheckIssuedToken(BearerToken{fits, kNow}), quorix::IsOk()) << fits.size();
    EXPECT_THAT(CheckToken("src", fits), quorix::IsOk());
    EXPECT_EQ(TokenFault(fits), "");
  }
  for (const std::string& token :
       {std::string("a\x7f"
                    "b"),
        std::string("a\nb"), std::string("a\rb"), std::string("\xc3\xa9"),
        std::string("\xef\xbb\xbf"
                    "a"),
        std::string("a\xe2\x80\x8b")}) {
    SCOPED_TRACE(token);
    EXPECT_EQ(TokenFault(token), conn::HeaderFault("authorization", "Bearer " + token));
    EXPECT_THAT(CheckIssuedToken(BearerToken{token, kNow}),
                quorix::IsErrorWithMessage(testing::kUnsendableTokenError));
  }
  // Told as every reader of outside text tells them; no header could carry them either.
  for (const auto& [token, fault] :
       {std::pair<std::string, std::string>{std::string("a\0b", 3), "the value holds a NUL byte"},
        {"a\xff", "the value is not valid UTF-8"}}) {
    EXPECT_NE(conn::HeaderFault("authorization", token), "");
    EXPECT_EQ(TokenFault(token), fault);
    EXPECT_THAT(CheckToken("invalid token file: /t", token),
                quorix::IsErrorWithMessage("invalid token file: /t: " + fault));
  }
  for (const testing::UnsendableToken& u : testing::UnsendableTokens()) {
    SCOPED_TRACE(u.name);
    EXPECT_THAT(CheckIssuedToken(BearerToken{u.token, kNow}), quorix::IsErrorWithMessage(u.error));
    EXPECT_THAT(CheckIssuedToken(BearerToken{u.token, kNow}),
                quorix::IsErrorKind<UnsendableToken>());
    EXPECT_NE(TokenFault(u.token), "");
  }
  // One kind for every refusal, given as text or issued, that the exit code tells by.
  for (const testing::TokenText& t : testing::TokenTexts()) {
    SCOPED_TRACE(t.name);
    EXPECT_THAT(CheckToken("QUORIX_IAM_TOKEN", t.text), quorix::IsErrorKind<UnsendableToken>());
  }
}

// A token given as text is trimmed of Unicode's white space too, and only of white space
// (a BOM or a zero-width space stays, to be refused); then it is checked as any other.
TEST(BearerTokenTest, ATokenGivenAsTextIsTrimmedThenChecked) {
  for (const testing::TokenText& t : testing::TokenTexts()) {
    SCOPED_TRACE(t.name);
    EXPECT_THAT(CheckToken("QUORIX_IAM_TOKEN", t.text),
                quorix::IsErrorWithMessage("QUORIX_IAM_TOKEN: " + t.fault));
    const std::string_view trimmed = TrimToken(t.text);
    if (t.trimmed_fault.empty()) {
      EXPECT_EQ(trimmed, testing::kTokenInside);
      EXPECT_THAT(CheckToken("QUORIX_IAM_TOKEN", trimmed), quorix::IsOk());
    } else {
      EXPECT_THAT(CheckToken("QUORIX_IAM_TOKEN", trimmed),
                  quorix::IsErrorWithMessage("QUORIX_IAM_TOKEN: " + t.trimmed_fault));
    }
  }
  EXPECT_EQ(TrimToken("\xc2\xa0"
                      "a b\xe2\x80\xa9"),
            "a b");
}

// The record of `text`'s root (of its key `key` when given).
quorix::Result<BearerToken> ReadRecord(const std::string& text, BearerToken base = {},
                                       std::string_view key = {}) {
  quorix::Result<quorix::yaml::Document> doc = quorix::yaml::Document::Parse(text);
  if (!doc) return quorix::Fail(doc.error());
  const quorix::yaml::Node* node = key.empty() ? doc->root() : doc->root()->Find(key);
  if (node == nullptr) return quorix::Fail("no record");
  return ReadTokenYaml(*node, std::move(base));
}

BearerToken ReadBack(const BearerToken& t) {
  quorix::Result<BearerToken> back = ReadRecord(Yaml(t), {}, "t");
  EXPECT_THAT(back, quorix::IsOk());
  return back.value_or(BearerToken{});
}

TEST(BearerTokenTest, FileRecordsKeepWholeSeconds) {
  const BearerToken whole{kToken, kNow};
  EXPECT_EQ(Yaml(whole),
            std::string("t:\n    token: ") + kToken + "\n    expires_at: 1767225600\n");
  EXPECT_TRUE(Equal(ReadBack(whole), whole));

  const BearerToken fraction{kToken, kNow + milliseconds(750)};
  const BearerToken back = ReadBack(fraction);
  EXPECT_EQ(back.expires_at, kNow);
  EXPECT_FALSE(Equal(back, fraction));
  EXPECT_TRUE(EqualToTheSecond(back, fraction));

  // The epoch itself is "no expiry": left out, and read back as none.
  const BearerToken epoch{kToken, TimePoint(seconds(0))};
  EXPECT_EQ(Yaml(epoch), std::string("t:\n    token: ") + kToken + "\n");
  EXPECT_FALSE(HasExpiry(ReadBack(epoch)));

  // Before 1970: negative seconds, an expired token.
  const BearerToken old = ReadBack(BearerToken{kToken, TimePoint(seconds(-100))});
  EXPECT_EQ(old.expires_at, TimePoint(seconds(-100)));
  EXPECT_TRUE(IsExpired(old, kNow));
}

TEST(BearerTokenTest, ReadingARecord) {
  const BearerToken base{"old", kNow};
  struct Case {
    std::string yaml;
    std::optional<BearerToken> want;  // none: an error
  };
  for (const Case& c : std::vector<Case>{
           {"token: new\nexpires_at: 100\nother: x\n", BearerToken{"new", TimePoint(seconds(100))}},
           {"token: new\n", BearerToken{"new", kNow}},
           {"token: new\nexpires_at: 0\n", BearerToken{"new", kNow}},
           {"expires_at: 5\n", BearerToken{"", TimePoint(seconds(5))}},
           {"{}", BearerToken{"", kNow}},
           {"token: new\nexpires_at: soon\n", std::nullopt},
           {"token: new\nexpires_at: 1.5\n", std::nullopt},
           {"token: new\nexpires_at: 100x\n", std::nullopt},
           {"token: new\nexpires_at: 99999999999999999999\n", std::nullopt},
           {"expires_at: -100\n", BearerToken{"", TimePoint(seconds(-100))}},
           {"token: [a]\n", std::nullopt},
           {"- a\n", std::nullopt},
       }) {
    quorix::Result<BearerToken> got = ReadRecord(c.yaml, base);
    if (!c.want) {
      EXPECT_FALSE(got) << c.yaml;
      continue;
    }
    ASSERT_THAT(got, quorix::IsOk()) << c.yaml;
    EXPECT_TRUE(Equal(*got, *c.want)) << c.yaml << " -> " << got->token;
  }
  EXPECT_THAT(
      ReadRecord("expires_at: soon\n"),
      quorix::IsErrorWithMessage("yaml: line 1: expires_at: cannot decode \"soon\" as an integer"));
}

}  // namespace
}  // namespace vosdk::auth
