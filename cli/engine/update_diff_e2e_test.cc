// The diff that update --diff and edit show before they send, in the real binary against
// the fake platform: coloured as the run's lines are (NO_COLOR wins over --color, on a
// terminal and with output to a pipe alike; the question stays bold), and every secret
// of either side hidden, a changed one a changed line, while the update sends the value.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "quorix/applications/v1alpha1/k8s_release.pb.h"
#include "quorix/applications/v1alpha1/k8s_release_service.pb.h"
#include "quorix/compute/v1/disk.pb.h"
#include "quorix/compute/v1/instance.pb.h"
#include "quorix/compute/v1/instance_service.pb.h"
#include "quorix/de8v/v1/node_group.pb.h"
#include "quorix/de8v/v1/node_group_service.pb.h"
#include "quorix/iam/v1/invitation.pb.h"
#include "quorix/iam/v1/invitation_service.pb.h"
#include "quorix/msp/postgresql/v1alpha1/cluster.pb.h"
#include "quorix/msp/postgresql/v1alpha1/cluster_service.pb.h"
#include "quorix/storage/v1/transfer.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/pty/pty_session.h"

namespace quorix::cli::engine::update_diff_e2e {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kProject[] = "project-e00one0001";
constexpr char kDisk[] = "computedisk-e00d1";
constexpr char kInstance[] = "computeinstance-e00i1";
constexpr char kCluster[] = "postgresql-e00c1";
constexpr char kInvitation[] = "invitation-e00v1";
constexpr char kNodeGroup[] = "mk8snodegroup-e00g1";
constexpr char kRelease[] = "k8srelease-e00r1";
constexpr char kTransfer[] = "storagetransfer-e00t1";
constexpr char kOldUserData[] = "userdata-OLD-7f3";
constexpr char kOldEmail[] = "old.secret@example.com";
constexpr char kHeading[] = "Examine the update to be performed:";

class UpdateDiffE2eTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    PutResources();
  }

  // The stored resources as each case starts from them.
  void PutResources() {
    ::quorix::compute::v1::Disk disk;
    disk.mutable_metadata()->set_id(kDisk);
    disk.mutable_metadata()->set_parent_id(kProject);
    disk.mutable_metadata()->set_name("disk-1");
    disk.mutable_spec()->set_size_gibibytes(8);
    platform_->Put(disk);

    ::quorix::compute::v1::Instance instance;
    instance.mutable_metadata()->set_id(kInstance);
    instance.mutable_metadata()->set_parent_id(kProject);
    instance.mutable_metadata()->set_name("vm-1");
    instance.mutable_spec()->mutable_resources()->set_platform("cpu-e2");
    instance.mutable_spec()->mutable_resources()->set_preset("2vcpu-8gb");
    instance.mutable_spec()->set_cloud_init_user_data(kOldUserData);
    platform_->Put(instance);

    ::quorix::msp::postgresql::v1alpha1::Cluster cluster;
    cluster.mutable_metadata()->set_id(kCluster);
    cluster.mutable_metadata()->set_parent_id(kProject);
    cluster.mutable_metadata()->set_name("main-db");
    cluster.mutable_spec()->set_network_id("vpcnetwork-e00n1");
    cluster.mutable_spec()->mutable_bootstrap()->set_user_name("owner");
    platform_->Put(cluster);

    ::quorix::iam::v1::Invitation invitation;
    invitation.mutable_metadata()->set_id(kInvitation);
    invitation.mutable_metadata()->set_parent_id(kProject);
    invitation.mutable_spec()->set_description("for the team");
    invitation.mutable_spec()->set_email(kOldEmail);
    platform_->Put(invitation);

    ::quorix::de8v::v1::NodeGroup group;
    group.mutable_metadata()->set_id(kNodeGroup);
    group.mutable_metadata()->set_parent_id("mk8scluster-e00c1");
    group.mutable_metadata()->set_name("workers");
    group.mutable_spec()->set_fixed_node_count(2);
    group.mutable_spec()->mutable_template_()->set_cloud_init_user_data(kOldUserData);
    platform_->Put(group);

    ::quorix::applications::v1alpha1::K8sRelease release;
    release.mutable_metadata()->set_id(kRelease);
    release.mutable_metadata()->set_parent_id(kProject);
    release.mutable_spec()->set_cluster_id("mk8scluster-e00c1");
    release.mutable_spec()->set_application_name("app");
    platform_->Put(release);

    ::quorix::storage::v1::Transfer transfer;
    transfer.mutable_metadata()->set_id(kTransfer);
    transfer.mutable_metadata()->set_parent_id(kProject);
    transfer.mutable_metadata()->set_name("copy");
    auto* source = transfer.mutable_spec()->mutable_source()->mutable_s3_compatible();
    source->set_endpoint("https://s3.example.com");
    source->set_bucket_name("from");
    source->mutable_access_key()->set_access_key_id("AKID1");
    source->mutable_access_key()->set_secret_access_key("old-s3-secret");
    platform_->Put(transfer);
  }
};

