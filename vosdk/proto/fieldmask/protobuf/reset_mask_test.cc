#include "vosdk/proto/fieldmask/protobuf/reset_mask.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "base/testing/error_matchers.h"
#include "quorix/applications/v1alpha1/k8s_release_service.pb.h"
#include "quorix/iam/v1/access_key.pb.h"
#include "quorix/iam/v1/service_account_service.pb.h"
#include "quorix/msp/postgresql/v1alpha1/cluster_service.pb.h"
#include "vosdk/proto/fieldmask/testdata/fieldmask_fixture.pb.h"
#include "vosdk/proto/fieldmask/testing/message_testing.h"

namespace vosdk::fieldmask::protobuf {
namespace {

using quorix::IsErrorKind;
using quorix::IsErrorWithMessage;
using ::quorix::fieldmask::testdata::Node;
using ::quorix::fieldmask::testdata::Resource;
using testing::Msg;
using testing::Text;

// Every top-level field of Resource that a reset mask may name, sorted: all but the
// immutable id and both, and the members of the immutable oneof frozen.
constexpr std::string_view kAllResetFields =
    "children,color,count,created,data,flag,inline_source,items,labels,name,nick,numbers,"
    "out_children,out_items,out_spec,ratio,size,spec,tags,url";

std::string ResetMaskText(const google::protobuf::Message& m, ResetMaskOptions options = {}) {
  auto mask = ResetMaskFromMessage(m, options);
  if (!mask) return "error: " + mask.error().Message();
  return Text(*mask);
}

// kAllResetFields without the given fields and with the given extra entries, sorted.
std::string AllBut(std::vector<std::string> without, std::vector<std::string> with = {}) {
  std::vector<std::string> fields;
  std::string_view rest = kAllResetFields;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    std::string f(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? "" : rest.substr(comma + 1);
    if (std::find(without.begin(), without.end(), f) == without.end()) fields.push_back(f);
  }
  fields.insert(fields.end(), with.begin(), with.end());
  std::sort(fields.begin(), fields.end());
  std::string out;
  for (const auto& f : fields) out += (out.empty() ? "" : ",") + f;
  return out;
}

struct ResetCase {
  std::string name;
  std::string message;  // a Resource in text format
  std::string mask;
};

class ResetMaskTest : public ::testing::TestWithParam<ResetCase> {};

TEST_P(ResetMaskTest, NamesEveryFieldTheMessageLeavesEmpty) {
  EXPECT_EQ(ResetMaskText(Msg<Resource>(GetParam().message)), GetParam().mask);
}

INSTANTIATE_TEST_SUITE_P(
    Resources, ResetMaskTest,
    ::testing::Values(
        ResetCase{"Empty", "", std::string(kAllResetFields)},
        ResetCase{"ScalarsWithValues",
                  R"(name: "n" size: 5 flag: true ratio: 0.5 color: RED data: "x")",
                  AllBut({"name", "size", "flag", "ratio", "color", "data"})},
        // A field with presence set to its default enters; with another value it stays out.
        ResetCase{"PresenceAtDefault", R"(count: 0 nick: "")", AllBut({})},
        ResetCase{"PresenceWithValue", R"(count: 3 nick: "n")", AllBut({"count", "nick"})},
        // A set message enters with the reset mask of its own fields.
        ResetCase{"NestedMessage", R"(spec { a: "x" })", AllBut({"spec"}, {"spec.(b,child,out)"})},
        ResetCase{"NestedMessageComplete",
                  R"(spec { a: "x" b: 1 child { a: "y" b: 2 out: "o" child {} } out: "o" })",
                  AllBut({"spec"}, {"spec.child.child.(a,b,child,out)"})},
        ResetCase{"EmptySetMessage", R"(spec {})", AllBut({"spec"}, {"spec.(a,b,child,out)"})},
        // The union of the elements' reset masks, under a wildcard.
        ResetCase{"ListOfMessages", R"(items { a: "x" } items { b: 1 })",
                  AllBut({"items"}, {"items.*.(a,b,child,out)"})},
        ResetCase{"ListOfCompleteMessages", R"(items { a: "x" b: 1 child {} out: "o" })",
                  AllBut({"items"}, {"items.*.child.(a,b,child,out)"})},
        ResetCase{"MapOfMessages", R"(children { key: "k" value { a: "x" } })",
                  AllBut({"children"}, {"children.*.(b,child,out)"})},
        ResetCase{"ScalarListAndMapStayOut",
                  R"(tags: "t" numbers: 1 labels { key: "k" value: "v" })",
                  AllBut({"tags", "numbers", "labels"})},
        // A set member of a oneof is a field like any other; its siblings stay unset.
        ResetCase{"OneofMember", R"(url: "u")", AllBut({"url"})},
        ResetCase{"OneofMessageMember", R"(inline_source { a: "x" })",
                  AllBut({"inline_source"}, {"inline_source.(b,child,out)"})},
        // The set member of an immutable oneof is handled normally: at its default it enters.
        ResetCase{"ImmutableOneofMemberSet", R"(frozen_a: "f")", AllBut({})},
        ResetCase{"ImmutableOneofMemberAtDefault", R"(frozen_b: 0)", AllBut({}, {"frozen_b"})},
        // Immutable fields never enter, set or not.
        ResetCase{"ImmutableSet", R"(id: "i" both: "b")", AllBut({})}),
    [](const auto& info) { return info.param.name; });

TEST(ResetMaskTest, ImmutablesOptionLetsImmutableFieldsIn) {
  // `both` is input-only as well: left unset, it stays out all the same.
  EXPECT_EQ(ResetMaskText(Resource(), {.immutables = true}),
            AllBut({}, {"frozen_a", "frozen_b", "id"}));
  EXPECT_EQ(ResetMaskText(Msg<Resource>(R"(id: "i" frozen_a: "f")"), {.immutables = true}),
            AllBut({}, {"frozen_b"}));
}

TEST(ResetMaskTest, UpdateRequestOfTheIamSchema) {
  using ::quorix::iam::v1::UpdateServiceAccountRequest;
  EXPECT_EQ(ResetMaskText(UpdateServiceAccountRequest()), "metadata,spec");
  // ResourceMetadata.id is an IDENTIFIER, not IMMUTABLE: it enters like any other field.
  EXPECT_EQ(ResetMaskText(Msg<UpdateServiceAccountRequest>(
                R"(metadata { id: "serviceaccount-1" name: "n" } spec { description: "d" })")),
            "metadata.(created_at,labels,parent_id,resource_version,updated_at),spec");
  EXPECT_EQ(ResetMaskText(
                Msg<UpdateServiceAccountRequest>(R"(metadata { labels { key: "a" value: "b" } })")),
            "metadata.(created_at,id,name,parent_id,resource_version,updated_at),spec");
}

TEST(ResetMaskTest, ImmutableFieldsOfTheIamSchemaStayOut) {
  using ::quorix::iam::v1::AccessKey;
  EXPECT_EQ(ResetMaskText(Msg<AccessKey>(R"(spec { description: "d" })")), "metadata,spec,status");
  EXPECT_EQ(ResetMaskText(Msg<AccessKey>(R"(spec { })")), "metadata,spec.description,status");
  EXPECT_EQ(ResetMaskText(Msg<AccessKey>(R"(spec { })"), {.immutables = true}),
            "metadata,spec.(account,description,expires_at),status");
}

// The reset mask of the message of type M written in text format.
template <typename M>
std::string ResetMaskOfText(std::string_view text) {
  return ResetMaskText(Msg<M>(text));
}

// Input-only fields (a release's values and set pairs, a PostgreSQL cluster's bootstrap
// password) are never returned by the service, so a request made from a read resource (an
// edit, a full update) lacks them, and its mask must not reset them; one that sets them
// sends them.
TEST(ResetMaskTest, UnsetInputOnlyFieldsStayOut) {
  using ::quorix::applications::v1alpha1::UpdateK8sReleaseRequest;
  using ::quorix::msp::postgresql::v1alpha1::UpdateClusterRequest;
  const struct {
    std::string (*mask_of)(std::string_view);
    std::string request;
    std::string mask;
  } cases[] = {
      // A release's edit request: identity fields (immutable) filled, values and set not.
      {ResetMaskOfText<UpdateK8sReleaseRequest>,
       R"(metadata { id: "r" name: "n" parent_id: "p" resource_version: 1 }
          spec { cluster_id: "c" product_slug: "s" namespace: "ns" application_name: "a" })",
       "metadata.(created_at,labels,updated_at)"},
      {ResetMaskOfText<UpdateK8sReleaseRequest>,
       R"(metadata { id: "r" name: "n" parent_id: "p" resource_version: 1 } spec { })",
       "metadata.(created_at,labels,updated_at)"},
      // Given, they are sent; the settings message then enters whole, as any message whose fields
      // are
      // all given or immutable.
      {ResetMaskOfText<UpdateK8sReleaseRequest>,
       R"(spec { values: "v" set { key: "a" value: "b" } })", "metadata,spec"},
      // An unset spec is reset whole, as any message the request leaves out.
      {ResetMaskOfText<UpdateK8sReleaseRequest>, "", "metadata,spec"},
      // A cluster as Get returns it: the user and database names are immutable, the
      // password absent; the bootstrap names nothing, rather than a leaf that would reset
      // it whole.
      {ResetMaskOfText<UpdateClusterRequest>,
       R"(metadata { id: "postgresql-1" name: "n" }
          spec { bootstrap { user_name: "u" db_name: "d" } config { public_access: true } })",
       "metadata.(created_at,labels,parent_id,resource_version,updated_at),"
       "spec.config.(pooler_config,postgresql_config_16,template)"},
      // Set, the password is sent; the bootstrap, with nothing left to reset, enters whole
      // as any such message does.
      {ResetMaskOfText<UpdateClusterRequest>,
       R"(metadata { id: "postgresql-1" } spec { bootstrap { user_password: "pa55" } })",
       "metadata.(created_at,labels,name,parent_id,resource_version,updated_at),"
       "spec.(bootstrap,config)"},
      // An unset bootstrap is no input-only field: it enters whole, as any message does.
      {ResetMaskOfText<UpdateClusterRequest>, R"(metadata { id: "postgresql-1" } spec { })",
       "metadata.(created_at,labels,name,parent_id,resource_version,updated_at),"
       "spec.(bootstrap,config)"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.mask_of(c.request), c.mask) << c.request;
}

// A chain of `n` nodes linked through `next`.
Node Chain(int n) {
  Node root;
  Node* node = &root;
  for (int i = 1; i < n; ++i) node = node->mutable_next();
  return root;
}

TEST(ResetMaskTest, StopsAtDepthLimit) {
  EXPECT_THAT(ResetMaskFromMessage(Chain(1000)), quorix::IsOk());
  std::string expected = "failed to collect modification mask: ";
  for (int i = 0; i < 1000; ++i) expected += "quorix.fieldmask.testdata.Node: ";
  auto deep = ResetMaskFromMessage(Chain(1001));
  EXPECT_THAT(deep, IsErrorWithMessage(expected + "recursion too deep"));
  EXPECT_THAT(deep, IsErrorKind<mask::RecursionTooDeepError>());

  // List elements and map values wrap with the index and the key.
  Node list;
  Node* node = list.add_list();
  for (int i = 1; i < 1000; ++i) node = node->mutable_next();
  EXPECT_THAT(ResetMaskFromMessage(list),
              IsErrorWithMessage(::testing::StartsWith(
                  "failed to collect modification mask: quorix.fieldmask.testdata.Node[0]: "
                  "quorix.fieldmask.testdata.Node: ")));
  Node map;
  node = &(*map.mutable_map())["k"];
  for (int i = 1; i < 1000; ++i) node = node->mutable_next();
  EXPECT_THAT(ResetMaskFromMessage(map),
              IsErrorWithMessage(::testing::StartsWith(
                  "failed to collect modification mask: quorix.fieldmask.testdata.Node[k]: ")));
}

}  // namespace
}  // namespace vosdk::fieldmask::protobuf
