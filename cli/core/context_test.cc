#include "cli/core/context.h"

#include <gtest/gtest.h>

#include <string>

namespace quorix::cli {
namespace {

const ContextKey<std::string> kName;
const ContextKey<int> kCount;

TEST(ContextTest, ValuesAreFoundNearestFirst) {
  const Context background;
  EXPECT_EQ(background.Value(kName), nullptr);
  const Context a = background.WithValue(kName, std::string("a"));
  const Context b = a.WithValue(kCount, 2).WithValue(kName, std::string("b"));
  EXPECT_EQ(*a.Value(kName), "a");
  EXPECT_EQ(*b.Value(kName), "b");
  EXPECT_EQ(*b.Value(kCount), 2);
  EXPECT_EQ(a.Value(kCount), nullptr);  // a is unchanged
}

TEST(ContextTest, CancellationReachesDerivedContexts) {
  const auto [ctx, cancel] = Context().WithValue(kCount, 1).WithCancel();
  const Context derived = ctx.WithValue(kName, std::string("x"));
  EXPECT_FALSE(derived.Cancelled());
  cancel.Cancel();
  EXPECT_TRUE(ctx.Cancelled());
  EXPECT_TRUE(derived.Cancelled());
  EXPECT_EQ(*derived.Value(kCount), 1);
  EXPECT_FALSE(Context().Cancelled());
}

}  // namespace
}  // namespace quorix::cli
