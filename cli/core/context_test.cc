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

// A value replaced leaves the others as they were, above and below it, and the cancellation
// of the contexts it was derived from still reaches the new one.
TEST(ContextTest, AReplacedValueKeepsTheRestOfTheChain) {
  const auto [base, cancel] = Context().WithValue(kCount, 1).WithCancel();
  const Context first = base.WithValue(kName, std::string("first")).WithValue(kCount, 2);
  const Context second = first.WithValueReplaced(kName, std::string("second"));
  EXPECT_EQ(*second.Value(kName), "second");
  EXPECT_EQ(*second.Value(kCount), 2);
  EXPECT_EQ(*first.Value(kName), "first");  // first is unchanged
  const Context fresh = Context().WithValueReplaced(kName, std::string("only"));
  EXPECT_EQ(*fresh.Value(kName), "only");
  EXPECT_FALSE(second.Cancelled());
  cancel.Cancel();
  EXPECT_TRUE(second.Cancelled());
}

}  // namespace
}  // namespace quorix::cli
