#include "vosdk/proto/fieldmask/protobuf/patch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "quorix/iam/v1/service_account.pb.h"
#include "vosdk/proto/fieldmask/testdata/fieldmask_fixture.pb.h"
#include "vosdk/proto/fieldmask/testing/message_testing.h"

namespace vosdk::fieldmask::protobuf {
namespace {

using quorix::IsErrorWithMessage;
using quorix::IsOk;
using ::quorix::fieldmask::testdata::Inner;
using ::quorix::fieldmask::testdata::KindMismatch;
using ::quorix::fieldmask::testdata::MismatchValues;
using ::quorix::fieldmask::testdata::Node;
using ::quorix::fieldmask::testdata::OtherInner;
using ::quorix::fieldmask::testdata::Resource;
using ::quorix::fieldmask::testdata::ShapeMismatch;
using testing::EqualsProto;
using testing::MaskOf;
using testing::Msg;

struct PatchCase {
  std::string name;
  std::string data;   // Resource text
  std::string patch;  // Resource text
  const char* mask;   // null: no reset mask
  std::string want;   // Resource text
};

class PatchTest : public ::testing::TestWithParam<PatchCase> {};

TEST_P(PatchTest, LaysPatchOverData) {
  const PatchCase& c = GetParam();
  Resource data = Msg<Resource>(c.data);
  const Resource patch = Msg<Resource>(c.patch);
  const Resource patch_before = patch;
  std::optional<mask::Mask> m;
  if (c.mask) m = MaskOf(c.mask);
  ASSERT_THAT(PatchWithResetMask(&data, patch, m ? &*m : nullptr), IsOk());
  EXPECT_THAT(data, EqualsProto(Msg<Resource>(c.want)));
  EXPECT_THAT(patch, EqualsProto(patch_before)) << "the patch is only read";
}

INSTANTIATE_TEST_SUITE_P(
    Resources, PatchTest,
    ::testing::Values(
        // Without a mask, only what the patch sets changes.
        PatchCase{"NoMaskCopiesWhatPatchSets", R"(name: "d" size: 5 tags: "x")", R"(name: "p")",
                  nullptr, R"(name: "p" size: 5 tags: "x")"},
        PatchCase{"EmptyMaskClearsNothing", R"(name: "d" size: 5)", "", "", R"(name: "d" size: 5)"},
        // A mask naming a field the patch leaves unset clears it.
        PatchCase{"MaskClearsUnsetPatchField", R"(name: "d" size: 5 spec { a: "x" })",
                  R"(name: "p")", "size,spec", R"(name: "p")"},
        PatchCase{"MaskOnSetFieldStillCopies", R"(name: "d")", R"(name: "p")", "name",
                  R"(name: "p")"},
        PatchCase{"WildcardClearsEverythingButOutputOnly",
                  R"(name: "d" id: "i" created: "c" spec { a: "x" out: "o" } tags: "t")",
                  R"(size: 2)", "*", R"(size: 2 created: "c")"},
        // Naming a oneof clears every member the patch does not set.
        PatchCase{"OneofNameClearsMembers", R"(url: "u")", "", "source", ""},
        PatchCase{"OneofNameKeepsPatchedMember", R"(inline_source { a: "x" })", R"(url: "p")",
                  "source", R"(url: "p")"},
        PatchCase{"OneofMemberReplacesOther", R"(inline_source { a: "x" })", R"(url: "p")", nullptr,
                  R"(url: "p")"},
        // Output-only fields keep the data's value in every case.
        PatchCase{
            "OutputOnlySurvivesPatchAndMask",
            R"(created: "c" out_spec { a: "o" } out_items { a: "o" } out_children { key: "k" value { a: "o" } })",
            R"(created: "x" out_spec { a: "x" } out_items { a: "x" } out_items { a: "y" } out_children { key: "z" value {} })",
            "created,out_spec,out_items,out_children",
            R"(created: "c" out_spec { a: "o" } out_items { a: "o" } out_children { key: "k" value { a: "o" } })"},
        PatchCase{"NestedOutputOnlySurvives", R"(spec { out: "o" a: "d" })", R"(spec { out: "x" })",
                  "spec.(a,out)", R"(spec { out: "o" })"},
        // Messages are patched field by field.
        PatchCase{"MessageFieldByField", R"(spec { a: "x" b: 1 })", R"(spec { a: "y" })", nullptr,
                  R"(spec { a: "y" b: 1 })"},
        PatchCase{"MessageWithSubMask", R"(spec { a: "x" b: 1 child { a: "c" } })",
                  R"(spec { a: "y" })", "spec.(b,child)", R"(spec { a: "y" })"},
        PatchCase{"MessageLeafClearsWholeWhenUnset", R"(spec { a: "x" })", "", "spec", ""},
        PatchCase{"EmptyPatchMessageKeepsData", R"(spec { a: "x" })", R"(spec { })", nullptr,
                  R"(spec { a: "x" })"},
        // Lists of messages element by element; the list ends with the patch's length.
        PatchCase{"ShorterListCutsData", R"(items { a: "1" } items { a: "2" } items { a: "3" })",
                  R"(items { b: 7 })", nullptr, R"(items { a: "1" b: 7 })"},
        PatchCase{"LongerListAppendsPatchedCopies", R"(items { a: "x" })",
                  R"(items { b: 1 } items { b: 2 out: "o" })", nullptr,
                  R"(items { a: "x" b: 1 } items { b: 2 })"},
        PatchCase{"ListElementsUnderWildcardMask", R"(items { a: "x" b: 1 } items { a: "y" })",
                  R"(items { b: 2 } items { b: 3 })", "items.*.a",
                  R"(items { b: 2 } items { b: 3 })"},
        PatchCase{"ListElementByIndexMask", R"(items { a: "x" b: 1 } items { a: "y" })",
                  R"(items { b: 2 } items { b: 3 })", "items.1.a",
                  R"(items { a: "x" b: 2 } items { b: 3 })"},
        PatchCase{"ScalarListReplacedWhole", R"(tags: "a" tags: "b" numbers: 1)", R"(tags: "c")",
                  nullptr, R"(tags: "c" numbers: 1)"},
        // Maps of messages key by key; the map ends with the patch's keys.
        PatchCase{
            "MapOfMessagesByKey",
            R"(children { key: "k1" value { a: "x" } } children { key: "k2" value { a: "y" } })",
            R"(children { key: "k1" value { b: 1 } } children { key: "k3" value { b: 3 out: "o" } })",
            nullptr,
            R"(children { key: "k1" value { a: "x" b: 1 } } children { key: "k3" value { b: 3 } })"},
        PatchCase{"MapValueWithSubMask", R"(children { key: "k" value { a: "x" b: 5 } })",
                  R"(children { key: "k" value { b: 1 } })", "children.k.a",
                  R"(children { key: "k" value { b: 1 } })"},
        PatchCase{"ScalarMapReplacedWhole",
                  R"(labels { key: "a" value: "1" } labels { key: "b" value: "2" })",
                  R"(labels { key: "b" value: "3" })", nullptr,
                  R"(labels { key: "b" value: "3" })"},
        // Scalars: a value with presence is copied even at its default.
        PatchCase{"PresenceDefaultIsCopied", R"(count: 5 nick: "n")", R"(count: 0 nick: "")",
                  nullptr, R"(count: 0 nick: "")"},
        PatchCase{"EnumAndBytesAndDouble", R"(color: RED data: "x" ratio: 1.5)",
                  R"(color: GREEN data: "y" ratio: 2.5)", nullptr,
                  R"(color: GREEN data: "y" ratio: 2.5)"},
        // Immutable fields are data like any other here: the reset mask decides.
        // A mask that names parts below a field the patch leaves unset resets only those
        // parts: the data's other values there stay.
        PatchCase{"ResetOfSubFieldKeepsSiblings", R"(spec { a: "x" b: 1 })", "", "spec.a",
                  R"(spec { b: 1 })"},
        PatchCase{"ResetBelowUnsetDataMessage", R"(name: "d")", "", "spec.a", R"(name: "d")"},
        PatchCase{"ResetInListKeepsOtherElements", R"(items { a: "x" b: 1 } items { a: "y" })", "",
                  "items.0.a", R"(items { b: 1 } items { a: "y" })"},
        PatchCase{"ResetInEveryListElement", R"(items { a: "x" b: 1 } items { a: "y" })", "",
                  "items.*.a", R"(items { b: 1 } items { })"},
        PatchCase{
            "ResetInMapKeepsOtherKeys",
            R"(children { key: "k1" value { a: "x" b: 1 } } children { key: "k2" value { a: "y" } })",
            "", "children.k1.a",
            R"(children { key: "k1" value { b: 1 } } children { key: "k2" value { a: "y" } })"},
        PatchCase{"ResetOfScalarMapEntry",
                  R"(labels { key: "a" value: "1" } labels { key: "b" value: "2" })", "",
                  "labels.a", R"(labels { key: "b" value: "2" })"},
        PatchCase{"ResetOfScalarListElement", R"(tags: "x" tags: "y" tags: "z")", "", "tags.1",
                  R"(tags: "x" tags: "z")"},
        PatchCase{"ResetBelowFieldThePatchTypeSetsEmpty", R"(spec { a: "x" b: 1 })", R"(spec { })",
                  "spec.a", R"(spec { b: 1 })"},
        PatchCase{"ImmutableIsPatched", R"(id: "d")", R"(id: "p")", nullptr, R"(id: "p")"},
        PatchCase{"ImmutableMaySetEmptyData", "", R"(frozen_a: "f")", nullptr, R"(frozen_a: "f")"}),
    [](const auto& info) { return info.param.name; });

TEST(PatchTest, FieldsMeetByNameAcrossTypes) {
  Inner data = Msg<Inner>(R"(a: "x" b: 1 child { a: "c" b: 2 } out: "o")");
  const OtherInner patch = Msg<OtherInner>(R"(b: 7 child { a: "p" } extra: "e")");
  ASSERT_THAT(PatchWithResetMask(&data, patch, nullptr), IsOk());
  EXPECT_THAT(data, EqualsProto(Msg<Inner>(R"(a: "x" b: 7 child { a: "p" b: 2 } out: "o")")));

  // A reset-mask entry for a field the patch type lacks clears the data's field.
  Inner more = Msg<Inner>(R"(a: "x" out: "o")");
  const mask::Mask out_mask = MaskOf("out,a");
  ASSERT_THAT(PatchWithResetMask(&more, OtherInner(), &out_mask), IsOk());
  EXPECT_THAT(more, EqualsProto(Msg<Inner>(R"(out: "o")")));
}

TEST(PatchTest, IamResourceUnderUpdateMask) {
  using ::quorix::iam::v1::ServiceAccount;
  ServiceAccount data = Msg<ServiceAccount>(R"(
      metadata { id: "serviceaccount-1" parent_id: "project-1" name: "old" resource_version: 3
                 created_at { seconds: 10 } labels { key: "team" value: "a" } }
      spec { description: "old" }
      status { active: true })");
  const ServiceAccount patch = Msg<ServiceAccount>(R"(
      metadata { name: "new" created_at { seconds: 99 } }
      status { active: false })");
  const mask::Mask reset = MaskOf("metadata.labels,spec.description,status");
  ASSERT_THAT(PatchWithResetMask(&data, patch, &reset), IsOk());
  EXPECT_THAT(data, EqualsProto(Msg<ServiceAccount>(R"(
      metadata { id: "serviceaccount-1" parent_id: "project-1" name: "new" resource_version: 3
                 created_at { seconds: 10 } }
      spec { }
      status { active: true })")));
}

TEST(PatchTest, ShapeMismatchesAreErrors) {
  Resource data;
  EXPECT_THAT(PatchWithResetMask(&data, KindMismatch(), nullptr),
              IsErrorWithMessage("name: type mismatch: data is string, patch is int32"));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"size: 1", "size: patch field is repeated while data field is not"},
      {"spec { key: \"k\" value: 1 }", "spec: patch field is map while data field is not"},
      {"items { a: \"x\" }", "items: data field is repeated while patch field is not"},
      {"children { a: \"x\" }", "children: data field is map while patch field is not"},
      {"labels { key: 1 value: \"v\" }",
       "labels: map key type mismatch: data has string, patch has int32"},
  };
  for (const auto& [patch, error] : cases) {
    Resource d;
    EXPECT_THAT(PatchWithResetMask(&d, Msg<ShapeMismatch>(patch), nullptr),
                IsErrorWithMessage(error))
        << patch;
  }
  EXPECT_THAT(
      PatchWithResetMask(&data, Msg<MismatchValues>(R"(labels { key: "k" value {} })"), nullptr),
      IsErrorWithMessage("labels: map value type mismatch: data has string, patch has message"));
  // An output-only field keeps the data's value whatever shape the patch has there.
  Resource kept = Msg<Resource>(R"(out_spec { a: "o" })");
  EXPECT_THAT(PatchWithResetMask(&kept, Msg<ShapeMismatch>(R"(out_spec { a: "x" })"), nullptr),
              IsOk());
  EXPECT_THAT(kept, EqualsProto(Msg<Resource>(R"(out_spec { a: "o" })")));
}

TEST(PatchTest, ErrorsNameThePathDown) {
  Node chain;
  Node* n = &chain;
  for (int i = 0; i < 1000; ++i) n = n->mutable_next();
  Node other = chain;
  std::string expected;
  for (int i = 0; i < 1000; ++i) expected += "next: ";
  EXPECT_THAT(PatchWithResetMask(&other, chain, nullptr),
              IsErrorWithMessage(expected + "recursion too deep"));

  Node listed;
  Node* e = listed.add_list();
  for (int i = 0; i < 999; ++i) e = e->mutable_next();
  Node target;
  target.add_list();
  EXPECT_THAT(PatchWithResetMask(&target, listed, nullptr),
              IsErrorWithMessage(::testing::StartsWith("list[0]: next: next: ")));
  Node mapped;
  Node* v = &(*mapped.mutable_map())["key"];
  for (int i = 0; i < 999; ++i) v = v->mutable_next();
  Node map_target;
  EXPECT_THAT(PatchWithResetMask(&map_target, mapped, nullptr),
              IsErrorWithMessage(::testing::StartsWith("map[key]: next: ")));
}

}  // namespace
}  // namespace vosdk::fieldmask::protobuf