// A run whose output is a pipe: the switch colours the diff unless NO_COLOR is non-empty;
// the question is bold by the switch alone.
TEST_F(UpdateDiffE2eTest, ColoursAsTheRunsLinesWhereverTheOutputGoes) {
  struct Case {
    const char* name;
    std::vector<std::string> flags;
    std::optional<std::string> no_color;
    bool coloured;
    bool bold_question;
  } cases[] = {
      {"no switch", {}, std::nullopt, false, false},
      {"--color", {"--color"}, std::nullopt, true, true},
      {"--color, NO_COLOR=1", {"--color"}, "1", false, true},
      {"--color, NO_COLOR empty", {"--color"}, "", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cli_.SetEnv("NO_COLOR", c.no_color);
    std::vector<std::string> args = {"compute", "disk", "update", kDisk, "--name", "d2", "--diff"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    e2e::RunResult r = cli_.Run(args, "n\n");
    EXPECT_EQ(r.exit_code, 6) << r.err;
    EXPECT_THAT(r.out, HasSubstr(kHeading));
    if (c.coloured) {
      EXPECT_THAT(r.out, HasSubstr("\x1b[96;1mExamine the update to be performed:\x1b[0m\n"));
      EXPECT_THAT(r.out, HasSubstr("\x1b[31m-  name: disk-1\x1b[0m\n"));
      EXPECT_THAT(r.out, HasSubstr("\x1b[32m+  name: d2\x1b[0m\n"));
      EXPECT_THAT(r.out, HasSubstr("\x1b[93m@@ "));
    } else {
      EXPECT_THAT(r.out, HasSubstr("\n-  name: disk-1\n+  name: d2\n"));
      EXPECT_THAT(r.out, Not(HasSubstr("\x1b[9")));
      EXPECT_THAT(r.out, Not(HasSubstr("\x1b[3")));
    }
    EXPECT_EQ(r.out.find("\x1b[1mDo you want to perform this update?") != std::string::npos,
              c.bold_question);
    EXPECT_TRUE(platform_->Calls("/quorix.compute.v1.DiskService/Update").empty());
  }
}

// On a terminal the switch is on by default: NO_COLOR leaves the diff and the error line
// plain, and only the question bold.
TEST_F(UpdateDiffE2eTest, OnATerminalNoColorLeavesOnlyTheQuestionBold) {
  for (const bool no_color : {false, true}) {
    SCOPED_TRACE(no_color ? "NO_COLOR=1" : "no NO_COLOR");
    std::vector<std::string> env = cli_.TerminalEnvironment("xterm-256color");
    if (no_color) env.push_back("NO_COLOR=1");
    auto s = quorix::testing::PtySession::Spawn(
        {e2e::QuorixBinary(), "compute", "disk", "update", kDisk, "--name", "d2", "--diff"},
        {.cols = 200, .env = env, .unset_env = {"NO_COLOR"}, .cwd = cli_.Home()});
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    ASSERT_TRUE((*s)->WaitForText("Do you want to perform this update?"));
    ASSERT_TRUE((*s)->Send("n\r").has_value());
    auto status = (*s)->Wait(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 6);
    const std::string& out = (*s)->output();
    EXPECT_THAT(out, HasSubstr("\x1b[1mDo you want to perform this update?"));
    if (no_color) {
      EXPECT_THAT(out, HasSubstr(std::string(kHeading) + "\r\n"));
      EXPECT_THAT(out, HasSubstr("\r\n-  name: disk-1\r\n+  name: d2\r\n"));
      EXPECT_THAT(out, HasSubstr("\r\nError: update cancelled"));
      EXPECT_THAT(out, Not(HasSubstr("\x1b[9")));
      EXPECT_THAT(out, Not(HasSubstr("\x1b[3")));
    } else {
      EXPECT_THAT(out, HasSubstr("\x1b[96;1m" + std::string(kHeading)));
      EXPECT_THAT(out, HasSubstr("\x1b[32m+  name: d2\x1b[0m"));
    }
  }
}

// Each update's diff shows its secrets as "**HIDDEN**", a changed one as a changed line,
// never their values; confirmed, the update sends the value given.
TEST_F(UpdateDiffE2eTest, UpdatesHideTheSecretsOfBothSides) {
  const std::string file = cli_.HomePath("instance.yaml");
  std::ofstream(file) << "metadata:\n  id: " << kInstance << "\n  parent_id: " << kProject
                      << "\n  name: vm-1\nspec:\n  resources:\n    platform: cpu-e2\n"
                         "    preset: 2vcpu-8gb\n  cloud_init_user_data: userdata-NEW-9c1\n";
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::vector<std::string> shown;
    std::vector<std::string> secrets;
  } cases[] = {
      {"a password the service never returns",
       {"msp", "postgresql", "v1alpha1", "cluster", "update", kCluster, "--bootstrap-user-password",
        "s3cr3tPW"},
       {"\n+    user_password: '**HIDDEN**'\n"},
       {"s3cr3tPW"}},
      {"changed user data",
       {"compute", "instance", "update", kInstance, "--cloud-init-user-data", "userdata-NEW-9c1"},
       {"\n-  cloud_init_user_data: '**HIDDEN**'\n+  cloud_init_user_data: '**HIDDEN** "
        "(changed)'\n"},
       {kOldUserData, "userdata-NEW-9c1"}},
      {"changed user data as JSON",
       {"compute", "instance", "update", kInstance, "--cloud-init-user-data", "userdata-NEW-9c1",
        "--format", "json"},
       {"\n-    \"cloud_init_user_data\": \"**HIDDEN**\"\n+    \"cloud_init_user_data\": "
        "\"**HIDDEN** (changed)\"\n"},
       {kOldUserData, "userdata-NEW-9c1"}},
      {"changed user data from a file",
       {"compute", "instance", "update", "--file", file},
       {"+  cloud_init_user_data: '**HIDDEN** (changed)'\n"},
       {kOldUserData, "userdata-NEW-9c1"}},
      {"emptied user data in patch mode",
       {"compute", "instance", "update", kInstance, "--cloud-init-user-data", "", "--patch"},
       {"\n-  cloud_init_user_data: '**HIDDEN**'\n"},
       {kOldUserData}},
      {"a changed email",
       {"iam", "invitation", "update", kInvitation, "--email", "new.secret@example.com"},
       {"+  email: '**HIDDEN** (changed)'\n"},
       {kOldEmail, "new.secret@example.com"}},
      {"untouched user data beside a change",
       {"de8v", "node-group", "update", kNodeGroup, "--fixed-node-count", "3"},
       {"\n-  fixed_node_count: \"2\"\n+  fixed_node_count: \"3\"\n",
        "    cloud_init_user_data: '**HIDDEN**'\n"},
       {kOldUserData}},
      {"a changed access key secret",
       {"storage", "transfer", "update", kTransfer,
        "--source-s3-compatible-access-key-secret-access-key", "new-s3-secret"},
       {"+        secret_access_key: '**HIDDEN** (changed)'\n"},
       {"old-s3-secret", "new-s3-secret"}},
      {"release values and set",
       {"applications", "v1alpha1", "k8s-release", "update", kRelease, "--values", "v-secret",
        "--set", "password=set-secret"},
       {"+  values: '**HIDDEN**'\n", "+  set:\n+    '**HIDDEN**': '**HIDDEN**'\n"},
       {"v-secret", "set-secret", "password"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform_->ClearCalls();
    PutResources();
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--diff", "--async"});
    e2e::RunResult r = cli_.Run(args, "y\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    for (const std::string& part : c.shown) EXPECT_THAT(r.out, HasSubstr(part));
    for (const std::string& secret : c.secrets) {
      EXPECT_THAT(r.out, Not(HasSubstr(secret)));
      EXPECT_THAT(r.err, Not(HasSubstr(secret)));
    }
  }
  const auto sent = OnlyRequest<::quorix::applications::v1alpha1::UpdateK8sReleaseRequest>(
      "/quorix.applications.v1alpha1.K8sReleaseService/Update");
  EXPECT_EQ(sent.spec().values(), "v-secret");
  EXPECT_EQ(sent.spec().set().at("password"), "set-secret");
}

// The same secret is no change; a changed one is an update like any other, and the
// service gets its value.
TEST_F(UpdateDiffE2eTest, WhetherAnythingChangesIsDecidedOnTheRealValues) {
  e2e::RunResult r = cli_.Run({"compute", "instance", "update", kInstance, "--cloud-init-user-data",
                               kOldUserData, "--diff"},
                              "y\n");
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_THAT(r.err, HasSubstr("nothing to update"));
  EXPECT_TRUE(platform_->Calls("/quorix.compute.v1.InstanceService/Update").empty());

  r = cli_.Run({"compute", "instance", "update", kInstance, "--cloud-init-user-data",
                "userdata-NEW-9c1", "--diff", "--async"},
               "y\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<::quorix::compute::v1::UpdateInstanceRequest>(
                "/quorix.compute.v1.InstanceService/Update")
                .spec()
                .cloud_init_user_data(),
            "userdata-NEW-9c1");
}

// An edit that changes a secret the service returns shows it changed without its values
// and sends the new one, and so does one that sets a secret; editing something else shows
// the secret as a hidden context line.
TEST_F(UpdateDiffE2eTest, EditsHideTheSecretsOfBothSides) {
  UseTempDir();
  const std::string change_user_data =
      WriteEditor("sed -i -e 's/userdata-OLD-7f3/userdata-NEW-9c1/' \"$f\"", "user-data.sh");
  e2e::RunResult r =
      cli_.Run({"compute", "instance", "edit", kInstance, "--editor", change_user_data}, "y\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\n-  cloud_init_user_data: '**HIDDEN**'\n+  cloud_init_user_data: "
                               "'**HIDDEN** (changed)'\n"));
  const std::string diff = r.out.substr(0, r.out.find("Do you want to perform this update?"));
  EXPECT_THAT(diff, Not(HasSubstr(kOldUserData)));
  EXPECT_THAT(diff, Not(HasSubstr("userdata-NEW-9c1")));
  EXPECT_EQ(OnlyRequest<::quorix::compute::v1::UpdateInstanceRequest>(
                "/quorix.compute.v1.InstanceService/Update")
                .spec()
                .cloud_init_user_data(),
            "userdata-NEW-9c1");

  // A password typed into the edited text shows set, not its value.
  const std::string password = WriteEditor(
      "sed -i -e 's/user_password: \"\"/user_password: edit-s3cret/' \"$f\"", "password.sh");
  r = cli_.Run({"msp", "postgresql", "v1alpha1", "cluster", "edit", kCluster, "--editor", password},
               "y\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\n-    user_password: \"\"\n+    user_password: '**HIDDEN**'\n"));
  EXPECT_THAT(r.out.substr(0, r.out.find("Do you want to perform this update?")),
              Not(HasSubstr("edit-s3cret")));
  EXPECT_EQ(OnlyRequest<::quorix::msp::postgresql::v1alpha1::UpdateClusterRequest>(
                "/quorix.msp.postgresql.v1alpha1.ClusterService/Update")
                .spec()
                .bootstrap()
                .user_password(),
            "edit-s3cret");

  const std::string describe =
      WriteEditor("sed -i -e 's/for the team/for the other team/' \"$f\"", "describe.sh");
  r = cli_.Run({"iam", "invitation", "edit", kInvitation, "--editor", describe}, "y\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string context = r.out.substr(0, r.out.find("Do you want to perform this update?"));
  EXPECT_THAT(context, HasSubstr("+  description: for the other team\n   email: '**HIDDEN**'\n"));
  EXPECT_THAT(context, Not(HasSubstr(kOldEmail)));
  EXPECT_EQ(OnlyRequest<::quorix::iam::v1::UpdateInvitationRequest>(
                "/quorix.iam.v1.InvitationService/Update")
                .spec()
                .email(),
            kOldEmail);
}

}  // namespace
}  // namespace quorix::cli::engine::update_diff_e2e
