// The pickers and the guarded create of `ai create` through the real binary on a
// pseudo-terminal against the fake platform: the tenant's projects, a lone platform taken,
// the presets offered, a given subnet that does not exist corrected, the preflight report
// and the created job's follow-up commands; and a fatal row that leaves the wizard at its
// preview with nothing created.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "quorix/ai/v1/job_service.pb.h"
#include "quorix/compute/v1/platform.pb.h"
#include "quorix/iam/v2/project.pb.h"
#include "quorix/vpc/v1/subnet.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/pty/pty_session.h"

namespace quorix::cli::ai {
namespace {

using quorix::testing::PtySession;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kPickerProject[] = "project-e00picker01";
constexpr char kTenant[] = "tenant-e00picker";
constexpr char kPickerJobCreate[] = "/quorix.ai.v1.JobService/Create";
constexpr char kEnter[] = "\r";
constexpr char kDown[] = "\x1b[B";

class PickersE2eTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kPickerProject));
    cli_.WriteConfig(std::string("default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n"
                                 "        parent-id: ") +
                     kPickerProject + "\n        tenant-id: " + kTenant + "\n");
    PutProject(kPickerProject, "wizard", "eu-north1");
    PutProject("project-e00picker02", "zeta", "");
    compute::v1::Platform platform;
    platform.mutable_metadata()->set_id("computeplatform-e00cpu");
    platform.mutable_metadata()->set_parent_id(kPickerProject);
    platform.mutable_metadata()->set_name("cpu-d3");
    for (auto [name, vcpus] :
         std::vector<std::pair<std::string, int>>{{"4vcpu-16gb", 4}, {"2vcpu-8gb", 2}}) {
      auto* preset = platform.mutable_spec()->add_presets();
      preset->set_name(name);
      preset->mutable_resources()->set_vcpu_count(vcpus);
      preset->mutable_resources()->set_memory_gibibytes(vcpus * 4);
    }
    platform_->Put(platform);
    vpc::v1::Subnet subnet;
    subnet.mutable_metadata()->set_id("vpcsubnet-e00good");
    subnet.mutable_metadata()->set_parent_id(kPickerProject);
    subnet.mutable_metadata()->set_name("main");
    platform_->Put(subnet);
  }

  void PutProject(const std::string& id, const std::string& name, const std::string& region) {
    iam::v2::Project project;
    project.mutable_metadata()->set_id(id);
    project.mutable_metadata()->set_parent_id(kTenant);
    project.mutable_metadata()->set_name(name);
    project.mutable_spec()->set_region(region);
    project.mutable_status()->set_project_state(iam::v2::ProjectStatus::ACTIVE);
    platform_->Put(project);
  }

  // Starts `quorix --no-progress ai create <args>` on a terminal of its own.
  void Start(const std::vector<std::string>& args) {
    const char* path = std::getenv("PATH");
    std::vector<std::string> env = {
        "HOME=" + cli_.Home(),
        std::string("PATH=") + (path != nullptr ? path : "/usr/bin:/bin"),
        "TERM=xterm",
        "NO_COLOR=1",
        "QUORIX_CLI_TEST=1",
        "QUORIX_METADATA_HOST=127.0.0.1:1",
        "QUORIX_IAM_TOKEN=v1.test-token",
        "XRQ_OVERRIDE_RESOLVERS=*=" + platform_->address(),
        "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH=" + quorix::testing::TestCA().ca_path,
    };
    std::vector<std::string> argv = {e2e::QuorixBinary(), "--no-progress", "ai", "create"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto session = PtySession::Spawn(argv, {.cols = 160, .rows = 60, .env = env});
    ASSERT_TRUE(session.has_value()) << session.error().Message();
    pty_ = std::move(*session);
  }

  void See(const std::string& text) {
    ASSERT_TRUE(pty_->WaitForOutput(text, PtySession::Millis(20000)))
        << "never saw " << text << " in:\n"
        << pty_->output();
  }
  void Keys(const std::string& bytes) { ASSERT_TRUE(pty_->Send(bytes)); }

  // (dry runs, real creates) of jobs.
  std::pair<int, int> JobCreates() const {
    std::pair<int, int> counts;
    for (const auto& call : platform_->Calls(kPickerJobCreate)) {
      const auto& request = static_cast<const ::quorix::ai::v1::CreateJobRequest&>(*call.request);
      ++(request.dry_run() ? counts.first : counts.second);
    }
    return counts;
  }

  std::unique_ptr<PtySession> pty_;
};

