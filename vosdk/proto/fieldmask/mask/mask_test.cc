#include "vosdk/proto/fieldmask/mask/mask.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "vosdk/proto/fieldmask/mask/field_path.h"
#include "vosdk/proto/fieldmask/mask/parse.h"
#include "vosdk/proto/fieldmask/testing/mask_testing.h"

namespace vosdk::fieldmask::mask {
namespace {

using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::testing::Optional;

std::string DeepError(int keys, std::string_view step = "a: ") {
  std::string s;
  for (int i = 0; i < keys; ++i) s += step;
  return s + "recursion too deep";
}

TEST(MaskTest, NewMaskIsEmptyAndPrintsNothing) {
  Mask m;
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_THAT(m.Marshal(), Optional(std::string()));
  EXPECT_EQ(m.String(), "Mask<>");
  EXPECT_EQ(M("a.b").String(), "Mask<a.b>");
}

TEST(MaskTest, AbsentEntriesCountAsAbsent) {
  Mask m;
  m.mutable_field_parts().emplace("x", nullptr);
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_EQ(Text(m), "");
  EXPECT_TRUE(m.Equal(Mask()));
  EXPECT_TRUE(Mask().Equal(m));
  EXPECT_THAT(m.ToFieldPath(), Optional(FieldPath()));
  auto copy = m.Copy();
  ASSERT_THAT(copy, IsOk());
  EXPECT_TRUE(copy->field_parts().empty());
  EXPECT_EQ(m.Find("x"), nullptr);

  // A leaf with an absent entry below it is still a leaf.
  Mask n = M("a,b");
  n.MutablePart("a").mutable_field_parts().emplace("y", nullptr);
  EXPECT_EQ(Text(n), "a,b");
  EXPECT_TRUE(n.Equal(M("a,b")));
}

TEST(MaskTest, CopyIsDeepAndIndependent) {
  Mask m = M("a.(b,c),*.x");
  auto copy = m.Copy();
  ASSERT_THAT(copy, IsOk());
  EXPECT_TRUE(copy->Equal(m));
  copy->MutablePart("a").MutablePart("d");
  copy->MutableAny().MutablePart("y");
  EXPECT_EQ(Text(m), "*.x,a.(b,c)");
  EXPECT_EQ(Text(*copy), "*.(x,y),a.(b,c,d)");
}

TEST(MaskTest, CopyStopsAtDepthLimit) {
  EXPECT_THAT(Chain(999).Copy(), IsOk());
  EXPECT_THAT(Chain(1000).Copy(), IsErrorWithMessage(DeepError(1000)));
  Mask wild;
  Mask* node = &wild;
  for (int i = 0; i < 1000; ++i) node = &node->MutableAny();
  EXPECT_THAT(wild.Copy(), IsErrorWithMessage(DeepError(1000, "*: ")));
}

struct MergeCase {
  std::string into;
  std::string other;
  std::string result;
};

class MergeTest : public ::testing::TestWithParam<MergeCase> {};

TEST_P(MergeTest, MergesIntoReceiver) {
  Mask p = M(GetParam().into);
  Mask q = M(GetParam().other);
  const std::string other_before = Text(q);
  ASSERT_THAT(p.Merge(q), IsOk());
  EXPECT_EQ(Text(p), GetParam().result);
  EXPECT_EQ(Text(q), other_before) << "the argument must stay as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MergeTest,
    ::testing::Values(MergeCase{"a", "a.b", "a.b"}, MergeCase{"a.b", "a", "a.b"},
                      MergeCase{"*.x", "a.y", "*.x,a.y"}, MergeCase{"a.y", "*.x", "*.x,a.y"},
                      MergeCase{"*.x", "*.y", "*.(x,y)"},
                      MergeCase{"a.(b,c),d", "a.c,e", "a.(b,c),d,e"},
                      MergeCase{"a.(b,c),d", "", "a.(b,c),d"}, MergeCase{"", "a.b", "a.b"},
                      MergeCase{"", "", ""}, MergeCase{"a.b.c", "a.b.d,a.e", "a.(b.(c,d),e)"}));

TEST(MaskTest, MergeWithAbsentOrEmptyChangesNothing) {
  Mask p = M("a.b");
  ASSERT_THAT(p.Merge(nullptr), IsOk());
  ASSERT_THAT(p.Merge(Mask()), IsOk());
  EXPECT_EQ(Text(p), "a.b");
}

TEST(MaskTest, MergeSharesNoNodeWithItsArgument) {
  Mask p = M("x");
  Mask q = M("a.b,*.c");
  ASSERT_THAT(p.Merge(q), IsOk());
  EXPECT_NE(p.Find("a"), q.Find("a"));
  EXPECT_NE(p.any(), q.any());
  p.MutablePart("a").MutablePart("z");
  EXPECT_EQ(Text(q), "*.c,a.b");
}

TEST(MaskTest, MergeRemovesAbsentEntryThatOtherHasAbsentToo) {
  Mask p = M("a");
  p.mutable_field_parts().emplace("gone", nullptr);
  Mask q = M("b");
  q.mutable_field_parts().emplace("gone", nullptr);
  ASSERT_THAT(p.Merge(q), IsOk());
  EXPECT_FALSE(p.field_parts().contains("gone"));
  EXPECT_EQ(Text(p), "a,b");
}

TEST(MaskTest, MergeStopsAtDepthLimit) {
  // Copying the other side's deeper nodes continues at the depth where they land.
  Mask p = Chain(500);
  Mask q = Chain(1000);
  auto r = p.Merge(q);
  EXPECT_THAT(r, IsErrorKind<RecursionTooDeepError>());
  EXPECT_THAT(r, IsErrorWithMessage(::testing::StartsWith("a:M a:M ")));
  EXPECT_THAT(r, IsErrorWithMessage(::testing::HasSubstr("a:C a: ")));
  Mask small = Chain(3);
  EXPECT_THAT(small.Merge(Chain(999)), IsOk());
}

TEST(MaskTest, ToFieldPath) {
  EXPECT_THAT(M("a.b.c").ToFieldPath(), Optional(FieldPath{"a", "b", "c"}));
  EXPECT_THAT(M("").ToFieldPath(), Optional(FieldPath()));
  EXPECT_THAT(M("\"a-b\".c").ToFieldPath(), Optional(FieldPath{"a-b", "c"}));
  EXPECT_THAT(M("a,b").ToFieldPath(), IsErrorWithMessage("multiple paths in the mask"));
  EXPECT_THAT(M("a.*").ToFieldPath(), IsErrorWithMessage("a: wildcard in the mask"));
  EXPECT_THAT(M("*").ToFieldPath(), IsErrorWithMessage("wildcard in the mask"));
  EXPECT_THAT(M("x.(a,b)").ToFieldPath(), IsErrorWithMessage("x: multiple paths in the mask"));
  EXPECT_TRUE(M("a.b").IsFieldPath());
  EXPECT_FALSE(M("a,b").IsFieldPath());
  EXPECT_THAT(Chain(999).ToFieldPath(), IsOk());
  EXPECT_THAT(Chain(1000).ToFieldPath(), IsErrorWithMessage(DeepError(1000)));
}

TEST(MaskTest, MarshalStopsAtDepthLimit) {
  EXPECT_THAT(Chain(999).Marshal(), IsOk());
  auto r = Chain(1000).Marshal();
  EXPECT_THAT(r, IsErrorWithMessage(DeepError(1000)));
  EXPECT_THAT(r, IsErrorKind<RecursionTooDeepError>());
  EXPECT_EQ(Chain(1000).String(), "Mask<not-marshalable " + DeepError(1000) + ">");
}

TEST(MaskTest, HugeHandBuiltChainIsDestroyedWithoutOverflow) {
  // Far deeper than the call stack could follow recursively.
  Mask m = FieldPath(std::vector<FieldKey>(300'000, "a")).ToMask();
  EXPECT_FALSE(m.IsEmpty());
  Mask other = Chain(10);
  other = std::move(m);
  EXPECT_FALSE(other.IsEmpty());
}

TEST(MaskTest, UnmarshalTextReplacesOrKeeps) {
  Mask m = M("old");
  ASSERT_THAT(m.UnmarshalText("a.(b,c)"), IsOk());
  EXPECT_EQ(Text(m), "a.(b,c)");
  auto bad = m.UnmarshalText("a)");
  EXPECT_THAT(bad, IsErrorWithMessage("unmatched right brace at position 1 near \"a\u20de)\""));
  EXPECT_EQ(Text(m), "a.(b,c)");
}

TEST(MaskTest, EqualComparesWholeTrees) {
  EXPECT_FALSE(M("a").Equal(M("a.b")));
  EXPECT_FALSE(M("a.b").Equal(M("a")));
  EXPECT_TRUE(M("").Equal(M("")));
  EXPECT_TRUE(M("a.(b,c),*.d").Equal(M("*.d,a.c,a.b")));
  EXPECT_FALSE(M("*.d").Equal(M("d")));
  EXPECT_FALSE(M("*").Equal(M("")));
  Mask empty;
  EXPECT_FALSE(Equal(&empty, nullptr));
  EXPECT_TRUE(Equal(nullptr, nullptr));
  EXPECT_FALSE(Chain(1000).Equal(Chain(1000)));
  EXPECT_TRUE(Chain(999).Equal(Chain(999)));
}

TEST(MaskTest, GetSubMask) {
  Mask m = M("*.x,b.y");
  auto b = m.GetSubMask("b");
  ASSERT_THAT(b, IsOk());
  ASSERT_TRUE(*b);
  EXPECT_EQ(Text(**b), "x,y");
  EXPECT_NE(b->get(), m.Find("b")) << "a merge gives a mask of its own";
  EXPECT_EQ(Text(m), "*.x,b.y");

  auto c = m.GetSubMask("c");
  ASSERT_THAT(c, IsOk());
  EXPECT_EQ(c->get(), m.any()) << "the wildcard part itself";

  Mask plain = M("a.b");
  auto a = plain.GetSubMask("a");
  ASSERT_THAT(a, IsOk());
  EXPECT_EQ(a->get(), plain.Find("a")) << "the key's own sub-mask itself";
  auto none = plain.GetSubMask("z");
  ASSERT_THAT(none, IsOk());
  EXPECT_FALSE(*none);
}

TEST(MaskTest, GetSubMaskByPath) {
  Mask m = M("*.(x.p,y),a.x.q");
  auto sub = m.GetSubMaskByPath(FieldPath{"a", "x"});
  ASSERT_THAT(sub, IsOk());
  ASSERT_TRUE(*sub);
  EXPECT_EQ(Text(**sub), "p,q");
  auto self = m.GetSubMaskByPath(FieldPath());
  ASSERT_THAT(self, IsOk());
  EXPECT_EQ(self->get(), &m);
  auto none = m.GetSubMaskByPath(FieldPath{"a", "z", "w"});
  ASSERT_THAT(none, IsOk());
  EXPECT_FALSE(*none);
}

TEST(MaskTest, GetSubMaskByPathKeepsOwnedIntermediatesAlive) {
  // The sub-mask of "a" is a merge of its own; what is taken from it must outlive it.
  Mask m = M("*.b.c,a.b.d");
  auto sub = m.GetSubMaskByPath(FieldPath{"a", "b"});
  ASSERT_THAT(sub, IsOk());
  ASSERT_TRUE(*sub);
  EXPECT_EQ(Text(**sub), "c,d");
}

TEST(MaskTest, GetSubMaskErrorsNameTheFailingStep) {
  Mask m;
  m.MutableAny();
  Mask& deep = m.MutablePart("k");
  Mask* node = &deep;
  for (int i = 0; i < 1000; ++i) node = &node->MutablePart("a");
  EXPECT_THAT(m.GetSubMask("k"), IsErrorWithMessage("failed to copy key mask: " + DeepError(1000)));
  Mask outer;
  outer.MutablePart("top").MutableAny();
  outer.MutablePart("top").SetAny(std::make_unique<Mask>());
  Mask& k = outer.MutablePart("top").MutablePart("k");
  node = &k;
  for (int i = 0; i < 1000; ++i) node = &node->MutablePart("a");
  EXPECT_THAT(outer.GetSubMaskByPath(FieldPath{"top", "k"}),
              IsErrorWithMessage("failed to get field mask at path top: failed to copy key mask: " +
                                 DeepError(1000)));
}

}  // namespace
}  // namespace vosdk::fieldmask::mask
