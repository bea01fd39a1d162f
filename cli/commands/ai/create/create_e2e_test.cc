// `ai job create` and `ai endpoint create` through the real binary against the fake
// platform: asynchronous and waited creates, --format, a dry run, failures with their hints
// and exit codes, an endpoint's generated token, and secrets-store references.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorix/ai/v1/endpoint_service.pb.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "quorix/compute/v1/platform.pb.h"
#include "quorix/keepcask/v1/secret.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::ai {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;
namespace pb = ::quorix::ai::v1;

constexpr char kCreateProject[] = "project-e00make0001";
constexpr char kJobCreate[] = "/quorix.ai.v1.JobService/Create";
constexpr char kEndpointCreate[] = "/quorix.ai.v1.EndpointService/Create";

class AiCreateTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kCreateProject));
    cli_.SetEnv("NO_COLOR", "1");
    compute::v1::Platform platform;
    platform.mutable_metadata()->set_id("computeplatform-e00h100");
    platform.mutable_metadata()->set_parent_id(kCreateProject);
    platform.mutable_metadata()->set_name("gpu-h100-sxm");
    for (auto [name, gpus] : {std::pair{"8gpu-128vcpu-1600gb", 8}, {"1gpu-16vcpu-200gb", 1}}) {
      auto* preset = platform.mutable_spec()->add_presets();
      preset->set_name(name);
      preset->mutable_resources()->set_gpu_count(gpus);
      preset->mutable_resources()->set_vcpu_count(16 * gpus);
    }
    platform_->Put(platform);
  }

  void PutSecret(const std::string& id, const std::string& name, const std::string& version) {
    keepcask::v1::Secret secret;
    secret.mutable_metadata()->set_id(id);
    secret.mutable_metadata()->set_parent_id(kCreateProject);
    secret.mutable_metadata()->set_name(name);
    secret.mutable_spec()->set_primary_version_id(version);
    platform_->Put(secret);
  }

  std::string JobId(const std::string& out) {
    auto id_at = out.find("Job ID: ");
    if (id_at == std::string::npos) return "";
    return out.substr(id_at + 8, out.find('\n', id_at) - id_at - 8);
  }
};