TEST_F(PickersE2eTest, PickedValuesPassThePreflightAndTheJobIsCreated) {
  ASSERT_NO_FATAL_FAILURE(Start({"--type", "job", "--name", "picked", "--image", "ubuntu:24.04",
                                 "--subnet-id", "vpcsubnet-e00missing"}));
  ASSERT_NO_FATAL_FAILURE(See("Choose project"));
  ASSERT_NO_FATAL_FAILURE(
      See("project-e00picker01 (wizard, region=eu-north1, state=active) "
          "[current]"));
  ASSERT_NO_FATAL_FAILURE(See("project-e00picker02 (zeta, state=active)"));
  ASSERT_NO_FATAL_FAILURE(See("Enter project ID manually"));
  Keys(kEnter);
  // The one platform is taken; its presets are offered, the smallest first.
  ASSERT_NO_FATAL_FAILURE(See("Choose preset"));
  ASSERT_NO_FATAL_FAILURE(See("2vcpu-8gb (2 vCPU, 8 GiB RAM)"));
  Keys(kEnter);
  // The given subnet does not exist: the project's one subnet replaces it.
  ASSERT_NO_FATAL_FAILURE(See("subnet vpcsubnet-e00missing could not be validated: "));
  ASSERT_NO_FATAL_FAILURE(See("Choose action"));
  Keys(kEnter);  // Create
  ASSERT_NO_FATAL_FAILURE(See("Preflight checks:"));
  ASSERT_NO_FATAL_FAILURE(See("  OK Project: using parent project project-e00picker01"));
  // The region came with the chosen project: no lookup was needed.
  ASSERT_NO_FATAL_FAILURE(See("  OK Project region: project region is eu-north1"));
  ASSERT_NO_FATAL_FAILURE(
      See("  OK Subnet: subnet vpcsubnet-e00good is readable in the selected project"));
  ASSERT_NO_FATAL_FAILURE(
      See("  OK Compute resources: platform cpu-d3 and preset 2vcpu-8gb are available"));
  ASSERT_NO_FATAL_FAILURE(
      See("  OK Backend dry-run: backend accepted the request in dry-run mode."));
  ASSERT_NO_FATAL_FAILURE(See("Preflight passed. Submitting create request"));
  ASSERT_NO_FATAL_FAILURE(See("Startup and deploy visibility:"));
  ASSERT_NO_FATAL_FAILURE(See("  Re-check status: quorix ai job get "));
  auto status = pty_->Wait(PtySession::Millis(30000));
  ASSERT_TRUE(status.has_value()) << pty_->output();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << pty_->output();

  EXPECT_EQ(JobCreates(), std::make_pair(1, 1));
  EXPECT_TRUE(platform_->Calls("/quorix.iam.v2.ProjectService/Get").empty());
  for (const auto& call : platform_->Calls(kPickerJobCreate)) {
    const auto& request = static_cast<const ::quorix::ai::v1::CreateJobRequest&>(*call.request);
    EXPECT_EQ(request.metadata().parent_id(), kPickerProject);
    EXPECT_EQ(request.metadata().name(), "picked");
    EXPECT_EQ(request.spec().platform(), "cpu-d3");
    EXPECT_EQ(request.spec().preset(), "2vcpu-8gb");
    EXPECT_EQ(request.spec().subnet_id(), "vpcsubnet-e00good");
  }
}

TEST_F(PickersE2eTest, AFatalRowLeavesTheWizardAtItsPreview) {
  ASSERT_NO_FATAL_FAILURE(
      Start({"--type", "job", "--name", "refused", "--image", "ubuntu", "--parent-id",
             kPickerProject, "--platform", "cpu-d3", "--preset", "huge"}));
  ASSERT_NO_FATAL_FAILURE(See("Choose action"));
  Keys(kEnter);  // Create
  ASSERT_NO_FATAL_FAILURE(
      See("  Fatal Compute resources: preset huge is not available on "
          "platform cpu-d3"));
  ASSERT_NO_FATAL_FAILURE(See("    Suggestion: Choose a preset from the selected platform."));
  ASSERT_NO_FATAL_FAILURE(
      See("  Backend-authoritative Subnet: The backend uses or creates the default subnet in "
          "the workload region."));
  // Back at the preview: the menu again, and this time Cancel.
  const size_t report = pty_->output().find("Preflight checks:");
  ASSERT_TRUE(pty_->WaitFor(
      [&](const auto&) {
        return pty_->output().find("Choose action", report) != std::string::npos;
      },
      PtySession::Millis(20000)))
      << pty_->output();
  Keys(std::string(kDown) + kDown + kEnter);
  ASSERT_NO_FATAL_FAILURE(See("Creation cancelled."));
  auto status = pty_->Wait(PtySession::Millis(30000));
  ASSERT_TRUE(status.has_value()) << pty_->output();
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << pty_->output();
  EXPECT_EQ(JobCreates(), std::make_pair(0, 0));
  EXPECT_THAT(pty_->output(), Not(HasSubstr("Submitting create request")));
}

}  // namespace
}  // namespace quorix::cli::ai
