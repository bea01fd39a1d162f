#include "base/environment.h"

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

}  // namespace
}  // namespace quorix
