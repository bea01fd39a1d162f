#include "vosdk/proto/fieldmask/mask/field_path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "vosdk/proto/fieldmask/mask/mask.h"
#include "vosdk/proto/fieldmask/mask/parse.h"
#include "vosdk/proto/fieldmask/testing/mask_testing.h"

namespace vosdk::fieldmask::mask {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::testing::Optional;

TEST(FieldPathTest, MarshalQuotesKeysThatAreNotPlain) {
  EXPECT_THAT(FieldPath().Marshal(), Optional(std::string()));
  EXPECT_THAT((FieldPath{"spec", "size_bytes"}.Marshal()),
              Optional(std::string("spec.size_bytes")));
  EXPECT_THAT((FieldPath{"labels", "app.kubernetes.io/name", ""}.Marshal()),
              Optional(std::string("labels.\"app.kubernetes.io/name\".\"\"")));
  EXPECT_EQ((FieldPath{"a", "*"}.String()), "a.\"*\"");
  const FieldPath deep(std::vector<FieldKey>(1000, "a"));
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "a: ";
  EXPECT_THAT(deep.Marshal(), IsErrorWithMessage(expected + "recursion too deep"));
  EXPECT_EQ(deep.String(), "FieldPath<not-marshalable " + expected + "recursion too deep>");
  EXPECT_THAT(FieldPath(std::vector<FieldKey>(999, "a")).Marshal(), IsOk());
}

TEST(FieldPathTest, UnmarshalTextNeedsExactlyOnePath) {
  FieldPath p{"old"};
  ASSERT_THAT(p.UnmarshalText("a.\"b-c\".d"), IsOk());
  EXPECT_EQ(p, (FieldPath{"a", "b-c", "d"}));

  // A parse error leaves the path as it was.
  EXPECT_THAT(p.UnmarshalText("a-"), IsErrorWithMessage(::testing::HasSubstr("unexpected symbol")));
  EXPECT_EQ(p, (FieldPath{"a", "b-c", "d"}));

  // A conversion error leaves it empty.
  EXPECT_THAT(p.UnmarshalText("a,b"), IsErrorWithMessage("multiple paths in the mask"));
  EXPECT_TRUE(p.empty());
  FieldPath q{"x"};
  EXPECT_THAT(q.UnmarshalText("x.*"), IsErrorWithMessage("x: wildcard in the mask"));
  EXPECT_TRUE(q.empty());
}

TEST(FieldPathTest, JoinParentCopyAndPrefixes) {
  const FieldPath base{"a", "b"};
  FieldPath joined = base.Join({"c", "d"});
  EXPECT_EQ(joined, (FieldPath{"a", "b", "c", "d"}));
  EXPECT_EQ(base, (FieldPath{"a", "b"})) << "Join leaves its receiver alone";
  // Two joins from one base never share their keys.
  FieldPath j1 = base.Join({"x"});
  FieldPath j2 = base.Join({"y"});
  EXPECT_EQ(j1, (FieldPath{"a", "b", "x"}));
  EXPECT_EQ(j2, (FieldPath{"a", "b", "y"}));

  EXPECT_EQ(base.Parent(), FieldPath{"a"});
  EXPECT_EQ(FieldPath().Parent(), FieldPath());

  EXPECT_TRUE(FieldPath{"a"}.IsPrefixOf(base));
  EXPECT_FALSE(base.IsPrefixOf(base));
  EXPECT_TRUE(FieldPath().IsPrefixOf(base));
  EXPECT_FALSE(FieldPath().IsPrefixOf(FieldPath()));
  EXPECT_FALSE((FieldPath{"a", "c"}.IsPrefixOf(FieldPath{"a", "b", "c"})));
  EXPECT_TRUE(base.Equal(FieldPath{"a", "b"}));
  EXPECT_FALSE(base.Equal(FieldPath{"a"}));
}

TEST(FieldPathTest, ToMaskBuildsOneChain) {
  EXPECT_EQ((FieldPath{"a", "b", "c"}.ToMask().Marshal()), "a.b.c");
  EXPECT_TRUE(FieldPath().ToMask().IsEmpty());
  EXPECT_THAT((FieldPath{"a", "b"}.ToMask().ToFieldPath()), Optional(FieldPath{"a", "b"}));
}

struct MatchCase {
  std::string mask;
  FieldPath path;
  bool reset_matches;
  bool reset_final;
  bool select_matches;
  bool select_inner;
};

class FieldPathMatchTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(FieldPathMatchTest, MatchesResetAndSelectMasks) {
  const MatchCase& c = GetParam();
  Mask m = M(c.mask);
  EXPECT_EQ(c.path.MatchesResetMaskFinal(&m), std::make_pair(c.reset_matches, c.reset_final))
      << c.path.String() << " in reset mask " << c.mask;
  EXPECT_EQ(c.path.MatchesResetMask(&m), c.reset_matches);
  EXPECT_EQ(c.path.MatchesSelectMaskInner(&m), std::make_pair(c.select_matches, c.select_inner))
      << c.path.String() << " in select mask " << c.mask;
  EXPECT_EQ(c.path.MatchesSelectMask(&m), c.select_matches);
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldPathMatchTest,
                         ::testing::Values(
                             // mask, path, reset (matches, final), select (matches, inner)
                             MatchCase{"a.b", FieldPath{"a", "b"}, true, true, true, false},
                             MatchCase{"a", FieldPath{"a", "b"}, false, false, true, true},
                             MatchCase{"a.b", FieldPath{"a"}, true, false, true, false},
                             MatchCase{"a.b", FieldPath{"c"}, false, false, false, false},
                             MatchCase{"*.x", FieldPath{"k", "x"}, true, true, true, false},
                             MatchCase{"*.x,k.y", FieldPath{"k", "y"}, true, true, true, false},
                             MatchCase{"*.x,k.y", FieldPath{"k", "z"}, false, false, false, false},
                             MatchCase{"*,k.y", FieldPath{"k"}, true, true, true, false},
                             MatchCase{"", FieldPath{"a"}, false, false, true, true},
                             MatchCase{"", FieldPath(), true, true, true, false},
                             MatchCase{"a", FieldPath(), true, false, true, false}));

TEST(FieldPathTest, AbsentMasksAndLongPaths) {
  const FieldPath p{"a"};
  EXPECT_EQ(p.MatchesResetMaskFinal(nullptr), std::make_pair(false, false));
  EXPECT_EQ(p.MatchesSelectMaskInner(nullptr), std::make_pair(true, true));
  const FieldPath long_path(std::vector<FieldKey>(1000, "a"));
  Mask all;  // selects everything
  EXPECT_FALSE(long_path.MatchesSelectMask(&all));
  EXPECT_FALSE(long_path.MatchesResetMask(&all));
  Mask wild = M("*");
  EXPECT_TRUE(FieldPath(std::vector<FieldKey>(999, "a")).MatchesSelectMask(&wild));
}

}  // namespace
}  // namespace vosdk::fieldmask::mask
