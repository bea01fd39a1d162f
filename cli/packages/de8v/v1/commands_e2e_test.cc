// The managed Kubernetes v1 commands in the real binary, against the fake platform: get
// through the lifted group and its v1 alias with the ignored --resource-version, cluster
// create with only the levels given and with its progress on a terminal, cluster update's
// reset masks, node-group create behind its preflight check (a report approved on a
// terminal, the approval warning without one, errors, a dry run, a service without the
// check), node-group update's check with the update's own mask and metadata, the
// stand-alone preflight-check, upgrade's empty member, node-group edit as a dry run, and
// command lines refused as bad input before any call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "quorix/common/v1/preflight_check.pb.h"
#include "quorix/de8v/v1/cluster.pb.h"
#include "quorix/de8v/v1/cluster_service.pb.h"
#include "quorix/de8v/v1/node_group.pb.h"
#include "quorix/de8v/v1/node_group_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/pty/pty_session.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::generated::de8v::v1::commands_e2e {
namespace {

namespace pb = ::quorix::de8v::v1;
namespace pbc = ::quorix::common::v1;
using ::quorix::testing::PtySession;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kProject[] = "project-e00one0001";
constexpr char kCluster[] = "mk8scluster-e00c1";
constexpr char kNodeGroup[] = "mk8snodegroup-e00g1";
constexpr char kPreflight[] = "/quorix.de8v.v1.NodeGroupService/PreflightCheck";
constexpr char kNodeGroupCreate[] = "/quorix.de8v.v1.NodeGroupService/Create";
constexpr char kNodeGroupUpdate[] = "/quorix.de8v.v1.NodeGroupService/Update";
constexpr char kApprovalWarning[] =
    "Warning: The preflight check requires user approval, but no terminal is available. The "
    "operation will proceed without confirmation.";
constexpr char kNoCheckWarning[] =
    "Warning: the service does not offer a preflight check: nothing was checked, and nothing "
    "was changed\n";

pb::Cluster MakeCluster() {
  pb::Cluster c;
  c.mutable_metadata()->set_id(kCluster);
  c.mutable_metadata()->set_parent_id(kProject);
  c.mutable_metadata()->set_name("k8s-1");
  c.mutable_spec()->mutable_control_plane()->set_subnet_id("vpcsubnet-e00s1");
  c.mutable_spec()->mutable_control_plane()->set_etcd_cluster_size(3);
  return c;
}

pb::NodeGroup MakeNodeGroup() {
  pb::NodeGroup g;
  g.mutable_metadata()->set_id(kNodeGroup);
  g.mutable_metadata()->set_parent_id(kCluster);
  g.mutable_metadata()->set_name("workers");
  g.mutable_spec()->set_fixed_node_count(2);
  g.mutable_spec()->mutable_template_()->mutable_resources()->set_platform("cpu-e2");
  g.mutable_spec()->mutable_template_()->mutable_resources()->set_preset("4vcpu-16gb");
  return g;
}

pb::PreflightCheckNodeGroupResponse Report(pbc::PreflightCheckDiagnostic::Severity severity,
                                           bool approval, std::string recreate = "") {
  pb::PreflightCheckNodeGroupResponse r;
  pbc::PreflightCheckDiagnostic* d = r.add_diagnostics();
  d->set_severity(severity);
  d->set_summary("quota is nearly used up");
  d->set_path("spec.fixed_node_count");
  d->set_details("2 of 3 nodes left");
  r.set_requires_user_approval(approval);
  r.set_paths_require_recreate(std::move(recreate));
  return r;
}

class De8vCommandsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    platform_->Put(MakeCluster());
    platform_->Put(MakeNodeGroup());
  }

  e2e::RunResult De8v(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"de8v"}, args), input);
  }

  // The methods called, in order.
  std::vector<std::string> Methods() {
    std::vector<std::string> out;
    for (const auto& c : platform_->Calls()) out.push_back(c.method);
    return out;
  }

  std::vector<std::string> NodeGroupCreate(std::vector<std::string> extra) {
    return e2e::Words(
        {"node-group", "create", "--parent-id", kCluster, "--name", "gpu", "--fixed-node-count",
         "3", "--template-resources-platform", "gpu-h200", "--template-resources-preset", "1gpu",
         "--format", "jsonpath={.metadata.name}"},
        extra);
  }
};

