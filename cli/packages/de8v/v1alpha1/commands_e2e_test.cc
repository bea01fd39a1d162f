// The deprecated managed Kubernetes v1alpha1 commands in the real binary, against the fake
// platform: the tree below `quorix de8v v1alpha1`, each group's deprecation warning; cluster
// create sending only the nested messages its flags name and waiting quietly on the alpha
// operation, printing the cluster; a failed alpha operation exiting 1; node-group update
// with its oneofs, labels and reset mask; upgrade, delete and the operation group on the
// v1alpha1 operations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorix/de8v/v1alpha1/cluster.pb.h"
#include "quorix/de8v/v1alpha1/cluster_service.pb.h"
#include "quorix/de8v/v1alpha1/node_group.pb.h"
#include "quorix/de8v/v1alpha1/node_group_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::de8v::v1alpha1::commands_e2e {
namespace {

namespace pb = ::quorix::de8v::v1alpha1;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

constexpr char kProject[] = "project-e00one0001";
constexpr char kCluster[] = "mk8scluster-e00c1";
constexpr char kNodeGroup[] = "mk8snodegroup-e00g1";
constexpr char kClusters[] = "/quorix.de8v.v1alpha1.ClusterService/";
constexpr char kNodeGroups[] = "/quorix.de8v.v1alpha1.NodeGroupService/";
constexpr char kClusterWarning[] =
    "Warning: command cluster is deprecated. Cluster v1alpha1 API is deprecated, please migrate "
    "to v1.\n";
constexpr char kNodeGroupWarning[] =
    "Warning: command node-group is deprecated. NodeGroup v1alpha1 API is deprecated, please "
    "migrate to v1.\n";

std::string Method(const char* service, const char* method) {
  return std::string(service) + method;
}

using ::quorix::e2e::Count;

class De8vAlphaTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    pb::Cluster c;
    c.mutable_metadata()->set_id(kCluster);
    c.mutable_metadata()->set_parent_id(kProject);
    c.mutable_metadata()->set_name("k8s-1");
    c.mutable_spec()->mutable_control_plane()->set_subnet_id("vpcsubnet-e00s1");
    platform_->Put(c);
    pb::NodeGroup g;
    g.mutable_metadata()->set_id(kNodeGroup);
    g.mutable_metadata()->set_parent_id(kCluster);
    g.mutable_metadata()->set_name("workers");
    (*g.mutable_metadata()->mutable_labels())["env"] = "dev";
    (*g.mutable_metadata()->mutable_labels())["team"] = "ml";
    g.mutable_spec()->set_fixed_node_count(2);
    platform_->Put(g);
  }

  e2e::RunResult Alpha(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"de8v", "v1alpha1"}, args), input);
  }

  template <typename Request>
  Request Last(const char* service, const char* method) {
    std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(Method(service, method));
    EXPECT_FALSE(calls.empty()) << method;
    if (calls.empty()) return {};
    return static_cast<const Request&>(*calls.back().request);
  }

  bool NoV1Calls() const {
    for (const auto& call : platform_->Calls()) {
      if (call.method.starts_with("/quorix.common.v1.") ||
          call.method.starts_with("/quorix.de8v.v1."))
        return false;
    }
    return true;
  }
};

TEST_F(De8vAlphaTest, TheTreeStaysBelowV1alpha1AndEachGroupWarns) {
  e2e::RunResult r = Alpha({});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("cluster"));
  EXPECT_THAT(r.out, HasSubstr("node-group"));
  // A group alone shows its help without the warning.
  r = Alpha({"cluster"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("deprecated")));
  EXPECT_THAT(r.out, HasSubstr("get-credentials"));  // the hand-written commands joined it

  struct Case {
    std::vector<std::string> args;
    const char* warning;
  };
  const Case cases[] = {
      {{"cluster", "get", kCluster, "--format", "jsonpath={.metadata.name}"}, kClusterWarning},
      {{"node-group", "get", kNodeGroup, "--format", "jsonpath={.metadata.name}"},
       kNodeGroupWarning},
  };
  for (const Case& c : cases) {
    r = Alpha(c.args);
    ASSERT_EQ(r.exit_code, 0) << c.args[0] << "\n" << r.err;
    EXPECT_THAT(r.err, StartsWith(c.warning)) << c.args[0];
    EXPECT_EQ(Count(r.err, "is deprecated."), 1u) << r.err;
    EXPECT_THAT(r.out, Not(HasSubstr("deprecated")));
  }
  EXPECT_TRUE(NoV1Calls());
  // The hand-written commands below the alpha groups warn first too.
  r = Alpha({"node-group", "describe", kNodeGroup});
  EXPECT_THAT(r.err, StartsWith(kNodeGroupWarning));
  // Not lifted: `de8v cluster` is the v1 group, which does not warn.
  r = cli_.Run({"de8v", "cluster", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("deprecated")));
}