TEST_F(AiCreateTest, AsyncPrintsTheIdAndLeavesTheJobToRun) {
  e2e::RunResult r = cli_.Run({"ai", "job", "create", "--image", "ubuntu:24.04", "--async",
                               "--timeout", "2h", "--restart-policy", "on-failure"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, MatchesRegex("Job ID: [a-z]+-[a-z0-9]+\n"));
  EXPECT_EQ(platform_->Count("quorix.ai.v1.Job"), 1u);
  auto sent = OnlyRequest<pb::CreateJobRequest>(kJobCreate);
  EXPECT_EQ(sent.metadata().parent_id(), kCreateProject);
  EXPECT_THAT(sent.metadata().name(), MatchesRegex("job-[a-z0-9]{10}"));
  EXPECT_EQ(sent.spec().platform(), "gpu-h100-sxm");  // the parent's routing code is e00
  EXPECT_EQ(sent.spec().preset(), "1gpu-16vcpu-200gb");
  EXPECT_EQ(sent.spec().timeout().seconds(), 7200);  // the job's --timeout, not the calls'
  EXPECT_EQ(sent.spec().restart_attempts(), -1);
  EXPECT_FALSE(sent.dry_run());
  EXPECT_THAT(platform_->Calls("/quorix.ai.v1.JobService/Get"), IsEmpty());
}

TEST_F(AiCreateTest, WaitsThenShowsTheJobAndItsUsefulCommands) {
  const std::string program = e2e::QuorixBinary();
  e2e::RunResult r = cli_.Run({"ai", "job", "create", "--image", "ubuntu:24.04", "--name", "train",
                               "--container-port", "8080", "--on-demand"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string id = JobId(r.out);
  ASSERT_FALSE(id.empty()) << r.out;
  EXPECT_THAT(r.out, StartsWith("Job ID: " + id + "\nJob created successfully.\nJob:\n"));
  EXPECT_THAT(r.out, HasSubstr("train"));
  EXPECT_THAT(r.out, HasSubstr("On-demand"));
  EXPECT_THAT(r.out, HasSubstr("Useful Commands"));
  EXPECT_THAT(r.out, HasSubstr(program + " ai job get " + id));
  EXPECT_THAT(r.out, HasSubstr(program + " ai job list --parent-id " + kCreateProject));
  EXPECT_THAT(platform_->Calls("/quorix.ai.v1.JobService/Get"), ::testing::SizeIs(1));
}

TEST_F(AiCreateTest, FormatJson) {
  // Waited: the job alone on the output, the ID line on the error stream.
  e2e::RunResult waited =
      cli_.Run({"ai", "job", "create", "--image", "ubuntu", "--name", "train", "--format", "json"});
  ASSERT_EQ(waited.exit_code, 0) << waited.err;
  EXPECT_THAT(waited.out, StartsWith("{\n  \"metadata\": {\n"));
  EXPECT_THAT(waited.out, HasSubstr("\"name\": \"train\""));
  EXPECT_THAT(waited.out, EndsWith("}"));
  EXPECT_THAT(waited.err, HasSubstr("Job ID: "));
  EXPECT_THAT(waited.out, Not(HasSubstr("Useful Commands")));

  // Asynchronous: the whole operation, whose resource_id is the job.
  e2e::RunResult async =
      cli_.Run({"ai", "endpoint", "create", "--image", "nginx", "--async", "--format", "json"});
  ASSERT_EQ(async.exit_code, 0) << async.err;
  EXPECT_THAT(async.out, StartsWith("{\n  \"id\": \""));
  EXPECT_THAT(async.err, MatchesRegex("Endpoint ID: [a-z]+-[a-z0-9]+\n"));
  const std::string id = async.err.substr(13, async.err.size() - 14);
  EXPECT_THAT(async.out, HasSubstr("\"resource_id\": \"" + id + "\""));

  e2e::RunResult path = cli_.Run({"ai", "job", "create", "--image", "ubuntu", "--async", "--format",
                                  "jsonpath={.resource_id}"});
  ASSERT_EQ(path.exit_code, 0) << path.err;
  EXPECT_THAT(path.out, MatchesRegex("[a-z]+-[a-z0-9]+"));
}

TEST_F(AiCreateTest, ADryRunCreatesNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string assistant;  // QUORIX_AI_ASSISTANT_EXTERNAL_DATA
    std::string said;
  };
  for (const Case& c : std::vector<Case>{
           {{"ai", "job", "create", "--image", "ubuntu", "--dry-run"},
            "",
            "Job validation succeeded; no resource was created.\n"},
           {{"ai", "endpoint", "create", "--image", "nginx", "--auth", "token"},
            R"({"validate_only": true})",
            "Endpoint validation succeeded; no resource was created.\n"},
       }) {
    SCOPED_TRACE(c.said);
    platform_->ClearCalls();
    cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA",
                c.assistant.empty() ? std::nullopt : std::optional<std::string>(c.assistant));
    e2e::RunResult r = cli_.Run(c.args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.said);
    EXPECT_THAT(r.err, Not(HasSubstr("Token:")));
    EXPECT_THAT(r.err, Not(HasSubstr(" ID: ")));
    std::vector<fakeplatform::RecordedCall> creates = platform_->Calls(kJobCreate);
    for (auto& call : platform_->Calls(kEndpointCreate)) creates.push_back(call);
    ASSERT_EQ(creates.size(), 1u);
    const auto* field = creates[0].request->GetDescriptor()->FindFieldByName("dry_run");
    EXPECT_TRUE(creates[0].request->GetReflection()->GetBool(*creates[0].request, field));
  }
  EXPECT_EQ(platform_->Count("quorix.ai.v1.Job"), 0u);
  EXPECT_EQ(platform_->Count("quorix.ai.v1.Endpoint"), 0u);
}

TEST_F(AiCreateTest, FailuresEndWithHintsAndTheirKindsExitCode) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int exit_code;
    std::vector<std::string> err;
    bool reaches_create = false;
  };
  for (const Case& c : std::vector<Case>{
           {"no image",
            {"ai", "job", "create"},
            3,
            {"Error: image must be specified using --image flag\n\nHints:\n"
             "  - Pass --image in registry/path:tag or registry/path@digest format.\n"
             "  - For guided image, project, subnet, platform, and preset selection, use "
             "`quorix ai create`."}},
           {"pricing",
            {"ai", "endpoint", "create", "--image", "x", "--on-demand", "--follows-spot-price"},
            3,
            {"Error: --on-demand, --follows-spot-price are mutually exclusive\n\nHints:\n"
             "  - Run `quorix ai endpoint create --help` for the full static command reference.\n"
             "  - For guided input in a TTY, use `quorix ai create`."}},
           {"bad parent",
            {"ai", "job", "create", "--image", "x", "--parent-id", "nonsense"},
            3,
            {"invalid parent id nonsense: ", "  - Pass a valid project ID in --parent-id."}},
           {"positional argument", {"ai", "job", "create", "extra"}, 2, {"unknown command"}},
           {"refused by the platform",
            {"ai", "job", "create", "--image", "x"},
            15,
            {"no quota here", "\n\nHints:\n  - Check the active profile with `quorix profile list`",
             "inspect `quorix ai job get <id>` and `quorix ai job logs <id> --follow`"},
            true},
       }) {
    SCOPED_TRACE(c.name);
    platform_->ClearCalls();
    if (c.reaches_create) {
      platform_->FailWith(kJobCreate, grpc::StatusCode::PERMISSION_DENIED, "no quota here");
    }
    e2e::RunResult r = cli_.Run(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    for (const std::string& part : c.err) EXPECT_THAT(r.err, HasSubstr(part));
    EXPECT_THAT(r.out, IsEmpty());
    EXPECT_EQ(platform_->Calls(kJobCreate).size(), c.reaches_create ? 1u : 0u);
  }
  EXPECT_EQ(platform_->Count("quorix.ai.v1.Job"), 0u);
}

