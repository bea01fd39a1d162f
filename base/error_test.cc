#include "base/error.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/result.h"
#include "base/testing/error_matchers.h"

namespace quorix {
namespace {

using ::testing::Not;

struct NotFound : ErrorKind {};
struct Coded : ErrorKind {
  explicit Coded(int c) : code(c) {}
  int code;
};
struct SpecialCoded : Coded {
  SpecialCoded() : Coded(42) {}
};

TEST(ErrorTest, WrapBuildsWhatColonCauseAndKeepsCause) {
  const Error leaf("no such file");
  const Error wrapped = Error::Wrap("load config", Error::Wrap("open", leaf));
  EXPECT_EQ(wrapped.Message(), "load config: open: no such file");
  ASSERT_NE(wrapped.Cause(), nullptr);
  EXPECT_EQ(wrapped.Cause()->Message(), "open: no such file");
  ASSERT_NE(wrapped.Cause()->Cause(), nullptr);
  EXPECT_EQ(wrapped.Cause()->Cause()->Cause(), nullptr);
}

TEST(ErrorTest, WithCauseKeepsOwnTextAndCause) {
  const Error e = Error::WithCause("parsing VRID string: empty string", Error("empty string"));
  EXPECT_EQ(e.Message(), "parsing VRID string: empty string");
  EXPECT_EQ(e.Cause()->Message(), "empty string");
}

TEST(ErrorTest, KindsAreFoundAnywhereInTheChain) {
  const Error deep = Error::Of(Coded(7), "backend said no");
  const Error chain = Error::Wrap("outer", Error::Of(NotFound{}, Error::Wrap("inner", deep)));
  EXPECT_EQ(chain.Message(), "outer: inner: backend said no");
  EXPECT_TRUE(chain.Is<NotFound>());
  ASSERT_NE(chain.As<Coded>(), nullptr);
  EXPECT_EQ(chain.As<Coded>()->code, 7);
  EXPECT_FALSE(chain.Is<SpecialCoded>());
  EXPECT_EQ(chain.OwnKind(), nullptr);
}

TEST(ErrorTest, DerivedKindMatchesItsBase) {
  const Error e = Error::Of(SpecialCoded{}, "special");
  EXPECT_TRUE(e.Is<Coded>());
  EXPECT_EQ(e.As<Coded>()->code, 42);
}

TEST(ErrorTest, NearestKindWins) {
  const Error e = Error::Of(Coded(1), Error::Of(Coded(2), "x"));
  EXPECT_EQ(e.As<Coded>()->code, 1);
}

TEST(ErrorTest, JoinListsEachMessageOnItsOwnLineAndSearchesAll) {
  const Error joined =
      Error::Join({Error("first"), Error::Wrap("second", Error::Of(NotFound{}, "gone"))});
  EXPECT_EQ(joined.Message(), "first\nsecond: gone");
  EXPECT_EQ(joined.Joined().size(), 2u);
  EXPECT_EQ(joined.Cause(), nullptr);
  EXPECT_TRUE(joined.Is<NotFound>());
  EXPECT_TRUE(Error::Wrap("run", joined).Is<NotFound>());
}

TEST(ErrorTest, JoinOfOneIsThatError) {
  const Error one = Error::Join({Error::Of(NotFound{}, "x")});
  EXPECT_EQ(one.Message(), "x");
  EXPECT_TRUE(one.Joined().empty());
  EXPECT_TRUE(one.Is<NotFound>());
}

TEST(ErrorTest, FormatsAsItsMessage) {
  EXPECT_EQ(fmt::format("Error: {}", Error::Wrap("a", Error("b"))), "Error: a: b");
}

TEST(SystemTextTest, LowersTheFirstLetterButNotAnAbbreviation) {
  const struct {
    const char* text;
    const char* want;
  } cases[] = {
      {"No such file or directory", "no such file or directory"},
      {"Killed", "killed"},
      {"CPU time limit exceeded", "CPU time limit exceeded"},
      {"already lower", "already lower"},
      {"X", "x"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(SystemText(c.text), c.want) << c.text;
}

Result<int> Half(int v) {
  if (v % 2 != 0) return Fail(Error::Of(Coded(v), fmt::format("{} is odd", v)));
  return v / 2;
}

TEST(ResultTest, MatchersSeeValuesMessagesAndKinds) {
  EXPECT_THAT(Half(4), IsOk());
  EXPECT_EQ(*Half(4), 2);
  EXPECT_THAT(Half(3), Not(IsOk()));
  EXPECT_THAT(Half(3), IsErrorWithMessage("3 is odd"));
  EXPECT_THAT(Half(3), IsErrorWithMessage(::testing::HasSubstr("odd")));
  EXPECT_THAT(Half(3), IsErrorKind<Coded>());
  EXPECT_THAT(Half(3), Not(IsErrorKind<NotFound>()));
  EXPECT_THAT(Half(4), Not(IsErrorKind<Coded>()));
  Status ok = Ok();
  EXPECT_THAT(ok, IsOk());
  Status bad = Fail("nope");
  EXPECT_THAT(bad, IsErrorWithMessage("nope"));
}

}  // namespace
}  // namespace quorix