// The one alpha method with a comment has it as its Short, in its own help and in the
// group's list (help indents with no-break spaces, so a line is read after them).
TEST_F(De8vAlphaTest, TheVersionsCommandsShortIsItsMethodsComment) {
  constexpr char kShort[] =
      "ListControlPlaneVersions returns all k8s release versions available in Quorix API.";
  auto line_after = [](const std::string& text, std::string_view ending) {
    const size_t at = text.find(std::string(ending) + "\n");
    if (at == std::string::npos) return std::string();
    const size_t from = at + ending.size() + 1;
    std::string line = text.substr(from, text.find('\n', from) - from);
    return line.substr(line.find_first_not_of(" \xC2\xA0"));
  };
  e2e::RunResult r = Alpha({"cluster", "list-control-plane-versions", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(line_after(r.out, "cluster list-control-plane-versions"), kShort);
  r = Alpha({"cluster", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(line_after(r.out, "list-control-plane-versions"), kShort);
  EXPECT_EQ(Count(r.out, "ListControlPlaneVersions"), 1u) << r.out;
  EXPECT_TRUE(platform_->Calls().empty());
}

// The old help quotes the schema's comments: flag texts, and heading texts beside the
// headings (help pads the columns, so runs of blanks count as one).
TEST_F(De8vAlphaTest, TheOldHelpQuotesTheSchemasComments) {
  auto collapse = [](std::string_view text) {
    std::string out;
    for (char ch : text) {
      if (ch == ' ' && out.ends_with(' ')) continue;
      out += ch;
    }
    return out;
  };
  struct Case {
    std::vector<std::string> path;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {{"cluster", "list"},
       {"--parent-id <value> (string) [required] ID of the IAM container we are listing the "
        "resources in.\n",
        "--page-size <value> (int64) Specifies the maximum number of items to return in the "
        "response.\n",
        "--page-token <value> (string) Token for pagination, allowing the retrieval of the next "
        "set of results.\n"}},
      {{"cluster", "create"},
       {"Metadata [required]: Common resource metadata.\n",
        "--control-plane-subnet-id <value> (string) [required] Subnet ID where control plane "
        "instances will be located.\n",
        "PublicEndpoint: PublicEndpointSpec is a specification of public endpoint for control "
        "plane.\n",
        "KubeNetwork: Defines kubernetes network configuration, like IP allocation.\n",
        "--kube-network-service-cidrs <value1[,value2...]> (string array) CIDR blocks for "
        "Service ClusterIP allocation.\n"}},
      {{"cluster", "update"},
       {"Metadata: Metadata associated with the instance.\n Includes ID of the instance to "
        "update.\n",
        "Spec: Updated specifications for the instance.\n"}},
      {{"node-group", "list"},
       {"--parent-id <value> (string) [required] ID of the parent Cluster.\n"}},
      {{"node-group", "create"},
       {"AutoRepair: Parameters for nodes auto repair.\n", "GpuSettings: GPU-related settings.\n",
        "--template-cloud-init-user-data <value> (string) Cloud-init user-data. Must contain at "
        "least one SSH key.\n"}},
  };
  cli_.SetEnv("QUORIX_OLD_HELP", "1");
  for (const Case& c : cases) {
    e2e::RunResult r = Alpha(e2e::Words(c.path, {"--help"}));
    ASSERT_EQ(r.exit_code, 0) << c.path[1] << "\n" << r.err;
    const std::string help = collapse(r.out);
    for (const std::string& line : c.lines) {
      EXPECT_THAT(help, HasSubstr(line)) << c.path[0] << " " << c.path[1];
    }
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(De8vAlphaTest, ClusterCreateSendsOnlyTheGivenLevelsAndPrintsTheCluster) {
  struct Case {
    std::string name;
    std::vector<std::string> flags;
    std::string want_spec;  // the request's `spec` message as sent, in text form
  };
  const Case cases[] = {
      {"a subnet alone sends the control plane alone",
       {"--control-plane-subnet-id", "vpcsubnet-e00s1"},
       "control_plane {\n  subnet_id: \"vpcsubnet-e00s1\"\n}\n"},
      {"the public endpoint as an empty message",
       {"--control-plane-subnet-id", "s", "--control-plane-endpoints-public-endpoint"},
       "control_plane {\n  subnet_id: \"s\"\n  endpoints {\n    public_endpoint {\n    }\n  "
       "}\n}\n"},
      {"a false public endpoint keeps its endpoints level without it",
       {"--control-plane-subnet-id", "s", "--control-plane-endpoints-public-endpoint=false"},
       "control_plane {\n  subnet_id: \"s\"\n  endpoints {\n  }\n}\n"},
  };
  for (const Case& c : cases) {
    platform_->ClearCalls();
    e2e::RunResult r =
        Alpha(e2e::Words({"cluster", "create", "--name", "k8s-2", "--async"}, c.flags));
    ASSERT_EQ(r.exit_code, 0) << c.name << "\n" << r.err;
    auto sent = Last<pb::CreateClusterRequest>(kClusters, "Create");
    EXPECT_EQ(sent.spec().DebugString(), c.want_spec) << c.name;
    EXPECT_EQ(sent.metadata().name(), "k8s-2") << c.name;
    EXPECT_EQ(sent.metadata().parent_id(), kProject) << c.name;
    EXPECT_FALSE(sent.spec().has_kube_network()) << c.name;
    // --async: the operation's ID alone on one line.
    EXPECT_THAT(r.out, MatchesRegex("[^\n ]+\n")) << c.name;
  }

  // The quiet wait: the warning (also on a finished operation), then the cluster.
  for (int polls : {2, 0}) {
    platform_->SetOperationPolls(polls);
    platform_->ClearCalls();
    e2e::RunResult r = Alpha({"cluster", "create", "--name", "k8s-" + std::to_string(polls + 3),
                              "--control-plane-subnet-id", "vpcsubnet-e00s1", "--format",
                              "jsonpath={.metadata.name}"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "k8s-" + std::to_string(polls + 3) + "\n");
    EXPECT_THAT(r.err, StartsWith(kClusterWarning));
    EXPECT_THAT(r.err, MatchesRegex("(.|\n)*waiting for operation \"[^\"]+\" over resource "
                                    "\"[^\"]+\" to complete\n"));
    EXPECT_EQ(platform_->Calls("/quorix.common.v1alpha1.OperationService/Get").empty(), polls == 0);
    EXPECT_EQ(platform_->Calls(Method(kClusters, "Get")).size(), 1u);
    EXPECT_TRUE(NoV1Calls());
  }
}

TEST_F(De8vAlphaTest, AlphaCreateWithAFailingOperationExitsOne) {
  for (int polls : {2, 0}) {
    platform_->ScriptOperation(
        Method(kClusters, "Create"),
        {.code = grpc::StatusCode::RESOURCE_EXHAUSTED, .message = "quota exceeded", .details = {}},
        polls);
    platform_->ClearCalls();
    e2e::RunResult r = Alpha(
        {"cluster", "create", "--name", "doomed", "--control-plane-subnet-id", "vpcsubnet-e00s1"});
    EXPECT_EQ(r.exit_code, 1) << polls << "\n" << r.err;
    EXPECT_THAT(r.err, MatchesRegex("(.|\n)*operation failed \\[id=[^,]+, code=8\\]: quota "
                                    "exceeded(.|\n)*"))
        << polls;
    EXPECT_THAT(r.out, IsEmpty()) << polls;
    EXPECT_TRUE(platform_->Calls(Method(kClusters, "Get")).empty()) << polls;
  }
  // The node group's create, and the wait of the operation group, the same way.
  platform_->ScriptOperation(
      Method(kNodeGroups, "Create"),
      {.code = grpc::StatusCode::FAILED_PRECONDITION, .message = "no capacity", .details = {}}, 1);
  e2e::RunResult r = Alpha(
      {"node-group", "create", "--parent-id", kCluster, "--name", "ng", "--fixed-node-count", "1"});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("code=9]: no capacity"));
  platform_->ScriptOperation(
      Method(kNodeGroups, "Delete"),
      {.code = grpc::StatusCode::FAILED_PRECONDITION, .message = "in use", .details = {}}, 2);
  r = Alpha({"node-group", "delete", kNodeGroup, "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string id = r.out.substr(0, r.out.find('\n'));
  r = Alpha({"node-group", "operation", "wait", id});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("code=9]: in use"));
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_TRUE(NoV1Calls());
}

TEST_F(De8vAlphaTest, NodeGroupUpdateShapesItsOneofsAndLabels) {
  // Two members of one oneof are refused before any call.
  for (const std::vector<std::string>& flags :
       {std::vector<std::string>{"--fixed-node-count", "3", "--autoscaling-max-node-count", "5"},
        std::vector<std::string>{"--template-boot-disk-size-gibibytes", "64",
                                 "--template-boot-disk-size-bytes", "1"},
        std::vector<std::string>{"--strategy-max-surge-count", "1", "--strategy-max-surge-percent",
                                 "10"}}) {
    platform_->ClearCalls();
    e2e::RunResult r = Alpha(e2e::Words({"node-group", "update", kNodeGroup}, flags));
    EXPECT_EQ(r.exit_code, 2) << flags[0];
    EXPECT_THAT(r.err, HasSubstr("only one field from oneOf can be set")) << flags[0];
    EXPECT_TRUE(platform_->Calls().empty()) << flags[0];
  }

  // One autoscaling count sends the member with the other at 0; labels merge after one Get.
  platform_->ClearCalls();
  e2e::RunResult r = Alpha({"node-group", "update", kNodeGroup, "--autoscaling-min-node-count", "1",
                            "--labels-add", "tier=gpu", "--labels-remove", "env",
                            "--template-preemptible=false", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(platform_->Calls(Method(kNodeGroups, "Get")).size(), 1u);
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(Method(kNodeGroups, "Update"));
  ASSERT_EQ(calls.size(), 1u);
  const auto& sent = static_cast<const pb::UpdateNodeGroupRequest&>(*calls[0].request);
  EXPECT_EQ(sent.spec().size_case(), pb::NodeGroupSpec::kAutoscaling);
  EXPECT_EQ(sent.spec().autoscaling().min_node_count(), 1);
  EXPECT_EQ(sent.spec().autoscaling().max_node_count(), 0);
  // A false --template-preemptible keeps the template level, without the member.
  EXPECT_TRUE(sent.spec().has_template_());
  EXPECT_FALSE(sent.spec().template_().has_preemptible());
  EXPECT_FALSE(sent.spec().has_strategy());
  EXPECT_EQ(sent.metadata().labels().size(), 2u);
  EXPECT_EQ(sent.metadata().labels().at("team"), "ml");
  EXPECT_EQ(sent.metadata().labels().at("tier"), "gpu");
  std::string masks;
  for (std::string_view v : calls[0].metadata.Get("x-resetmask")) masks += std::string(v);
  EXPECT_THAT(masks, HasSubstr("metadata.labels"));
  EXPECT_THAT(masks, HasSubstr("spec.template.preemptible"));

  // Waited for, the update prints the node group read back by the operation's resource.
  r = Alpha({"node-group", "update", kNodeGroup, "--fixed-node-count", "4", "--format",
             "jsonpath={.spec.fixed_node_count}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "4\n");
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
  EXPECT_TRUE(NoV1Calls());
}

TEST_F(De8vAlphaTest, UpgradeDeleteAndTheOperationGroup) {
  e2e::RunResult r = Alpha({"node-group", "upgrade", kNodeGroup, "--latest-infra-version",
                            "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "workers\n");
  EXPECT_TRUE(Last<pb::UpgradeNodeGroupRequest>(kNodeGroups, "Upgrade").has_latest_infra_version());

  r = Alpha({"node-group", "delete", kNodeGroup, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"mk8snodegroup-e00g1\""));
  EXPECT_FALSE(platform_->Find<pb::NodeGroup>(kNodeGroup).has_value());

  r = Alpha({"cluster", "delete", kCluster, "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string id = r.out.substr(0, r.out.find('\n'));
  r = Alpha({"cluster", "operation", "get", id, "--format", "jsonpath={.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, id + "\n");
  r = Alpha({"cluster", "operation", "list", "--resource-id", kCluster, "--ids-only"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr(id));
  r = Alpha({"cluster", "operation", "get"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("the operation ID is not specified"));
  EXPECT_TRUE(NoV1Calls());
}

}  // namespace
}  // namespace quorix::cli::generated::de8v::v1alpha1::commands_e2e