TEST_F(De8vCommandsTest, GetRunsThroughTheLiftedGroupAndItsV1Alias) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"cluster", "get", kCluster},
        std::vector<std::string>{"v1", "cluster", "get", "--id", kCluster}}) {
    e2e::RunResult r = De8v(e2e::Words(words, {"--format", "jsonpath={.metadata.name}"}));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "k8s-1\n");
    EXPECT_THAT(r.err, IsEmpty());
  }
  // The ignored field warns and is sent as given.
  e2e::RunResult r = De8v({"node-group", "get", kNodeGroup, "--resource-version", "7", "--format",
                           "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "workers\n");
  EXPECT_THAT(r.err, HasSubstr("--resource-version flag is deprecated. This field is ignored. "
                               "Omit it from requests."));
  r = De8v({"cluster", "get", kCluster, "--id", "mk8scluster-e00other"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("ids from positional arguments and from flag are different"));
  r = De8v({"v1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("quorix de8v cluster"));
  EXPECT_THAT(r.out, HasSubstr("quorix de8v node-group"));
}

TEST_F(De8vCommandsTest, ClusterCreateSendsOnlyTheLevelsGiven) {
  constexpr char kCreate[] = "/quorix.de8v.v1.ClusterService/Create";
  e2e::RunResult r =
      De8v({"cluster", "create", "--name", "c", "--control-plane-subnet-id", "vpcsubnet-e00s1",
            "--control-plane-audit-logs", "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "c\n");  // the cluster, fetched after the wait
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
  auto sent = OnlyRequest<pb::CreateClusterRequest>(kCreate);
  EXPECT_EQ(sent.metadata().parent_id(), kProject);  // the client's fill
  EXPECT_EQ(sent.metadata().name(), "c");
  EXPECT_EQ(sent.spec().control_plane().subnet_id(), "vpcsubnet-e00s1");
  EXPECT_TRUE(sent.spec().control_plane().has_audit_logs());
  EXPECT_FALSE(sent.spec().control_plane().has_endpoints());
  EXPECT_FALSE(sent.spec().control_plane().has_karpenter());
  EXPECT_FALSE(sent.spec().has_kube_network());

  // A list of the public endpoint makes it present; the presence flag given false drops it.
  platform_->ClearCalls();
  r = De8v({"cluster", "create", "--control-plane-audit-logs=false",
            "--control-plane-endpoints-public-endpoint-allowed-cidrs", "10.0.0.0/8", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<pb::CreateClusterRequest>(kCreate);
  EXPECT_FALSE(sent.spec().control_plane().has_audit_logs());
  EXPECT_THAT(sent.spec().control_plane().endpoints().public_endpoint().allowed_cidrs(),
              ElementsAre("10.0.0.0/8"));
  platform_->ClearCalls();
  r = De8v({"cluster", "create", "--control-plane-endpoints-public-endpoint=false",
            "--control-plane-endpoints-public-endpoint-allowed-cidrs", "10.0.0.0/8", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<pb::CreateClusterRequest>(kCreate);
  EXPECT_FALSE(sent.spec().control_plane().endpoints().has_public_endpoint());
}

TEST_F(De8vCommandsTest, ClusterUpdateResetsWhatItsFlagsGiveAsZero) {
  constexpr char kUpdate[] = "/quorix.de8v.v1.ClusterService/Update";
  e2e::RunResult r =
      De8v({"cluster", "update", kCluster, "--control-plane-version", "1.31", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(ResetMasks(kUpdate), ElementsAre(""));
  auto sent = OnlyRequest<pb::UpdateClusterRequest>(kUpdate);
  EXPECT_EQ(sent.metadata().id(), kCluster);
  EXPECT_EQ(sent.spec().control_plane().version(), "1.31");

  platform_->ClearCalls();
  r = De8v({"cluster", "update", kCluster, "--control-plane-etcd-cluster-size", "0",
            "--control-plane-audit-logs=false", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(ResetMasks(kUpdate),
              ElementsAre("spec.control_plane.(audit_logs,etcd_cluster_size)"));
  sent = OnlyRequest<pb::UpdateClusterRequest>(kUpdate);
  EXPECT_FALSE(sent.spec().control_plane().has_audit_logs());
  // The cluster service has no preflight method: no such flags.
  r = De8v({"cluster", "update", kCluster, "--dry-run"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("unknown flag: --dry-run"));
}

TEST_F(De8vCommandsTest, NodeGroupCreateWithoutATerminalWarnsOfTheApprovalAndProceeds) {
  platform_->Respond(kPreflight, Report(pbc::PreflightCheckDiagnostic::WARNING, true));
  e2e::RunResult r = De8v(NodeGroupCreate({}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "gpu\n");
  EXPECT_THAT(r.err, HasSubstr("Warning: quota is nearly used up (spec.fixed_node_count)\n"
                               "2 of 3 nodes left\n"));
  EXPECT_THAT(r.err, HasSubstr(kApprovalWarning));
  // The check came first, with the create's own request.
  std::vector<std::string> methods = Methods();
  ASSERT_GE(methods.size(), 2u);
  EXPECT_EQ(methods[0], kPreflight);
  EXPECT_EQ(methods[1], kNodeGroupCreate);
  auto check = OnlyRequest<pb::PreflightCheckNodeGroupRequest>(kPreflight);
  EXPECT_EQ(check.context().action(), pbc::PreflightCheckContext::CREATE);
  EXPECT_EQ(check.context().tool(), "cli");
  EXPECT_EQ(check.metadata().parent_id(), kCluster);
  EXPECT_EQ(check.metadata().name(), "gpu");
  EXPECT_EQ(check.spec().fixed_node_count(), 3);
  EXPECT_EQ(check.spec().template_().resources().preset(), "1gpu");
  EXPECT_TRUE(ResetMasks(kPreflight).empty());
  auto sent = OnlyRequest<pb::CreateNodeGroupRequest>(kNodeGroupCreate);
  EXPECT_EQ(sent.spec().fixed_node_count(), 3);
  EXPECT_FALSE(sent.spec().template_().has_boot_disk());
  EXPECT_FALSE(sent.spec().has_strategy());

  // With --auto-approve there is nothing to warn of.
  platform_->ClearCalls();
  platform_->Respond(kPreflight, Report(pbc::PreflightCheckDiagnostic::WARNING, true));
  r = De8v(NodeGroupCreate({"--auto-approve"}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("requires user approval")));
  EXPECT_EQ(platform_->Calls(kNodeGroupCreate).size(), 1u);
}

TEST_F(De8vCommandsTest, NodeGroupCreateStopsWhereTheCheckSays) {
  struct Case {
    std::string name;
    std::vector<std::string> flags;
    int exit_code;
    bool created;
  };
  // An error diagnostic stops the create; a dry run prints the report and creates nothing;
  // a skipped check is not made.
  const Case cases[] = {
      {"error", {}, 3, false},
      {"dry run", {"--dry-run", "--format", "yaml"}, 3, false},
      {"skipped", {"--no-preflight-check"}, 0, true},
  };
  for (const Case& c : cases) {
    platform_->ClearCalls();
    if (!c.created)
      platform_->Respond(kPreflight, Report(pbc::PreflightCheckDiagnostic::ERROR, false));
    e2e::RunResult r = De8v(NodeGroupCreate(c.flags));
    EXPECT_EQ(r.exit_code, c.exit_code) << c.name << "\n" << r.err;
    EXPECT_EQ(platform_->Calls(kNodeGroupCreate).size(), c.created ? 1u : 0u) << c.name;
    if (c.created) {
      EXPECT_TRUE(platform_->Calls(kPreflight).empty()) << c.name;
      continue;
    }
    EXPECT_THAT(r.err, HasSubstr("Error: quota is nearly used up (spec.fixed_node_count)\n"))
        << c.name;
    EXPECT_THAT(r.err, HasSubstr("Error: preflight check failed\n")) << c.name;
  }
  // A dry run of a check without errors prints the whole report and succeeds.
  platform_->ClearCalls();
  platform_->Respond(kPreflight, Report(pbc::PreflightCheckDiagnostic::WARNING, true));
  e2e::RunResult r = De8v(e2e::Words(NodeGroupCreate({"--dry-run"}), {"--format", "json"}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"requires_user_approval\": true"));
  EXPECT_THAT(r.err, Not(HasSubstr("requires user approval")));
  EXPECT_TRUE(platform_->Calls(kNodeGroupCreate).empty());
}

TEST_F(De8vCommandsTest, AServiceWithoutTheCheckCreatesAndADryRunSaysSo) {
  platform_->FailWith(kPreflight, grpc::StatusCode::UNIMPLEMENTED, "unknown method");
  e2e::RunResult r = De8v(NodeGroupCreate({"--dry-run"}));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_EQ(r.err, kNoCheckWarning);
  EXPECT_TRUE(platform_->Calls(kNodeGroupCreate).empty());

  platform_->FailWith(kPreflight, grpc::StatusCode::UNIMPLEMENTED, "unknown method");
  r = De8v(NodeGroupCreate({}));
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "gpu\n");
  EXPECT_THAT(r.err, Not(HasSubstr("preflight")));
  EXPECT_EQ(platform_->Calls(kNodeGroupCreate).size(), 1u);

  // Any other failure of the check is one of an auxiliary call.
  platform_->ClearCalls();
  platform_->FailWith(kPreflight, grpc::StatusCode::PERMISSION_DENIED, "not yours");
  r = De8v(NodeGroupCreate({}));
  EXPECT_EQ(r.exit_code, 55) << r.err;  // PermissionDenied's 15 raised by 40
  EXPECT_THAT(r.err, HasSubstr("preflight check failed: "));
  EXPECT_TRUE(platform_->Calls(kNodeGroupCreate).empty());
}

TEST_F(De8vCommandsTest, NodeGroupUpdateChecksWithTheUpdatesMaskAndMetadata) {
  // A profile whose parent is a cluster: the update's check still carries no parent.
  cli_.WriteConfig(e2e::DevProfileConfig(kCluster));
  e2e::RunResult r =
      De8v({"node-group", "update", kNodeGroup, "--fixed-node-count", "4", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto check = OnlyRequest<pb::PreflightCheckNodeGroupRequest>(kPreflight);
  EXPECT_EQ(check.context().action(), pbc::PreflightCheckContext::UPDATE);
  EXPECT_EQ(check.metadata().id(), kNodeGroup);
  EXPECT_EQ(check.metadata().parent_id(), "");
  EXPECT_EQ(check.spec().fixed_node_count(), 4);
  // Patch mode: the check and the update carry the same (empty) mask.
  EXPECT_THAT(ResetMasks(kPreflight), ElementsAre(""));
  EXPECT_THAT(ResetMasks(kNodeGroupUpdate), ElementsAre(""));

  // Full mode: the check carries the mask the whole request implies.
  platform_->ClearCalls();
  r = De8v(
      {"node-group", "update", "-", "--async"},
      R"({"metadata":{"id":"mk8snodegroup-e00g1","parent_id":"mk8scluster-e00c1"},)"
      R"("spec":{"fixed_node_count":5,"template":{"resources":{"platform":"p","preset":"x"}}}})");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> masks = ResetMasks(kPreflight);
  ASSERT_EQ(masks.size(), 1u);
  EXPECT_THAT(masks[0], HasSubstr("resource_version"));
  EXPECT_THAT(masks[0], Not(HasSubstr("fixed_node_count")));

  // What needs a recreation stops the update, even when approved.
  platform_->ClearCalls();
  platform_->Respond(kPreflight,
                     Report(pbc::PreflightCheckDiagnostic::WARNING, false, "spec.template.os"));
  r = De8v({"node-group", "update", kNodeGroup, "--template-os", "ubuntu24.04", "--auto-approve"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Warning: quota is nearly used up"));
  EXPECT_THAT(r.err, HasSubstr("cannot update the resource: recreation is required for "
                               "spec.template.os"));
  EXPECT_TRUE(platform_->Calls(kNodeGroupUpdate).empty());

  // A dry run prints the report and shows no diff.
  platform_->ClearCalls();
  r = De8v({"node-group", "update", kNodeGroup, "--fixed-node-count", "6", "--dry-run", "--diff",
            "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, Not(HasSubstr("Examine the update")));
  EXPECT_TRUE(platform_->Calls(kNodeGroupUpdate).empty());
}

TEST_F(De8vCommandsTest, PreflightCheckPrintsWhatThePlatformAnswers) {
  platform_->Respond(kPreflight, Report(pbc::PreflightCheckDiagnostic::ERROR, true, "spec"));
  e2e::RunResult r = De8v({"node-group", "preflight-check", kNodeGroup, "--context-tool", "cli",
                           "--autoscaling-min-node-count", "2", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"summary\": \"quota is nearly used up\""));
  EXPECT_THAT(r.out, HasSubstr("\"requires_user_approval\": true"));
  auto sent = OnlyRequest<pb::PreflightCheckNodeGroupRequest>(kPreflight);
  EXPECT_EQ(sent.context().tool(), "cli");
  EXPECT_EQ(sent.context().action(), pbc::PreflightCheckContext::UNSPECIFIED);
  EXPECT_EQ(sent.metadata().id(), kNodeGroup);
  EXPECT_TRUE(sent.spec().has_autoscaling());
  EXPECT_EQ(sent.spec().autoscaling().min_node_count(), 2);

  platform_->ClearCalls();
  r = De8v({"node-group", "preflight-check", "--context-action", " CREATE "});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<pb::PreflightCheckNodeGroupRequest>(kPreflight).context().action(),
            pbc::PreflightCheckContext::CREATE);
  r = De8v({"node-group", "preflight-check", "--context-action", "destroy"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("Possible values: unspecified|create|update|delete|recreate"));
}

TEST_F(De8vCommandsTest, UpgradeSelectsTheEmptyMember) {
  constexpr char kUpgrade[] = "/quorix.de8v.v1.NodeGroupService/Upgrade";
  e2e::RunResult r = De8v({"node-group", "upgrade", kNodeGroup, "--latest-infra-version",
                           "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
  auto sent = OnlyRequest<pb::UpgradeNodeGroupRequest>(kUpgrade);
  EXPECT_EQ(sent.id(), kNodeGroup);
  EXPECT_TRUE(sent.has_latest_infra_version());

  platform_->ClearCalls();
  r = De8v({"node-group", "upgrade", kNodeGroup, "--latest-infra-version=false", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<pb::UpgradeNodeGroupRequest>(kUpgrade).upgrade_type_case(),
            pb::UpgradeNodeGroupRequest::UPGRADE_TYPE_NOT_SET);
}

// Bad command lines end before any call, as bad input.
TEST_F(De8vCommandsTest, BadCommandLinesAreRefusedBeforeAnyCall) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"cluster", "list-control-plane-versions", "a", "b"},
       "accepts at most 1 arg(s), received 2"},
      {{"node-group", "preflight-check", "a", "b", "c"}, "accepts at most 2 arg(s), received 3"},
      {{"node-group", "create", "--fixed-node-count", "1", "--autoscaling-max-node-count", "2"},
       "only one field from oneOf can be set"},
      {{"node-group", "create", "--template-on-demand=false", "--template-follows-spot-price"},
       "only one field from oneOf can be set"},
      {{"node-group", "create", "--template-boot-disk-type", "ssd"},
       "Possible values: unspecified|network_ssd|network_hdd|network_ssd_io_m3|"
       "network_ssd_non_replicated"},
      {{"node-group", "create", "--template-taints", R"({"key":"a"})"},
       "read protojson from --template-taints"},
      {{"node-group", "create", "--dry-run", "--auto-approve"},
       "if any flags in the group [no-preflight-check dry-run auto-approve] are set none of the "
       "others can be; [auto-approve dry-run] were all set"},
      {{"node-group", "update", kNodeGroup, "--labels", "a=b", "--labels-add", "c=d"},
       "if any flags in the group [labels labels-add] are set none of the others can be"},
      {{"cluster", "operation", "list"}, "required flag(s) \"resource-id\" not set"},
  };
  for (const Case& c : cases) {
    e2e::RunResult r = De8v(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.args[1] << " " << c.args.back() << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args[1];
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(De8vCommandsTest, ValidateOnlyMakesNoCheckAndNoCall) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  e2e::RunResult r = De8v(NodeGroupCreate({}));
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // An update is validated whole: here with what the service requires of it.
  r = De8v({"node-group", "update", "-", "--fixed-node-count", "1"},
           R"({"metadata":{"id":"mk8snodegroup-e00g1","parent_id":"mk8scluster-e00c1"},)"
           R"("spec":{"template":{"resources":{"platform":"p","preset":"x"}}}})");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = De8v({"node-group", "update", kNodeGroup, "--fixed-node-count", "1"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("metadata.parent_id: value is required"));
  r = De8v({"node-group", "get-compatibility-matrix", "--platform", "gpu-h200-sxm"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("validation failed: "));
  EXPECT_TRUE(platform_->Calls().empty());
}

class De8vEditTest : public De8vCommandsTest {
 protected:
  void SetUp() override {
    De8vCommandsTest::SetUp();
    tmp_ = UseTempDir();
  }

  std::string tmp_;
};

TEST_F(De8vEditTest, ADryRunOfAnEditPrintsTheReportAndKeepsTheText) {
  platform_->Respond(kPreflight, Report(pbc::PreflightCheckDiagnostic::WARNING, false));
  const std::string editor =
      WriteEditor("sed -i -E 's/fixed_node_count: \"?2\"?$/fixed_node_count: 7/' \"$f\"");
  e2e::RunResult r = De8v({"node-group", "edit", kNodeGroup, "--editor", editor, "--dry-run"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("summary: quota is nearly used up"));
  EXPECT_THAT(r.err, HasSubstr("A copy of your changes has been stored to"));
  auto check = OnlyRequest<pb::PreflightCheckNodeGroupRequest>(kPreflight);
  EXPECT_EQ(check.context().action(), pbc::PreflightCheckContext::UPDATE);
  EXPECT_EQ(check.spec().fixed_node_count(), 7);
  EXPECT_FALSE(ResetMasks(kPreflight).empty());
  EXPECT_TRUE(platform_->Calls(kNodeGroupUpdate).empty());
  EXPECT_FALSE(std::filesystem::is_empty(tmp_));
}

// The runs on a terminal of their own: the progress display of a cluster create and the
// approval question of a node-group create.
class De8vTerminalTest : public De8vCommandsTest {
 protected:
  void Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {e2e::QuorixBinary(), "de8v"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto s = PtySession::Spawn(
        std::move(argv),
        {.cols = 100,
         .rows = 30,
         .env = {"HOME=" + cli_.Home(), "TERM=xterm-256color", "QUORIX_CLI_TEST=1",
                 "QUORIX_METADATA_HOST=127.0.0.1:1", "QUORIX_IAM_TOKEN=v1.test-token",
                 "XRQ_OVERRIDE_RESOLVERS=*=" + platform_->address(),
                 "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH=" + quorix::testing::TestCA().ca_path},
         .unset_env = {"NO_COLOR", "QUORIX_PROFILE", "QUORIX_AI_ASSISTANT_EXTERNAL_DATA"},
         .cwd = cli_.Home()});
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    session_ = std::move(*s);
  }

  int Finish() {
    auto status = session_->Wait(std::chrono::seconds(30));
    EXPECT_TRUE(status.has_value()) << (status ? "" : status.error().Message());
    if (!status) return -1000;
    if (WIFSIGNALED(*status)) return -WTERMSIG(*status);
    return WEXITSTATUS(*status);
  }

  std::string Text() const { return session_->screen().Text(); }

  std::unique_ptr<PtySession> session_;
};

TEST_F(De8vTerminalTest, ClusterCreateDrawsItsProgress) {
  platform_->SetOperationPolls(3);
  platform_->Delay("/quorix.common.v1.OperationService/Get", std::chrono::milliseconds(150));
  Start({"cluster", "create", "--name", "drawn", "--control-plane-subnet-id", "vpcsubnet-e00s1",
         "--format", "jsonpath={.metadata.name}"});
  ASSERT_TRUE(session_->WaitForText("Waiting for operation operation-")) << Text();
  EXPECT_EQ(Finish(), 0) << Text();
  EXPECT_THAT(Text(), HasSubstr("waiting for operation \"operation-"));
  EXPECT_THAT(Text(), HasSubstr("Operation completed successfully: operation-"));
  EXPECT_THAT(Text(), ::testing::EndsWith("\ndrawn"));
}

TEST_F(De8vTerminalTest, NodeGroupCreateAsksForTheApprovalTheReportRequires) {
  platform_->Respond(kPreflight, Report(pbc::PreflightCheckDiagnostic::WARNING, true));
  Start(NodeGroupCreate({"--no-progress"}));
  ASSERT_TRUE(session_->WaitForText("Approve the operation? [y/N]:")) << Text();
  EXPECT_THAT(Text(), HasSubstr("Warning: quota is nearly used up (spec.fixed_node_count)"));
  ASSERT_TRUE(session_->Send("y\r").has_value());
  EXPECT_EQ(Finish(), 0) << Text();
  EXPECT_THAT(Text(), ::testing::EndsWith("\ngpu"));
  EXPECT_EQ(platform_->Calls(kNodeGroupCreate).size(), 1u);

  // An empty answer declines: nothing is created.
  platform_->ClearCalls();
  platform_->Respond(kPreflight, Report(pbc::PreflightCheckDiagnostic::WARNING, true));
  Start(NodeGroupCreate({"--no-progress"}));
  ASSERT_TRUE(session_->WaitForText("Approve the operation? [y/N]:")) << Text();
  ASSERT_TRUE(session_->Send("\r").has_value());
  EXPECT_EQ(Finish(), 6) << Text();
  EXPECT_THAT(Text(), HasSubstr("Error: operation cancelled"));
  EXPECT_TRUE(platform_->Calls(kNodeGroupCreate).empty());
}

}  // namespace
}  // namespace quorix::cli::generated::de8v::v1::commands_e2e
