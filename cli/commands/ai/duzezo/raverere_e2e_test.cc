// `ai duzezo create --from-job` through the real binary against the fake platform, whose
// job service hides sensitive values unless asked for them: a failed job becomes a Duzezo
// (the request against its golden file, the summary block), inline credentials are refused,
// secret references kept, and the files the request injects run with sh as they would in
// the container.
#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/commands/ai/common/duzezo/testing/failed_job.h"
#include "cli/commands/ai/common/duzezo/testing/shell_run.h"
#include "quorix/ai/v1/duzezo_service.pb.h"
#include "quorix/compute/v1/platform.pb.h"
#include "quorix/keepcask/v1/secret.pb.h"
#include "tests/buildtree/build_tree.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::ai {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;
namespace pb = ::quorix::ai::v1;

constexpr char kJobProject[] = "project-e00dev0001";
constexpr char kCreateMethod[] = "/quorix.ai.v1.DuzezoService/Create";

pb::Job JobWithId(const std::string& id) {
  pb::Job job = testing::FailedJob(kJobProject);
  job.mutable_metadata()->set_id(id);
  return job;
}

class AiRaverereTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kJobProject));
    cli_.SetEnv("NO_COLOR", "1");
    ::quorix::keepcask::v1::Secret registry;
    registry.mutable_metadata()->set_id("kcsec-e00newreg");
    registry.mutable_metadata()->set_parent_id(kJobProject);
    registry.mutable_metadata()->set_name("new-registry");
    registry.mutable_spec()->set_primary_version_id("kcsecver-e00newreg1");
    platform_->Put(registry);

    pb::Job done = JobWithId("aijob-e00done");
    done.mutable_status()->set_state(pb::JobStatus::COMPLETED);
    pb::Job inline_registry = JobWithId("aijob-e00inlinereg");
    inline_registry.mutable_spec()->mutable_registry_credentials()->set_username("robot");
    inline_registry.mutable_spec()->mutable_registry_credentials()->set_password("hunter2");
    inline_registry.mutable_spec()->mutable_registry_credentials()->clear_keepcask_secret_version();
    pb::Job inline_s3 = JobWithId("aijob-e00inlines3");
    auto* keys =
        inline_s3.mutable_spec()->mutable_volumes(1)->mutable_s3_config()->mutable_credentials();
    keys->set_access_key_id("AKIAINLINE");
    keys->set_secret_access_key("s3-secret-key");
    // A job whose command runs anywhere: it prints its words.
    pb::Job runnable = JobWithId("aijob-e00runnable");
    runnable.mutable_spec()->set_container_command("printf");
    runnable.mutable_spec()->set_args("'%s|' --epochs 3 --name 'my run' don't");
    runnable.mutable_spec()->clear_working_dir();
    testing::ServeJobs(
        *platform_, {testing::FailedJob(kJobProject), done, inline_registry, inline_s3, runnable});
  }

  static std::string IdIn(const std::string& text) {
    const std::string label = "Duzezo ID: ";
    auto at = text.find(label);
    if (at == std::string::npos) return "";
    at += label.size();
    return text.substr(at, text.find('\n', at) - at);
  }

  std::vector<int> JobViews() {
    std::vector<int> views;
    for (const auto& call : platform_->Calls(testing::kJobGet)) {
      views.push_back(static_cast<const pb::GetJobRequest&>(*call.request).view());
    }
    return views;
  }
};

