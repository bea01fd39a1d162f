// What the log sanitizer does to the managed Kubernetes messages: which messages it can
// change at all, and the sanitised form of messages in which the parts that matter are
// set. Only the nodes' cloud-init user data is hidden; the events of clusters and node
// groups are visited for the error details of their last occurrence.
#include <gmock/gmock.h>
#include <google/protobuf/descriptor.h>
#include <google/protobuf/descriptor.pb.h>
#include <google/protobuf/message.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "vosdk/proto/sanitize/log_value.h"
#include "vosdk/proto/sanitize/sanitize.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto {
namespace {

namespace pb = google::protobuf;
using schema_testing::ExpectSanitizes;
using schema_testing::SanitizeCase;
using schema_testing::SanitizedMessages;

TEST(De8vSanitizers, ExactlyTheseMessagesHaveOne) {
  int count = 0;
  EXPECT_EQ(SanitizedMessages("quorix.de8v.v1", &count),
            (std::set<std::string>{"Cluster", "ClusterStatus", "ListClustersResponse", "NodeGroup",
                                   "NodeGroupSpec", "NodeGroupStatus", "NodeTemplate",
                                   "CreateNodeGroupRequest", "UpdateNodeGroupRequest",
                                   "PreflightCheckNodeGroupRequest", "ListNodeGroupsResponse"}));
  EXPECT_EQ(count, 67);
  EXPECT_EQ(
      SanitizedMessages("quorix.de8v.v1alpha1", &count),
      (std::set<std::string>{"NodeGroup", "NodeGroupSpec", "NodeTemplate", "CreateNodeGroupRequest",
                             "UpdateNodeGroupRequest", "ListNodeGroupsResponse"}));
  EXPECT_EQ(count, 50);
}

class De8vSanitizeTable : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(De8vSanitizeTable, SanitizesAsTheSchemaMarks) { ExpectSanitizes(GetParam()); }

std::string Template(std::string_view user_data) {
  return R"(resources { platform: "cpu-e2" preset: "4vcpu-16gb" }
            boot_disk { size_gibibytes: 64 type: NETWORK_SSD }
            network_interfaces { public_ip_address {} subnet_id: "vpcsubnet-e00a" }
            service_account_id: "serviceaccount-e00a" cloud_init_user_data: ")" +
         std::string(user_data) + "\"";
}

std::string Spec(std::string_view user_data) {
  return "fixed_node_count: 2 template { " + Template(user_data) + " }";
}

// An event whose error details hold a registered message (kept, encoded again) and a
// detail of an unregistered type (an empty google.protobuf.Empty afterwards).
std::string Event(bool sanitised) {
  std::string unknown =
      sanitised ? R"(details { type_url: "type.googleapis.com/google.protobuf.Empty" })"
                : R"(details { type_url: "type.googleapis.com/no.such.Detail" value: "\010\001" })";
  return R"(events { occurrence_count: 3 last_occurrence { level: ERROR code: "E1" message: "m"
              error { code: 9 message: "bad"
                details { [type.googleapis.com/quorix.de8v.v1.Problem] { stage: "s" message: "p" } }
                )" +
         unknown + " } } }";
}

INSTANTIATE_TEST_SUITE_P(
    De8vV1, De8vSanitizeTable,
    ::testing::Values(
        SanitizeCase{"TemplateUserDataHidden", "quorix.de8v.v1.NodeTemplate",
                     Template("#cloud-config\\nssh_authorized_keys: [k]"), Template("**HIDDEN**")},
        SanitizeCase{"EmptyUserDataHiddenToo", "quorix.de8v.v1.NodeTemplate", "",
                     R"(cloud_init_user_data: "**HIDDEN**")"},
        SanitizeCase{"NodeGroupThroughSpecAndStatus", "quorix.de8v.v1.NodeGroup",
                     R"(metadata { id: "mk8snodegroup-e00a" parent_id: "mk8scluster-e00a" }
                        spec { )" +
                         Spec("secret") + R"( } status { state: RUNNING )" + Event(false) + " }",
                     R"(metadata { id: "mk8snodegroup-e00a" parent_id: "mk8scluster-e00a" }
                        spec { )" +
                         Spec("**HIDDEN**") + R"( } status { state: RUNNING )" + Event(true) +
                         " }"},
        SanitizeCase{"NodeGroupWithoutSpecUnchanged", "quorix.de8v.v1.NodeGroup",
                     R"(metadata { id: "mk8snodegroup-e00a" } status { node_count: 2 })",
                     R"(metadata { id: "mk8snodegroup-e00a" } status { node_count: 2 })"},
        SanitizeCase{"SpecWithoutTemplateUnchanged", "quorix.de8v.v1.NodeGroupSpec",
                     R"(version: "1.31" autoscaling { min_node_count: 1 max_node_count: 3 })",
                     R"(version: "1.31" autoscaling { min_node_count: 1 max_node_count: 3 })"},
        SanitizeCase{"StatusEvents", "quorix.de8v.v1.NodeGroupStatus", Event(false), Event(true)},
        SanitizeCase{
            "ClusterThroughItsStatus", "quorix.de8v.v1.Cluster",
            R"(metadata { id: "mk8scluster-e00a" } spec { control_plane { version: "1.31" } }
                        status { state: RUNNING )" +
                Event(false) + " }",
            R"(metadata { id: "mk8scluster-e00a" } spec { control_plane { version: "1.31" } }
                        status { state: RUNNING )" +
                Event(true) + " }"},
        SanitizeCase{
            "ClusterWithoutStatusUnchanged", "quorix.de8v.v1.Cluster",
            R"(metadata { name: "c" } spec { control_plane { subnet_id: "vpcsubnet-e00a" } })",
            R"(metadata { name: "c" } spec { control_plane { subnet_id: "vpcsubnet-e00a" } })"},
        SanitizeCase{"ClusterListItemByItem", "quorix.de8v.v1.ListClustersResponse",
                     "items { metadata { id: \"c1\" } } items { status { " + Event(false) +
                         " } } next_page_token: \"p2\"",
                     "items { metadata { id: \"c1\" } } items { status { " + Event(true) +
                         " } } next_page_token: \"p2\""},
        SanitizeCase{
            "CreateRequest", "quorix.de8v.v1.CreateNodeGroupRequest",
            R"(metadata { parent_id: "mk8scluster-e00a" name: "ng" } spec { )" + Spec("s") + " }",
            R"(metadata { parent_id: "mk8scluster-e00a" name: "ng" } spec { )" +
                Spec("**HIDDEN**") + " }"},
        SanitizeCase{
            "UpdateRequest", "quorix.de8v.v1.UpdateNodeGroupRequest",
            R"(metadata { id: "mk8snodegroup-e00a" } spec { )" + Spec("") + " }",
            R"(metadata { id: "mk8snodegroup-e00a" } spec { )" + Spec("**HIDDEN**") + " }"},
        SanitizeCase{
            "PreflightRequest", "quorix.de8v.v1.PreflightCheckNodeGroupRequest",
            R"(context { action: CREATE tool: "cli" } spec { )" + Spec("s") + " }",
            R"(context { action: CREATE tool: "cli" } spec { )" + Spec("**HIDDEN**") + " }"},
        SanitizeCase{"PreflightRequestWithNothingSetUnchanged",
                     "quorix.de8v.v1.PreflightCheckNodeGroupRequest", "", ""},
        SanitizeCase{"NodeGroupListItemByItem", "quorix.de8v.v1.ListNodeGroupsResponse",
                     "items { spec { " + Spec("a") + " } } items { spec { " + Spec("b") +
                         " } } next_page_token: \"p2\"",
                     "items { spec { " + Spec("**HIDDEN**") + " } } items { spec { " +
                         Spec("**HIDDEN**") + " } } next_page_token: \"p2\""}));

// Messages without a sanitizer pass through it unchanged, a packed progress record too.
INSTANTIATE_TEST_SUITE_P(
    De8vUnmarked, De8vSanitizeTable,
    ::testing::Values(
        SanitizeCase{"CompatibilityMatrix", "quorix.de8v.v1.NodeGroupCompatibilityMatrix",
                     R"(versions { kubernetes_version: "1.31" items { os: "ubuntu" } })",
                     R"(versions { kubernetes_version: "1.31" items { os: "ubuntu" } })"},
        SanitizeCase{"OperationWithProgressData", "quorix.common.v1.Operation",
                     R"(id: "mk8scluster-op" progress_data {
                          [type.googleapis.com/quorix.de8v.v1.ProgressData] {
                            problems { stage: "nodes" message: "slow" } } })",
                     R"(id: "mk8scluster-op" progress_data {
                          [type.googleapis.com/quorix.de8v.v1.ProgressData] {
                            problems { stage: "nodes" message: "slow" } } })"}));

