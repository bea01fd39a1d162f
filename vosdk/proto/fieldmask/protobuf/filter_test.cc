#include "vosdk/proto/fieldmask/protobuf/filter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "vosdk/proto/fieldmask/testdata/fieldmask_fixture.pb.h"
#include "vosdk/proto/fieldmask/testing/message_testing.h"

namespace vosdk::fieldmask::protobuf {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::quorix::fieldmask::testdata::Node;
using ::quorix::fieldmask::testdata::Resource;
using testing::EqualsProto;
using testing::MaskOf;
using testing::Msg;

constexpr std::string_view kFull = R"(
    name: "n" size: 5 count: 0 spec { a: "a" b: 2 child { a: "c" } }
    items { a: "i0" b: 0 } items { a: "i1" b: 1 } items { a: "i2" b: 2 }
    tags: "t0" tags: "t1" tags: "t2" numbers: 7 numbers: 8
    children { key: "k1" value { a: "x" b: 1 } } children { key: "k2" value { a: "y" } }
    labels { key: "env" value: "prod" } labels { key: "team" value: "a" }
    url: "u")";

struct FilterCase {
  std::string name;
  std::string mask;
  bool reduce;
  std::string want;  // Resource text
};

class FilterTest : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterTest, KeepsWhatTheSelectMaskNames) {
  Resource m = Msg<Resource>(kFull);
  const mask::Mask select = MaskOf(GetParam().mask);
  ASSERT_THAT(FilterWithSelectMaskAndReduceLists(&m, &select, GetParam().reduce), IsOk());
  EXPECT_THAT(m, EqualsProto(Msg<Resource>(GetParam().want)));
}

INSTANTIATE_TEST_SUITE_P(
    Masks, FilterTest,
    ::testing::Values(
        FilterCase{"EmptyMaskKeepsAll", "", true, std::string(kFull)},
        FilterCase{"TopLevelFields", "name,count", true, R"(name: "n" count: 0)"},
        FilterCase{"NestedField", "spec.child.a", true, R"(spec { child { a: "c" } })"},
        FilterCase{"LeafKeepsWholeMessage", "spec", true,
                   R"(spec { a: "a" b: 2 child { a: "c" } })"},
        FilterCase{"ListReduced", "items.1", true, R"(items { a: "i1" b: 1 })"},
        FilterCase{"ListBlanked", "items.1", false,
                   R"(items { } items { a: "i1" b: 1 } items { })"},
        FilterCase{"ListElementsFieldByWildcard", "items.*.a", true,
                   R"(items { a: "i0" } items { a: "i1" } items { a: "i2" })"},
        FilterCase{"ListIndexAndWildcard", "items.(*.a,2.b)", true,
                   R"(items { a: "i0" } items { a: "i1" } items { a: "i2" b: 2 })"},
        FilterCase{"ScalarListReduced", "tags.(0,2),numbers.1", true,
                   R"(tags: "t0" tags: "t2" numbers: 8)"},
        FilterCase{"ScalarListBlanked", "tags.(0,2),numbers.1", false,
                   R"(tags: "t0" tags: "" tags: "t2" numbers: 0 numbers: 8)"},
        FilterCase{"WholeListByLeaf", "tags", true, R"(tags: "t0" tags: "t1" tags: "t2")"},
        FilterCase{"MapOfMessagesByKey", "children.k1.b", true,
                   R"(children { key: "k1" value { b: 1 } })"},
        FilterCase{"MapOfScalarsByKey", "labels.team", true,
                   R"(labels { key: "team" value: "a" })"},
        FilterCase{
            "MapByWildcard", "children.*.a", true,
            R"(children { key: "k1" value { a: "x" } } children { key: "k2" value { a: "y" } })"},
        FilterCase{"OneofName", "source", true, R"(url: "u")"},
        FilterCase{"Wildcard", "*", true, std::string(kFull)},
        FilterCase{"UnknownNamesKeepNothing", "nothing", true, ""}),
    [](const auto& info) { return info.param.name; });

TEST(FilterTest, NullMaskKeepsAll) {
  Resource m = Msg<Resource>(kFull);
  ASSERT_THAT(FilterWithSelectMaskAndReduceLists(&m, nullptr, true), IsOk());
  EXPECT_THAT(m, EqualsProto(Msg<Resource>(kFull)));
}

TEST(FilterTest, StopsAtDepthLimit) {
  Node chain;
  Node* n = &chain;
  mask::Mask select;
  mask::Mask* node = &select;
  for (int i = 0; i < 1000; ++i) {
    n = n->mutable_next();
    node = &node->MutablePart("next");
  }
  n->set_leaf("x");
  node->MutablePart("leaf");
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "next: ";
  EXPECT_THAT(FilterWithSelectMaskAndReduceLists(&chain, &select, true),
              IsErrorWithMessage(expected + "recursion too deep"));
}

}  // namespace
}  // namespace vosdk::fieldmask::protobuf
