// `ai create` through the real binary on a real terminal (tmux) against the fake platform:
// a job, an endpoint and a Duzezo created from the first prompt to the created resource,
// the screens read back, and an interrupt that leaves the terminal as it found it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "quorix/ai/v1/duzezo_service.pb.h"
#include "quorix/ai/v1/endpoint_service.pb.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "quorix/compute/v1/platform.pb.h"
#include "quorix/iam/v2/project.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/pty/tmux_session.h"

namespace quorix::cli::ai {
namespace {

using quorix::testing::TmuxSession;
using ::testing::HasSubstr;
using ::testing::MatchesRegex;
namespace pb = ::quorix::ai::v1;

constexpr char kWizardProject[] = "project-e00wizard01";

// Runs the program given after it between two records of the terminal's settings, and ends
// with its exit status.
constexpr char kWrapper[] =
    "stty -g > \"$HOME/stty.before\"; \"$@\"; rc=$?; stty -g > \"$HOME/stty.after\"; exit $rc";

class WizardTmuxTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    if (!TmuxSession::Available()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kWizardProject));
    cli_.SetEnv("NO_COLOR", "1");
    iam::v2::Project project;
    project.mutable_metadata()->set_id(kWizardProject);
    project.mutable_metadata()->set_name("wizard");
    project.mutable_spec()->set_region("eu-north1");
    platform_->Put(project);
    PutPlatform("computeplatform-e00h100", "gpu-h100-sxm",
                {{"8gpu-128vcpu-1600gb", 8, 128}, {"1gpu-16vcpu-200gb", 1, 16}});
    PutPlatform("computeplatform-e00cpu", "cpu-d3", {{"4vcpu-16gb", 0, 4}});
  }

  struct Preset {
    std::string name;
    int gpus;
    int vcpus;
  };
  void PutPlatform(const std::string& id, const std::string& name,
                   const std::vector<Preset>& presets) {
    compute::v1::Platform platform;
    platform.mutable_metadata()->set_id(id);
    platform.mutable_metadata()->set_parent_id(kWizardProject);
    platform.mutable_metadata()->set_name(name);
    for (const Preset& p : presets) {
      auto* preset = platform.mutable_spec()->add_presets();
      preset->set_name(p.name);
      preset->mutable_resources()->set_gpu_count(p.gpus);
      preset->mutable_resources()->set_vcpu_count(p.vcpus);
      preset->mutable_resources()->set_memory_gibibytes(p.vcpus * 4);
    }
    platform_->Put(platform);
  }

  // Starts `quorix ai create <args>` on a terminal of its own.
  void Start(const std::vector<std::string>& args) {
    // tmux's own terminal type stays.
    std::vector<std::string> env = cli_.TerminalEnvironment("");
    std::vector<std::string> argv = {"/bin/sh",           "-c", kWrapper, "sh",
                                     e2e::QuorixBinary(), "ai", "create"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto t = TmuxSession::Start(argv, 160, 60, env);
    ASSERT_TRUE(t.has_value()) << t.error().Message();
    tmux_ = std::move(*t);
  }
  std::string Screen() {
    auto text = tmux_->Capture();
    return text ? *text : text.error().Message();
  }
  // Waits until the screen shows `text`.
  void See(const std::string& text) {
    ASSERT_TRUE(tmux_->WaitForText(text)) << "never saw " << text << " on:\n" << Screen();
  }
  void Keys(const std::vector<std::string>& keys) {
    ASSERT_TRUE(tmux_->SendKeys(keys).has_value());
  }
  void Type(const std::string& text) { ASSERT_TRUE(tmux_->SendText(text).has_value()); }
  int Finish() {
    auto status = tmux_->Wait(TmuxSession::Millis(30000));
    EXPECT_TRUE(status.has_value()) << status.error().Message() << "\n" << Screen();
    return status ? *status : -1;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(cli_.HomePath(name));
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The last request of `method` that was no dry run.
  template <typename T>
  T Created(std::string_view method) {
    T last;
    int real = 0;
    for (const auto& call : platform_->Calls(method)) {
      const auto& request = static_cast<const T&>(*call.request);
      if (!request.dry_run()) {
        last = request;
        ++real;
      }
    }
    EXPECT_EQ(real, 1) << method;
    return last;
  }

  std::unique_ptr<TmuxSession> tmux_;
};

TEST_F(WizardTmuxTest, AJobFromTheFirstPromptToTheCreatedJob) {
  ASSERT_NO_FATAL_FAILURE(Start({}));
  ASSERT_NO_FATAL_FAILURE(See("Choose workload type"));
  Keys({"Enter"});  // Job, the first item
  ASSERT_NO_FATAL_FAILURE(See("Parent project ID"));
  Keys({"Enter"});  // the profile's parent, offered
  ASSERT_NO_FATAL_FAILURE(See("Application name"));
  Keys({"C-u"});
  Type("train-e2e");
  Keys({"Enter"});
  ASSERT_NO_FATAL_FAILURE(See("Container image"));
  Type("ubuntu:24.04");
  Keys({"Enter"});
  ASSERT_NO_FATAL_FAILURE(See("Choose platform"));
  Keys({"Down", "Enter"});  // gpu-h100-sxm, after cpu-d3
  ASSERT_NO_FATAL_FAILURE(See("Choose preset"));
  Keys({"Enter"});  // the smallest first
  ASSERT_NO_FATAL_FAILURE(See("Choose action"));
  const std::string preview = Screen();
  EXPECT_THAT(preview, HasSubstr("  Type:       job"));
  EXPECT_THAT(preview, HasSubstr("  Project:    " + std::string(kWizardProject)));
  EXPECT_THAT(preview, HasSubstr("  Platform:   gpu-h100-sxm"));
  EXPECT_THAT(preview, HasSubstr("  Preset:     1gpu-16vcpu-200gb"));
  EXPECT_THAT(preview, HasSubstr("ai job create --parent-id " + std::string(kWizardProject) +
                                 " --name train-e2e --image ubuntu:24.04"));
  Keys({"Enter"});  // Create
  EXPECT_EQ(Finish(), 0);
  const std::string screen = Screen();
  EXPECT_THAT(screen, HasSubstr("Preflight checks:"));
  EXPECT_THAT(screen, MatchesRegex("(.|\n)*Job ID: [a-z0-9-]+\n(.|\n)*"));
  EXPECT_THAT(screen, HasSubstr("train-e2e"));
  auto sent = Created<pb::CreateJobRequest>("/quorix.ai.v1.JobService/Create");
  EXPECT_EQ(sent.metadata().parent_id(), kWizardProject);
  EXPECT_EQ(sent.metadata().name(), "train-e2e");
  EXPECT_EQ(sent.spec().image(), "ubuntu:24.04");
  EXPECT_EQ(sent.spec().platform(), "gpu-h100-sxm");
  EXPECT_EQ(sent.spec().preset(), "1gpu-16vcpu-200gb");
  EXPECT_EQ(platform_->Count("quorix.ai.v1.Job"), 1u);
  EXPECT_EQ(Read("stty.before"), Read("stty.after"));
}

TEST_F(WizardTmuxTest, AnEndpointWithAGeneratedTokenAfterAnEdit) {
  ASSERT_NO_FATAL_FAILURE(Start({"--type", "endpoint", "--image", "nginx:1.27", "--name", "serve",
                                 "--container-port", "8080", "--platform", "cpu-d3"}));
  ASSERT_NO_FATAL_FAILURE(See("Parent project ID"));
  Keys({"Enter"});
  // cpu-d3 has one preset, taken without asking; the preview comes next.
  ASSERT_NO_FATAL_FAILURE(See("Choose action"));
  EXPECT_THAT(Screen(), HasSubstr("  Auth:       none"));
  Keys({"Down", "Enter"});  // Edit values
  ASSERT_NO_FATAL_FAILURE(See("Choose value to edit"));
  Type("/");
  Type("Auth (--auth)");
  Keys({"Enter"});
  ASSERT_NO_FATAL_FAILURE(See("none (current)"));
  Keys({"Down", "Enter"});  // token
  ASSERT_NO_FATAL_FAILURE(See("will be generated on create"));
  ASSERT_NO_FATAL_FAILURE(See("Choose action"));
  EXPECT_THAT(Screen(), HasSubstr("--auth token"));
  Keys({"Enter"});  // Create
  EXPECT_EQ(Finish(), 0);
  const std::string screen = Screen();
  EXPECT_THAT(screen, MatchesRegex("(.|\n)*Token: [A-Za-z0-9_-]+\n(.|\n)*"));
  EXPECT_THAT(screen, MatchesRegex("(.|\n)*Endpoint ID: [a-z0-9-]+\n(.|\n)*"));
  auto sent = Created<pb::CreateEndpointRequest>("/quorix.ai.v1.EndpointService/Create");
  EXPECT_EQ(sent.metadata().name(), "serve");
  EXPECT_EQ(sent.spec().image(), "nginx:1.27");
  EXPECT_EQ(sent.spec().platform(), "cpu-d3");
  EXPECT_EQ(sent.spec().preset(), "4vcpu-16gb");
  EXPECT_FALSE(sent.spec().auth_token().empty());
  EXPECT_EQ(platform_->Count("quorix.ai.v1.Endpoint"), 1u);
}

TEST_F(WizardTmuxTest, ADuzezoFromAnImageAskedForItsRoutePort) {
  ASSERT_NO_FATAL_FAILURE(Start({"--type", "duzezo"}));
  ASSERT_NO_FATAL_FAILURE(See("Parent project ID"));
  Keys({"Enter"});
  ASSERT_NO_FATAL_FAILURE(See("Application name"));
  Keys({"C-u"});
  Type("dev-box");
  Keys({"Enter"});
  ASSERT_NO_FATAL_FAILURE(See("Choose Duzezo source"));
  Keys({"Down", "Enter"});  // Container image
  // The chosen source keeps its line on the screen; the question below it is the one to
  // wait for, or the image is typed while the menu still reads the keys.
  ASSERT_NO_FATAL_FAILURE(See("Container image (registry/path"));
  Type("jupyter/base-notebook");
  Keys({"Enter"});
  ASSERT_NO_FATAL_FAILURE(See("Primary route port"));
  Keys({"C-u"});
  Type("eighty");
  Keys({"Enter"});
  ASSERT_NO_FATAL_FAILURE(See("Enter a port from 1 to 65535."));
  Keys({"C-u"});
  Type("8888");
  Keys({"Enter"});
  ASSERT_NO_FATAL_FAILURE(See("Choose platform"));
  Keys({"Enter"});  // cpu-d3, its one preset
  ASSERT_NO_FATAL_FAILURE(See("Choose action"));
  const std::string preview = Screen();
  EXPECT_THAT(preview, HasSubstr("  Type:       duzezo"));
  EXPECT_THAT(preview, HasSubstr("  Route port: 8888"));
  EXPECT_THAT(preview, HasSubstr("  Workspace:  /workspace"));
  EXPECT_THAT(preview, HasSubstr("ai duzezo create"));
  Keys({"Enter"});  // Create
  EXPECT_EQ(Finish(), 0);
  EXPECT_THAT(Screen(), MatchesRegex("(.|\n)*Duzezo ID: [a-z0-9-]+\n(.|\n)*"));
  auto sent = Created<pb::CreateDuzezoRequest>("/quorix.ai.v1.DuzezoService/Create");
  EXPECT_EQ(sent.metadata().name(), "dev-box");
  EXPECT_EQ(sent.metadata().parent_id(), kWizardProject);
  EXPECT_EQ(platform_->Count("quorix.ai.v1.Duzezo"), 1u);
}

TEST_F(WizardTmuxTest, CtrlCLeavesTheTerminalAsItWas) {
  ASSERT_NO_FATAL_FAILURE(Start({"--type", "job", "--image", "ubuntu:24.04"}));
  ASSERT_NO_FATAL_FAILURE(See("Parent project ID"));
  Keys({"Enter"});
  ASSERT_NO_FATAL_FAILURE(See("Application name"));
  Type("half-typed");
  Keys({"C-c"});
  EXPECT_EQ(Finish(), 130);
  const std::string before = Read("stty.before");
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before, Read("stty.after"));
  EXPECT_EQ(platform_->Count("quorix.ai.v1.Job"), 0u);
}

TEST_F(WizardTmuxTest, CancelCreatesNothing) {
  ASSERT_NO_FATAL_FAILURE(Start({"--type", "job", "--image", "ubuntu:24.04", "--name", "n",
                                 "--parent-id", kWizardProject, "--platform", "cpu-d3"}));
  ASSERT_NO_FATAL_FAILURE(See("Choose action"));
  Keys({"End", "Enter"});  // Cancel, the last item
  EXPECT_EQ(Finish(), 0);
  EXPECT_THAT(Screen(), HasSubstr("Choose action: Cancel\nCreation cancelled."));
  EXPECT_EQ(platform_->Count("quorix.ai.v1.Job"), 0u);
}

}  // namespace
}  // namespace quorix::cli::ai