INSTANTIATE_TEST_SUITE_P(
    De8vV1alpha1, De8vSanitizeTable,
    ::testing::Values(
        SanitizeCase{"NodeGroup", "quorix.de8v.v1alpha1.NodeGroup",
                     R"(metadata { id: "mk8snodegroup-e00a" } spec { fixed_node_count: 1
                          template { cloud_init_user_data: "keys" os: "ubuntu" } }
                        status { state: RUNNING })",
                     R"(metadata { id: "mk8snodegroup-e00a" } spec { fixed_node_count: 1
                          template { cloud_init_user_data: "**HIDDEN**" os: "ubuntu" } }
                        status { state: RUNNING })"},
        SanitizeCase{"ListOfThreeOneWithoutTemplate", "quorix.de8v.v1alpha1.ListNodeGroupsResponse",
                     R"(items { spec { template { cloud_init_user_data: "a" } } }
                        items { spec { fixed_node_count: 3 } }
                        items { spec { template { cloud_init_user_data: "" } } })",
                     R"(items { spec { template { cloud_init_user_data: "**HIDDEN**" } } }
                        items { spec { fixed_node_count: 3 } }
                        items { spec { template { cloud_init_user_data: "**HIDDEN**" } } })"},
        SanitizeCase{"UpdateRequestWithEmptyUserData",
                     "quorix.de8v.v1alpha1.UpdateNodeGroupRequest", R"(spec { template { } })",
                     R"(spec { template { cloud_init_user_data: "**HIDDEN**" } })"},
        SanitizeCase{
            "CreateRequest", "quorix.de8v.v1alpha1.CreateNodeGroupRequest",
            R"(metadata { name: "ng" } spec { template { cloud_init_user_data: "k" } })",
            R"(metadata { name: "ng" } spec { template { cloud_init_user_data: "**HIDDEN**" } })"}));

// A logged node group shows the hidden copy; the caller's message keeps the user data.
TEST(De8vSanitizers, LogValueLeavesTheLoggedMessageAlone) {
  std::unique_ptr<pb::Message> group = schema_testing::ParseText(
      "quorix.de8v.v1.NodeGroup", "spec { " + Spec("ssh-ed25519 AAAA") + " }");
  ASSERT_NE(group, nullptr);
  const std::string before = group->SerializeAsString();
  std::unique_ptr<pb::Message> copy = SanitizedCopy(*group);
  ASSERT_NE(copy, nullptr);
  EXPECT_THAT(copy->ShortDebugString(), ::testing::HasSubstr("**HIDDEN**"));
  EXPECT_THAT(copy->ShortDebugString(), ::testing::Not(::testing::HasSubstr("AAAA")));
  EXPECT_EQ(group->SerializeAsString(), before);
}

}  // namespace
}  // namespace vosdk::proto