TEST_F(AiRaverereTest, AFailedJobBecomesADuzezo) {
  e2e::RunResult r = cli_.Run(
      {"ai", "duzezo", "create", "--from-job", testing::kFailedJobId, "--name", "train-debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string id = IdIn(r.out);
  ASSERT_THAT(id, MatchesRegex("duzezo-[a-z0-9]+")) << r.out;
  EXPECT_THAT(r.out, StartsWith("Duzezo ID: " + id +
                                "\n"
                                "RaverEre source Job: aijob-e00failed\n"
                                "Persistent workspace: /workspace\n"
                                "Original command: /quorix-raverere/original-command.sh\n"
                                "Editable command: /workspace/raverere/command.sh\n"
                                "Failure details: /quorix-raverere/failure.json\n"
                                "Sanitized rerun baseline: /quorix-raverere/rerun-job.json\n"
                                "Editable rerun manifest: /workspace/raverere/rerun-job.json\n"
                                "Run editable command after SSH: sh /quorix-raverere/raverere run\n"
                                "Duzezo created successfully.\n"));
  // Read twice: its plain variable and its file are hidden in the default view.
  EXPECT_THAT(JobViews(), ::testing::ElementsAre(0, pb::GetJobRequest::SECRET));

  auto sent = OnlyRequest<pb::CreateDuzezoRequest>(kCreateMethod);
  std::string text;
  google::protobuf::TextFormat::PrintToString(sent, &text);
  EXPECT_EQ(text,
            quorix::testing::Golden(quorix::testing::SourceTreePath(QUORIX_AI_DUZEZO_TESTDATA),
                                    "raverere.textproto", text));
  // The real values and the references; no stand-in of the hidden ones anywhere, not even
  // in the rerun manifest the Duzezo carries.
  EXPECT_THAT(text, Not(HasSubstr("HIDDEN")));
  const pb::DuzezoSpec& spec = sent.spec();
  ASSERT_THAT(spec.environment_variables(), SizeIs(2));
  EXPECT_EQ(spec.environment_variables(0).value(), "3");
  EXPECT_EQ(spec.environment_variables(1).value(), "");
  EXPECT_EQ(spec.environment_variables(1).keepcask_secret().secret_id(), "kcsec-e00wandb");
  EXPECT_EQ(spec.environment_variables(1).keepcask_secret().version_id(), "kcsecver-e00wandb1");
  EXPECT_EQ(spec.volumes(1).s3_config().keepcask_secret().version_id(), "kcsecver-e00s31");
  EXPECT_EQ(spec.registry_credentials().keepcask_secret_version(), "kcsecver-e00reg1");
  EXPECT_EQ(spec.injected_files(0).content(), "lr: 0.1\n");
}

TEST_F(AiRaverereTest, TheInjectedFilesRunAsInTheContainer) {
  // The workspace in a scratch directory, and the RaverEre directory moved there too.
  testing::ScratchDir root("e2e");
  const std::string ws = root.Path("ws");
  e2e::RunResult r = cli_.Run({"ai", "duzezo", "create", "--from-job", "aijob-e00runnable",
                               "--workspace-path", ws, "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Persistent workspace: " + ws + "\n"));
  EXPECT_THAT(r.out, HasSubstr("Editable command: " + ws + "/raverere/command.sh\n"));
  auto sent = OnlyRequest<pb::CreateDuzezoRequest>(kCreateMethod);
  EXPECT_THAT(sent.metadata().name(), MatchesRegex("train-raverere-[a-z0-9]{10}"));
  const std::string dir = root.Path("quorix-raverere");
  for (const auto& file : sent.spec().injected_files()) {
    std::string content = file.content();
    std::string path = file.container_path();
    if (path.starts_with("/quorix-raverere/")) {
      path = root.Path(path.substr(1));
      // What stands for the container's root here.
      for (size_t at = content.find(" /quorix-raverere/"); at != std::string::npos;
           at = content.find(" /quorix-raverere/", at + 1)) {
        content.replace(at + 1, 16, dir);
      }
    } else {
      path = root.Path("elsewhere" + path);
    }
    root.Write(path.substr(root.Path().size() + 1), content, 0444);
  }

  testing::ShellResult run = root.Run({"sh", dir + "/raverere", "run"}, root.Path("home"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "--epochs|3|--name|my run|don't|");
  EXPECT_THAT(run.err, HasSubstr("Running editable Job command from " + ws +
                                 "/raverere/command.sh:\n  #!/bin/sh\n  printf '%s|' --epochs 3 "
                                 "--name 'my run' \"don't\"\n"));
  EXPECT_THAT(run.err, HasSubstr("RaverEre command exited with status 0\n"));
  EXPECT_EQ(root.Read("ws/raverere/rerun-job.json"), root.Read("quorix-raverere/rerun-job.json"));

  // The container's own start command: sh -c with the bootstrap, then an idle loop.
  EXPECT_EQ(sent.spec().container_command(), "sh");
  EXPECT_THAT(sent.spec().args(), StartsWith("-c \"mkdir -p " + ws + "/raverere || exit $?\n"));
  EXPECT_THAT(sent.spec().args(), HasSubstr("\nwhile :; do sleep 3600; done\""));
}

TEST_F(AiRaverereTest, RefusalsBeforeAnyCreate) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {{"--from-job", "aijob-e00done"}, "Error: job \"aijob-e00done\" is not failed\n"},
           {{"--from-job", "aijob-e00inlinereg"},
            "Error: source job \"aijob-e00inlinereg\" uses inline registry credentials, which "
            "cannot be copied safely to a Duzezo; use --registry-secret\n"},
           {{"--from-job", "aijob-e00inlines3"},
            "Error: source job S3 volume \"/ckpt\" uses inline credentials, which cannot be "
            "copied safely to a Duzezo; migrate it to a KeepCask secret\n"},
           {{"--from-job", testing::kFailedJobId, "--workspace-path", "/data/ws"},
            "Error: --workspace-path \"/data/ws\" overlaps volume path \"/data\"; choose a "
            "non-overlapping absolute path\n"},
           {{"--from-job", testing::kFailedJobId, "--template", "jupyter"},
            "Error: the image is declared by the template; do not set --image with --template\n"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    e2e::RunResult r = cli_.Run(e2e::Words({"ai", "duzezo", "create"}, c.args));
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.error));
    EXPECT_THAT(r.err, Not(HasSubstr("hunter2")));
    EXPECT_THAT(r.out, IsEmpty());
  }
  e2e::RunResult missing = cli_.Run({"ai", "duzezo", "create", "--from-job", "aijob-e00missing"});
  EXPECT_NE(missing.exit_code, 0);
  EXPECT_THAT(missing.err, HasSubstr("Error: get source job \"aijob-e00missing\": "));
  EXPECT_THAT(platform_->Calls(kCreateMethod), IsEmpty());
}

TEST_F(AiRaverereTest, ANewImageOrRegistrySecretLeavesTheJobsCredentialsAlone) {
  struct Case {
    std::vector<std::string> args;
    std::string registry_version;
  };
  for (const Case& c : std::vector<Case>{
           {{"--image", "ubuntu:24.04"}, ""},
           {{"--registry-secret", "new-registry"}, "kcsecver-e00newreg1"},
       }) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    platform_->ClearCalls();
    e2e::RunResult r = cli_.Run(e2e::Words(
        {"ai", "duzezo", "create", "--from-job", "aijob-e00inlinereg", "--dry-run"}, c.args));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto sent = OnlyRequest<pb::CreateDuzezoRequest>(kCreateMethod);
    EXPECT_TRUE(sent.dry_run());
    EXPECT_EQ(sent.spec().registry_credentials().keepcask_secret_version(), c.registry_version);
  }
}

}  // namespace
}  // namespace quorix::cli::ai
