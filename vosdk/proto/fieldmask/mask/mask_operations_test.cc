#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "base/testing/error_matchers.h"
#include "vosdk/proto/fieldmask/mask/field_path.h"
#include "vosdk/proto/fieldmask/mask/mask.h"
#include "vosdk/proto/fieldmask/mask/parse.h"
#include "vosdk/proto/fieldmask/testing/mask_testing.h"

namespace vosdk::fieldmask::mask {
namespace {

using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using quorix::IsOk;

enum class Op { kIntersectReset, kIntersectDumb, kSubtractDumb, kSubtractReset, kSubtractKeep };

struct OpCase {
  Op op;
  std::string p;
  std::string q;
  std::string result;
};

std::string Apply(Op op, Mask& p, const Mask& q) {
  switch (op) {
    case Op::kIntersectReset: {
      auto r = p.IntersectResetMask(q);
      return r ? Text(*r) : "error: " + r.error().Message();
    }
    case Op::kIntersectDumb: {
      auto r = p.IntersectDumb(q);
      return r ? Text(*r) : "error: " + r.error().Message();
    }
    case Op::kSubtractDumb: {
      auto r = p.SubtractDumb(q);
      return r ? Text(p) : "error: " + r.error().Message();
    }
    case Op::kSubtractReset: {
      auto r = p.SubtractResetMask(q);
      return r ? Text(p) : "error: " + r.error().Message();
    }
    case Op::kSubtractKeep: {
      auto r = p.SubtractResetMaskPreservingAncestors(q);
      return r ? Text(p) : "error: " + r.error().Message();
    }
  }
  return "";
}

class MaskOperationTest : public ::testing::TestWithParam<OpCase> {};

TEST_P(MaskOperationTest, GivesExpectedMask) {
  const OpCase& c = GetParam();
  Mask p = M(c.p);
  Mask q = M(c.q);
  const std::string q_before = Text(q);
  EXPECT_EQ(Apply(c.op, p, q), c.result) << c.p << " op " << c.q;
  EXPECT_EQ(Text(q), q_before) << "the argument is only read";
}

INSTANTIATE_TEST_SUITE_P(IntersectReset, MaskOperationTest,
                         ::testing::Values(OpCase{Op::kIntersectReset, "a", "a.b", "a"},
                                           OpCase{Op::kIntersectReset, "a.b", "a", "a"},
                                           OpCase{Op::kIntersectReset, "a.(b,c)", "a.b", "a.b"},
                                           OpCase{Op::kIntersectReset, "*.x", "a.y", "a"},
                                           OpCase{Op::kIntersectReset, "a.y", "*.x", "a"},
                                           OpCase{Op::kIntersectReset, "a.*.x", "a.b.y", "a.b"},
                                           OpCase{Op::kIntersectReset, "*.x", "*.x", "*.x"},
                                           OpCase{Op::kIntersectReset, "*.(x,y),a.z", "*.x,a.(y,z)",
                                                  "*.x,a.(y,z)"},
                                           OpCase{Op::kIntersectReset, "a,b", "c", ""},
                                           OpCase{Op::kIntersectReset, "", "a", ""}));

INSTANTIATE_TEST_SUITE_P(IntersectDumb, MaskOperationTest,
                         ::testing::Values(OpCase{Op::kIntersectDumb, "*.x", "a.y", ""},
                                           OpCase{Op::kIntersectDumb, "a.(b,c),d", "a.c,e", "a.c"},
                                           OpCase{Op::kIntersectDumb, "a.*.x", "a.b.y", "a"},
                                           OpCase{Op::kIntersectDumb, "*.x,a", "*.(x,y),a.b",
                                                  "*.x,a"}));

INSTANTIATE_TEST_SUITE_P(SubtractDumb, MaskOperationTest,
                         ::testing::Values(OpCase{Op::kSubtractDumb, "a", "a.b", ""},
                                           OpCase{Op::kSubtractDumb, "a.b", "a", "a.b"},
                                           OpCase{Op::kSubtractDumb, "a", "*", "a"},
                                           OpCase{Op::kSubtractDumb, "*.x", "*.x", ""},
                                           OpCase{Op::kSubtractDumb, "*.(x,y)", "*.x", "*.y"},
                                           OpCase{Op::kSubtractDumb, "a.(b,c),d", "a.c,e", "a.b,d"},
                                           OpCase{Op::kSubtractDumb, "a.b", "", "a.b"}));

INSTANTIATE_TEST_SUITE_P(SubtractReset, MaskOperationTest,
                         ::testing::Values(OpCase{Op::kSubtractReset, "a", "*", ""},
                                           OpCase{Op::kSubtractReset, "a.(b,c),d", "a.c,e",
                                                  "a.b,d"},
                                           OpCase{Op::kSubtractReset, "a.(b,c),d.b", "*.b", "a.c"},
                                           OpCase{Op::kSubtractReset, "*.(x,y),a", "*.x", "*.y"},
                                           OpCase{Op::kSubtractReset, "a.b", "a", "a.b"}));

INSTANTIATE_TEST_SUITE_P(SubtractPreservingAncestors, MaskOperationTest,
                         ::testing::Values(OpCase{Op::kSubtractKeep, "a", "a.b", "a"},
                                           OpCase{Op::kSubtractKeep, "a.b", "a", ""},
                                           OpCase{Op::kSubtractKeep, "a.b.c", "a.b", ""},
                                           OpCase{Op::kSubtractKeep, "a.(b,c),d", "a.b", "a.c,d"},
                                           OpCase{Op::kSubtractKeep, "a.b,c", "*", ""},
                                           OpCase{Op::kSubtractKeep, "*.x,a", "*.x", "a"},
                                           OpCase{Op::kSubtractKeep, "a.b", "", ""}));

TEST(MaskOperationTest, SubtractionsDropAbsentEntries) {
  for (Op op : {Op::kSubtractDumb, Op::kSubtractReset, Op::kSubtractKeep}) {
    Mask p = M("a");
    p.mutable_field_parts().emplace("gone", nullptr);
    Mask q = M("z.z");
    Apply(op, p, q);
    EXPECT_FALSE(p.field_parts().contains("gone"));
    EXPECT_EQ(Text(p), "a");
  }
}

TEST(MaskOperationTest, OperationsStopAtDepthLimit) {
  Mask deep = Chain(1000);
  Mask deep_too = Chain(1001);
  auto prefix = [](std::string_view step, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += step;
    return s;
  };
  EXPECT_THAT(deep.IntersectResetMask(deep_too),
              IsErrorWithMessage(prefix("a\u00d7a: ", 1000) + "recursion too deep"));
  EXPECT_THAT(deep.IntersectDumb(deep_too),
              IsErrorWithMessage(prefix("a: ", 1000) + "recursion too deep"));
  {
    Mask p = Chain(1000);
    EXPECT_THAT(p.SubtractDumb(deep_too),
                IsErrorWithMessage(prefix("a: ", 1000) + "recursion too deep"));
  }
  {
    Mask p = Chain(1000);
    EXPECT_THAT(p.SubtractResetMask(deep_too),
                IsErrorWithMessage(prefix("a\\a: ", 1000) + "recursion too deep"));
  }
  {
    Mask p = Chain(1001);
    Mask q = Chain(1001);
    q.MutablePart("a");
    EXPECT_THAT(p.SubtractResetMaskPreservingAncestors(q), IsErrorKind<RecursionTooDeepError>());
  }
  Mask shallow = Chain(999);
  EXPECT_THAT(shallow.IntersectResetMask(Chain(999)), IsOk());
}

TEST(MaskOperationTest, IntersectionWildcardErrorsUseTheMultiplicationSign) {
  Mask p;
  Mask* node = &p.MutableAny();
  for (int i = 0; i < 999; ++i) node = &node->MutablePart("a");
  Mask q;
  Mask* qn = &q.MutablePart("k");
  for (int i = 0; i < 999; ++i) qn = &qn->MutablePart("a");
  auto r = p.IntersectResetMask(q);
  EXPECT_THAT(r, IsErrorWithMessage(::testing::StartsWith("*\u00d7k: a\u00d7a: ")));
}

TEST(MaskOperationTest, PathUnknownStatus) {
  struct Case {
    std::string mask;
    FieldPath path;
    std::pair<bool, bool> status;
  };
  const std::vector<Case> cases = {
      {"a.b", FieldPath{"a", "b"}, {true, false}},  // at a reset leaf
      {"a", FieldPath{"a", "b"}, {true, false}},    // inside a reset leaf
      {"a.b", FieldPath{"a"}, {false, true}},       // above reset fields
      {"a.b", FieldPath{"c"}, {false, false}},      // elsewhere
      {"*.x", FieldPath{"k", "x"}, {true, false}},  // through the wildcard
      {"", FieldPath{"a"}, {true, false}},          // an empty select mask selects all
  };
  for (const Case& c : cases) {
    Mask m = M(c.mask);
    EXPECT_EQ(m.PathUnknownStatus(c.path), c.status) << c.mask << " / " << c.path.String();
    EXPECT_EQ(m.IsPathUnknown(c.path), c.status.first);
  }
  EXPECT_EQ(M("a").PathUnknownStatus(FieldPath(std::vector<FieldKey>(1000, "a"))),
            std::make_pair(false, false));
}

}  // namespace
}  // namespace vosdk::fieldmask::mask