TEST_F(AiCreateTest, AFailedCreateOperationIsNotAnAuxiliaryCallFailure) {
  platform_->ScriptOperation(kJobCreate, {grpc::StatusCode::RESOURCE_EXHAUSTED, "ran out", {}});
  e2e::RunResult r = cli_.Run({"ai", "job", "create", "--image", "x"});
  EXPECT_EQ(r.exit_code, 1) << r.err;  // the operation's own, not an auxiliary call's
  EXPECT_THAT(r.err, HasSubstr("operation failed"));
  EXPECT_THAT(r.err, HasSubstr("Hints:"));
  EXPECT_THAT(r.out, StartsWith("Job ID: "));  // printed before the wait
}

TEST_F(AiCreateTest, AGeneratedEndpointTokenIsShownOnceAndNeverLogged) {
  e2e::RunResult r = cli_.Run({"ai", "endpoint", "create", "--image", "nginx", "--auth", "token",
                               "--container-port", "8080", "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::CreateEndpointRequest>(kEndpointCreate);
  const std::string token = sent.spec().auth_token();
  ASSERT_THAT(token, MatchesRegex("[a-zA-Z0-9]{20}"));
  EXPECT_EQ(e2e::Count(r.err, token), 1u) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Token: " + token + "\n"));
  EXPECT_THAT(r.err, HasSubstr("EndpointService/Create"));  // the log is there, the token not
  EXPECT_THAT(r.out, Not(HasSubstr(token)));
  EXPECT_THAT(r.out, HasSubstr("Endpoint created successfully."));

  // A token the user gave is never printed back.
  e2e::RunResult given = cli_.Run({"ai", "endpoint", "create", "--image", "nginx", "--auth",
                                   "token", "--token", "my-own-token", "--debug"});
  ASSERT_EQ(given.exit_code, 0) << given.err;
  EXPECT_THAT(given.err + given.out, Not(HasSubstr("my-own-token")));
}

TEST_F(AiCreateTest, TheOperationShownByAsyncHidesTheRequestsSecrets) {
  e2e::RunResult r = cli_.Run({"ai", "endpoint", "create", "--image", "nginx", "--auth", "token",
                               "--registry-username", "robot", "--registry-password", "hunter2",
                               "--async", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::CreateEndpointRequest>(kEndpointCreate);
  const std::string token = sent.spec().auth_token();
  ASSERT_FALSE(token.empty());
  EXPECT_EQ(sent.spec().registry_credentials().password(), "hunter2");
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": "));
  EXPECT_THAT(r.out, HasSubstr("**HIDDEN**"));
  EXPECT_THAT(r.out, Not(HasSubstr(token)));
  EXPECT_THAT(r.out, Not(HasSubstr("hunter2")));
  EXPECT_EQ(e2e::Count(r.err, token), 1u);  // its one showing
}

TEST_F(AiCreateTest, SecretsStoreReferencesAreResolvedThroughThePlatform) {
  PutSecret("kcsec-db", "db-password", "kcsecver-db2");
  PutSecret("kcsec-reg", "registry", "kcsecver-reg3");
  PutSecret("kcsec-tok", "api-token", "kcsecver-tok4");
  e2e::RunResult r = cli_.Run({"ai", "endpoint", "create", "--image", "nginx", "--async",
                               "--env-secret", "DB_PASSWORD=db-password", "--registry-secret",
                               "kcsec-reg", "--token-secret", "api-token", "--env", "MODE=prod"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::CreateEndpointRequest>(kEndpointCreate);
  ASSERT_EQ(sent.spec().environment_variables_size(), 2);
  EXPECT_EQ(sent.spec().environment_variables(0).value(), "prod");
  const auto& db = sent.spec().environment_variables(1);
  EXPECT_EQ(db.name(), "DB_PASSWORD");
  EXPECT_EQ(db.keepcask_secret().secret_id(), "kcsec-db");
  EXPECT_EQ(db.keepcask_secret().version_id(), "kcsecver-db2");
  EXPECT_EQ(sent.spec().registry_credentials().keepcask_secret_version(), "kcsecver-reg3");
  EXPECT_EQ(sent.spec().auth_token_keepcask_secret().secret_id(), "kcsec-tok");
  EXPECT_EQ(sent.spec().auth_token_keepcask_secret().version_id(), "kcsecver-tok4");
  EXPECT_EQ(sent.spec().auth_token(), "");
  EXPECT_EQ(platform_->Calls("/quorix.keepcask.v1.SecretService/GetByName").size(), 2u);
  EXPECT_EQ(platform_->Calls("/quorix.keepcask.v1.SecretService/Get").size(), 1u);

  // A selector the project does not hold stops the create before it is sent.
  platform_->ClearCalls();
  e2e::RunResult missing =
      cli_.Run({"ai", "job", "create", "--image", "x", "--env-secret", "DB=no-such-secret"});
  EXPECT_EQ(missing.exit_code, 3) << missing.err;
  EXPECT_THAT(missing.err,
              HasSubstr("failed to resolve KeepCask env reference \"no-such-secret\""));
  EXPECT_THAT(missing.err, HasSubstr("  - Check that the secret selector belongs to the selected"));
  EXPECT_THAT(platform_->Calls(kJobCreate), IsEmpty());
}

TEST_F(AiCreateTest, HelpOfEachKind) {
  e2e::RunResult job = cli_.Run({"ai", "job", "create", "--help"});
  ASSERT_EQ(job.exit_code, 0) << job.err;
  EXPECT_THAT(job.out, HasSubstr("Creates a job."));
  EXPECT_THAT(job.out, HasSubstr("--restart-policy"));
  EXPECT_THAT(job.out, Not(HasSubstr("--token-secret")));
  e2e::RunResult endpoint = cli_.Run({"ai", "endpoint", "create", "--help"});
  ASSERT_EQ(endpoint.exit_code, 0) << endpoint.err;
  EXPECT_THAT(endpoint.out, HasSubstr("quorix ai endpoint create --image IMAGE --parent-id"));
  EXPECT_THAT(endpoint.out, HasSubstr("--token-secret"));
  EXPECT_THAT(endpoint.out, Not(HasSubstr("--restart-policy")));
}

}  // namespace
}  // namespace quorix::cli::ai
