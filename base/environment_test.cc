#include "base/environment.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>

namespace quorix {
namespace {

char* FakeRead(const char* name) noexcept {
  static char value[] = "value";
  static char blank[] = "";
  if (std::strcmp(name, "SET") == 0) return value;
  if (std::strcmp(name, "BLANK") == 0) return blank;
  return nullptr;
}

// A made and a live environment answer alike: set, set empty, unset.
TEST(EnvironmentTest, MadeAndLiveAnswerAlike) {
  const Environment made = Environment::Of({{"SET", "value"}, {"BLANK", ""}});
  const Environment live(&FakeRead);
  for (const Environment* env : {&made, &live}) {
    EXPECT_EQ(env->Get("SET"), "value");
    EXPECT_EQ(env->Value("SET"), "value");
    EXPECT_TRUE(env->Has("SET"));
    EXPECT_TRUE(env->NonEmpty("SET"));

    EXPECT_EQ(env->Get("BLANK"), "");
    EXPECT_TRUE(env->Has("BLANK"));
    EXPECT_FALSE(env->NonEmpty("BLANK"));

    EXPECT_EQ(env->Get("UNSET"), std::nullopt);
    EXPECT_EQ(env->Value("UNSET"), "");
    EXPECT_FALSE(env->Has("UNSET"));
    EXPECT_FALSE(env->NonEmpty("UNSET"));
  }
  EXPECT_FALSE(Environment().Has("SET"));
}

// With sets one variable over a made or a live environment and leaves the others, and the
// environment it was made from, as they were.
TEST(EnvironmentTest, WithSetsOneVariableOverTheRest) {
  const Environment made = Environment::Of({{"SET", "value"}, {"BLANK", ""}});
  const Environment live(&FakeRead);
  for (const Environment* env : {&made, &live}) {
    const Environment over = env->With("SET", "other").With("NEW", "1");
    EXPECT_EQ(over.Value("SET"), "other");
    EXPECT_EQ(over.Value("NEW"), "1");
    EXPECT_TRUE(over.Has("BLANK"));
    EXPECT_FALSE(over.Has("UNSET"));
    EXPECT_EQ(env->Value("SET"), "value");
    EXPECT_FALSE(env->Has("NEW"));
  }
}

char* const* FakeList() noexcept {
  static char set[] = "SET=value", blank[] = "BLANK=", odd[] = "NOEQUALS";
  static char* const entries[] = {set, blank, odd, nullptr};
  return entries;
}

// A child's entries: the live list whole, with what a run set over it in its place and
// nothing twice; a made environment lists what it holds; a live one without a list, only
// what was set over it.
TEST(EnvironmentTest, EntriesAreTheListWithTheSetOnesOverIt) {
  using ::testing::UnorderedElementsAre;
  const Environment live(&FakeRead, &FakeList);
  EXPECT_THAT(live.Entries(), UnorderedElementsAre("SET=value", "BLANK=", "NOEQUALS"));
  EXPECT_THAT(live.With("SET", "other").With("NEW", "").Entries(),
              UnorderedElementsAre("SET=other", "BLANK=", "NOEQUALS", "NEW="));
  EXPECT_THAT(Environment::Of({{"A", "1"}, {"B", "x=y"}}).Entries(),
              UnorderedElementsAre("A=1", "B=x=y"));
  EXPECT_THAT(Environment(&FakeRead).With("A", "1").Entries(), UnorderedElementsAre("A=1"));
  EXPECT_TRUE(Environment().Entries().empty());
}

}  // namespace
}  // namespace quorix
