// The static create commands: their flags and texts, the recovery hints of each failure
// (which keep the error's kind), and a validate-only run.
#include "cli/commands/ai/create/create_command.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/app/errors/exit_code.h"
#include "cli/commands/ai/common/workload/testing/create_platform.h"
#include "cli/core/annotations.h"
#include "cli/runtime/errors/errors.h"

namespace quorix::cli::ai {
namespace {

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::StartsWith;

Error InvalidArgument(std::string text) {
  return errors::NewInvalidArgumentError(Error(std::move(text)));
}

TEST(StaticCreateHintsTest, InitRulesByTheWordsOfTheError) {
  struct Case {
    std::string error;
    std::vector<std::string> hints;
  };
  const std::string reference =
      "Run `qx ai job create --help` for the full static command reference.";
  for (const Case& c : std::vector<Case>{
           {"default parent id is not specified in the profile, use --parent-id flag",
            {"Pass --parent-id <project-id> for this run.",
             "Set a default parent with `qx config set parent-id <project-id>`.",
             "Check the active profile with `qx profile list` or create one with `qx profile "
             "create`."}},
           {"invalid parent id x: invalid id x: y",
            {"Pass a valid project ID in --parent-id.",
             "Check the active profile with `qx profile list`."}},
           {"image must be specified using --image flag",
            {"Pass --image in registry/path:tag or registry/path@digest format.",
             "For guided image, project, subnet, platform, and preset selection, use `qx ai "
             "create`."}},
           {"no presets for platform cpu-x found, specify other platform using --platform flag",
            {"Pass a platform and preset available in the selected project.",
             "For guided platform and preset selection, use `qx ai create`."}},
           {"invalid KeepCask env format: A=, expected KEY=SECRET_SELECTOR",
            {"Use --env-secret KEY=SECRET_SELECTOR. Repeat the flag for multiple secret-backed "
             "variables.",
             "SECRET_SELECTOR can be a secret name, secret ID, version ID, or "
             "SECRET_ID@VERSION_ID."}},
           // "secret reference" comes before "token".
           {"failed to resolve token secret reference \"x\": not found",
            {"Check that the secret selector belongs to the selected project and is visible to "
             "the current profile.",
             "Use secret name, secret ID, version ID, or SECRET_ID@VERSION_ID format."}},
           {"token and token secret cannot be used together",
            {"For endpoints without auth, omit --token and --token-secret or set --auth none.",
             "For token auth, set --auth token and use either --token or --token-secret, not "
             "both."}},
           {"registry credentials cannot use both inline values and registry secret",
            {"Use either inline registry credentials or --registry-secret, not both.",
             "Prefer --registry-secret for reusable or shared credentials."}},
           {"invalid env format: A, expected key=value",
            {"Use --env KEY=VALUE. Repeat the flag for multiple environment variables.",
             reference}},
           {"invalid volume a: invalid volume format",
            {"Use --volume SOURCE:CONTAINER_PATH[:MODE] or "
             "s3://BUCKET:/container_path[:MODE[:PROFILE]].",
             reference}},
           {"invalid shm size x: quantities must match",
            {"Use Kubernetes quantity format such as 100Gi, 250Gi, or 1Ti.", reference}},
           {"disk size cannot be empty",
            {"Use Kubernetes quantity format such as 100Gi, 250Gi, or 1Ti.", reference}},
           {"--on-demand, --follows-spot-price are mutually exclusive",
            {reference, "For guided input in a TTY, use `qx ai create`."}},
       }) {
    SCOPED_TRACE(c.error);
    std::string expected = "Hints:";
    for (const std::string& hint : c.hints) expected += "\n  - " + hint;
    EXPECT_EQ(StaticCreateInitHint(Error(c.error), "qx", "job"), expected);
  }
}

TEST(StaticCreateHintsTest, DecoratedErrorsKeepTheirKind) {
  struct Case {
    Error error;
    int exit_code;
  };
  for (const Case& c : std::vector<Case>{
           {InvalidArgument("image must be specified using --image flag"), 3},
           {errors::NewInternalError(Error("SDK is not initialized")), 5},
           {Error("failed to resolve S3 config for x: y"), 1},
       }) {
    Error init = DecorateStaticCreateInitError(c.error, "qx", "endpoint");
    EXPECT_THAT(init.Message(), StartsWith(c.error.Message() + "\n\nHints:\n  - "));
    EXPECT_EQ(errors::ExitCode(init), c.exit_code);
    Error runtime = DecorateStaticCreateRuntimeError(c.error, "qx", "endpoint");
    EXPECT_EQ(errors::ExitCode(runtime), c.exit_code);
    EXPECT_EQ(runtime.Message(),
              c.error.Message() +
                  "\n\nHints:\n"
                  "  - Check the active profile with `qx profile list` and select the project "
                  "with --parent-id.\n"
                  "  - Configure authentication with `qx profile create` or `qx profile update`.\n"
                  "  - If a resource ID was returned or printed, inspect `qx ai endpoint get <id>` "
                  "and `qx ai endpoint logs <id> --follow`.\n"
                  "  - For guided recovery in a TTY, use `qx ai create`.");
  }
}

TEST(StaticCreateCommandTest, Texts) {
  const std::string job = StaticCreateLongDescription(false, "qx");
  EXPECT_THAT(job, StartsWith("Creates a job.\n\nThis command is deterministic"));
  EXPECT_THAT(job,
              EndsWith("Submission does not wait for the resource to become ready or finish."));
  EXPECT_THAT(job, HasSubstr("Use `--format 'jsonpath={.resource_id}'` to extract the ID."));
  const std::string endpoint = StaticCreateLongDescription(true, "qx");
  EXPECT_THAT(endpoint, StartsWith("Creates an endpoint.\n\n"));
  EXPECT_THAT(endpoint,
              EndsWith("or finish.\n\n"
                       "Exposed ports are reachable over managed URLs (no public IP required), "
                       "surfaced in the endpoint's status.public_endpoints:\n"
                       "  - an HTTP port (--container-port 8080, or .../http) is served over "
                       "https://HOST (gRPC works over the same URL);\n"
                       "  - a TCP port (--container-port 6379/tcp) is served over tls://HOST:443 "
                       "(connect with a direct-TLS client);\n"
                       "  - a UDP port gets no managed URL.\n"
                       "\n"
                       "Example (two HTTP ports plus one TLS-TCP port):\n"
                       "  qx ai endpoint create --image IMAGE --parent-id PROJECT_ID \\\n"
                       "    --container-port 8080 --container-port 8081/http --container-port "
                       "6379/tcp\n"
                       "  -> two https:// URLs and one tls://HOST:443 URL in "
                       "status.public_endpoints."));

  auto job_cmd = CreateCmd(false);
  EXPECT_EQ(job_cmd->Use(), "create");
  EXPECT_EQ(job_cmd->Short(), "Creates a job.");
  EXPECT_EQ(CreateCmd(true)->Short(), "Creates an endpoint.");
}

TEST(StaticCreateCommandTest, EachKindHasItsOwnFlags) {
  const std::vector<std::string> endpoint_only = {"public", "auth", "token", "token-secret"};
  const std::vector<std::string> job_only = {"restart-policy", "timeout"};
  const std::vector<std::string> both = {"parent-id", "name",        "image",
                                         "ssh-key",   "async",       "dry-run",
                                         "on-demand", "preemptible", "disk-size"};
  for (bool endpoint : {false, true}) {
    auto cmd = CreateCmd(endpoint);
    flags::FlagSet& fs = cmd->Flags();
    for (const auto& name : both) EXPECT_NE(fs.Lookup(name), nullptr) << name;
    for (const auto& name : endpoint_only) EXPECT_EQ(fs.Lookup(name) != nullptr, endpoint) << name;
    for (const auto& name : job_only) EXPECT_EQ(fs.Lookup(name) != nullptr, !endpoint) << name;
    EXPECT_EQ(fs.Lookup("disk-size")->DefValue(), "250Gi");
    const auto* excluded = fs.Lookup("on-demand")->Annotation(kMutuallyExclusiveFlag);
    ASSERT_NE(excluded, nullptr);
    EXPECT_THAT(*excluded, ElementsAre("follows-spot-price", "spot-pricing-policy-id"));
  }
  auto job = CreateCmd(false);
  EXPECT_EQ(job->Flags().Lookup("timeout")->DefValue(), "24h0m0s");
  Status bad = job->Flags().Set("restart-policy", "sometimes");
  EXPECT_THAT(bad, IsErrorWithMessage(HasSubstr(
                       "unexpected flag value \"sometimes\". Possible values: never|on-failure")));
}

TEST(StaticCreateCommandTest, RegisteringResetsTheBoundFields) {
  RunImpl run(false);
  run.disk_size_string = "1Ti";
  run.timeout = std::chrono::hours(2);
  run.image = "set-before";
  run.env_strings = {"A=1"};
  run.preemptible = true;
  auto fs = NewFlagSet(run);
  EXPECT_EQ(run.disk_size_string, "250Gi");
  EXPECT_EQ(run.timeout, std::chrono::hours(24));
  EXPECT_EQ(run.image, "");
  EXPECT_THAT(run.env_strings, IsEmpty());
  EXPECT_FALSE(run.preemptible);
  // Repeatable flags take each value whole, commas included.
  ASSERT_THAT(fs->Parse(std::vector<std::string>{"--env", "A=1,B=2", "--env", "C=3"}), IsOk());
  EXPECT_THAT(run.env_strings, ElementsAre("A=1,B=2", "C=3"));
}

class RunStaticCreateTest : public testing::CreatePlatformTest {};

TEST_F(RunStaticCreateTest, ValidateOnlySendsADryRunAndSaysSo) {
  for (bool endpoint : {false, true}) {
    out_.str("");
    auto run = Parsed(endpoint, {"--image", "ubuntu"});
    ASSERT_THAT(RunStaticCreate(*run, Deps(), /*validate_only=*/true, "qx"), IsOk());
    EXPECT_EQ(out_.str(), std::string(endpoint ? "Endpoint" : "Job") +
                              " validation succeeded; no resource was created.\n");
  }
  EXPECT_EQ(platform_->Count("quorix.ai.v1.Job"), 0u);
  EXPECT_EQ(platform_->Count("quorix.ai.v1.Endpoint"), 0u);
}

TEST_F(RunStaticCreateTest, FailuresCarryTheirHints) {
  auto missing = Parsed(false, {});
  Status s = RunStaticCreate(*missing, Deps(), false, "qx");
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().Message(),
              StartsWith("image must be specified using --image flag\n\nHints:\n  - Pass --image"));
  EXPECT_EQ(errors::ExitCode(s.error()), 3);

  platform_->FailWith(testing::kJobCreate, grpc::StatusCode::PERMISSION_DENIED, "not yours");
  auto refused = Parsed(false, {"--image", "ubuntu"});
  s = RunStaticCreate(*refused, Deps(), false, "qx");
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().Message(), HasSubstr("not yours"));
  EXPECT_THAT(s.error().Message(), HasSubstr("\n\nHints:\n  - Check the active profile"));
  EXPECT_THAT(s.error().Message(), HasSubstr("`qx ai job get <id>`"));
  EXPECT_NE(errors::ExitCode(s.error()), 1);
}

}  // namespace
}  // namespace quorix::cli::ai
