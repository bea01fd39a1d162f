// The preflight checks and the guarded create against the fake platform: each check
// failing once, the report's text, the way back to the preview on a fatal row, and the
// real create with its follow-up commands or its decorated failure.
#include "cli/commands/ai/create/wizard/preflight_checks.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "base/testing/error_matchers.h"
#include "cli/app/deps/deps.h"
#include "cli/app/errors/exit_code.h"
#include "cli/commands/ai/create/wizard/duzezo_prompts.h"
#include "cli/commands/ai/create/wizard/testing/pickers_test_platform.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/ai/v1/job.pb.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "vosdk/conn/rpc_status.h"

namespace quorix::cli::ai {

void PrintTo(const InteractivePreflightCheck& c, std::ostream* os) {
  *os << "{" << c.severity << " | " << c.name << " | " << c.message << " | " << c.suggestion << "}";
}

namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::kEndpointCreate;
using testing::kJobCreate;
using testing::kPlatformGetByName;
using testing::kProject;
using testing::kProjectGet;
using testing::kSubnetGet;
using ::testing::Not;
using ::testing::StartsWith;
using Check = InteractivePreflightCheck;

constexpr char kSubnet[] = "vpcsubnet-e00mine";
constexpr char kPlatform[] = "gpu-h100-sxm";
constexpr char kPreset[] = "1gpu-16vcpu-200gb";
constexpr char kDuzezoCreateMethod[] = "/quorix.ai.v1.DuzezoService/Create";

constexpr char kSetup[] =
    "Create a profile with `quorix profile create` or check `quorix profile list`. Pass "
    "--parent-id explicitly or set `quorix config set parent-id <project-id>`.";
constexpr char kJobFailure[] =
    "Fix the reported input or setup issue, then retry. If a resource was created, inspect "
    "`quorix ai job get <id>` and `quorix ai job logs <id> --follow`.";

Check Row(std::string severity, std::string name, std::string message,
          std::string suggestion = "") {
  return {std::move(severity), std::move(name), std::move(message), std::move(suggestion)};
}

const Check kQuota = Row(kPreflightBackendAuthoritative, "Quota and capacity",
                         "quota, capacity, and scheduling are checked by backend dry-run/create "
                         "and can still change before workload startup.");
const Check kPermissions = Row(kPreflightBackendAuthoritative, "Service permissions",
                               "the backend provisions the runtime identity and validates its "
                               "service permissions during create/startup.");

class PreflightTest : public testing::WizardPlatformTest {
 protected:
  void SetUp() override {
    WizardPlatformTest::SetUp();
    Reset();
  }

  /// A resolved job in kProject on its subnet, platform and preset, with nothing recorded.
  void Reset() {
    PutProject(kProject, "mine", "eu-north1", ::quorix::iam::v2::ProjectStatus::ACTIVE);
    PutSubnet(kSubnet, kProject, "mine", "vpcnetwork-e00a");
    RunImpl& run = wizard_.run;
    run.parent_id = kProject;
    run.image = "ubuntu:24.04";
    run.subnet_id = kSubnet;
    run.platform = kPlatform;
    run.preset = kPreset;
    run.env_secret_strings.clear();
    run.volume_strings.clear();
    run.registry_password.clear();
    wizard_.duzezo.auth_token_secret.clear();
    wizard_.project_region.clear();
    wizard_.project_region_parent_id.clear();
    ASSERT_THAT(run.Init(wizard_.deps, false), IsOk());
    platform_->ClearCalls();
    out_.str("");
    err_.str("");
  }

  /// The rows named `name`.
  static std::vector<Check> Named(const std::vector<Check>& checks, std::string_view name) {
    std::vector<Check> named;
    for (const Check& c : checks) {
      if (c.name == name) named.push_back(c);
    }
    return named;
  }

  /// Creates sent so far: (dry runs, real ones).
  std::pair<int, int> JobCreates(const char* method = kJobCreate) const {
    std::pair<int, int> counts;
    for (const auto& call : platform_->Calls(method)) {
      const auto* field = call.request->GetDescriptor()->FindFieldByName("dry_run");
      const bool dry = call.request->GetReflection()->GetBool(*call.request, field);
      ++(dry ? counts.first : counts.second);
    }
    return counts;
  }

  Result<bool> Create() {
    return CreateWithPreflight(wizard_, [this](bool generate_token) {
      return wizard_.run.Init(wizard_.deps, generate_token);
    });
  }
};

TEST_F(PreflightTest, AllChecksPassAndTheDryRunIsAccepted) {
  std::vector<Check> checks = RunPreflight(wizard_);
  EXPECT_THAT(checks,
              ElementsAre(Row(kPreflightOk, "Project", "using parent project project-e00create"),
                          Row(kPreflightOk, "Project region", "project region is eu-north1"),
                          Row(kPreflightOk, "Subnet",
                              "subnet vpcsubnet-e00mine is readable in the selected project"),
                          Row(kPreflightOk, "Compute resources",
                              "platform gpu-h100-sxm and preset 1gpu-16vcpu-200gb are available"),
                          kQuota, kPermissions,
                          Row(kPreflightOk, "Backend dry-run",
                              "backend accepted the request in dry-run mode.")));
  EXPECT_EQ(JobCreates(), std::make_pair(1, 0));
  EXPECT_EQ(out_.str(), "");  // a dry run prints nothing
}

// Each check failing once: the row it gives, and whether the dry run still went out.
TEST_F(PreflightTest, EachCheckFailingOnce) {
  struct Case {
    std::string name;
    std::function<void()> arrange;
    Check row;
    bool dry_run;
  };
  auto fail = [this](const char* method, grpc::StatusCode code) {
    return [this, method, code] { platform_->FailWith(method, code, "scripted"); };
  };
  const std::vector<Case> cases = {
      {"region: project not found", fail(kProjectGet, grpc::StatusCode::NOT_FOUND),
       Row(kPreflightFatal, "Project region", "project project-e00create was not found",
           "Choose an existing project in the wizard or pass a valid --parent-id."),
       false},
      {"region: no access", fail(kProjectGet, grpc::StatusCode::PERMISSION_DENIED),
       Row(kPreflightWarning, "Project region",
           "could not read project region: rpc error: code = PermissionDenied desc = scripted",
           "Continuing best-effort; backend create remains authoritative for project/region "
           "routing."),
       true},
      {"region: other failure", fail(kProjectGet, grpc::StatusCode::INTERNAL),
       Row(kPreflightFatal, "Project region",
           "could not validate project region: rpc error: code = Internal desc = scripted", kSetup),
       false},
      {"region: none",
       [this] { PutProject(kProject, "mine", "", ::quorix::iam::v2::ProjectStatus::ACTIVE); },
       Row(kPreflightBackendAuthoritative, "Project region",
           "project region is not exposed by the API response; backend routing will validate it."),
       true},
      {"subnet: not found", fail(kSubnetGet, grpc::StatusCode::NOT_FOUND),
       Row(kPreflightFatal, "Subnet", "subnet vpcsubnet-e00mine was not found",
           "Choose an existing subnet from the selected project."),
       false},
      {"subnet: not implemented", fail(kSubnetGet, grpc::StatusCode::UNIMPLEMENTED),
       Row(kPreflightWarning, "Subnet",
           "could not read subnet vpcsubnet-e00mine: rpc error: code = Unimplemented desc = "
           "scripted",
           "Continuing best-effort; backend create will validate subnet access and "
           "compatibility."),
       true},
      {"subnet: other failure", fail(kSubnetGet, grpc::StatusCode::INTERNAL),
       Row(kPreflightFatal, "Subnet",
           "could not validate subnet vpcsubnet-e00mine: rpc error: code = Internal desc = "
           "scripted",
           "Check --subnet-id, project access, and CLI auth/profile setup."),
       false},
      {"subnet: another project's", [this] { PutSubnet(kSubnet, " project-e00other ", "", ""); },
       Row(kPreflightFatal, "Subnet",
           "subnet vpcsubnet-e00mine belongs to project-e00other, not project-e00create",
           "Choose a subnet from the selected project or change --parent-id."),
       false},
      {"subnet: no parent reported", [this] { PutSubnet(kSubnet, "", "", ""); },
       Row(kPreflightOk, "Subnet", "subnet vpcsubnet-e00mine is readable in the selected project"),
       true},
      {"platform: not set", [this] { wizard_.run.platform = " "; },
       Row(kPreflightFatal, "Compute resources", "platform is not configured",
           "Choose a platform in the wizard or pass --platform."),
       false},
      {"preset: not set", [this] { wizard_.run.preset = ""; },
       Row(kPreflightFatal, "Compute resources", "preset is not configured",
           "Choose a preset in the wizard or pass --preset."),
       false},
      {"platform: not found", fail(kPlatformGetByName, grpc::StatusCode::NOT_FOUND),
       Row(kPreflightFatal, "Compute resources",
           "platform gpu-h100-sxm was not found in project-e00create",
           "Choose an available platform for the selected project."),
       false},
      {"platform: no access", fail(kPlatformGetByName, grpc::StatusCode::PERMISSION_DENIED),
       Row(kPreflightWarning, "Compute resources",
           "could not read platform gpu-h100-sxm: rpc error: code = PermissionDenied desc = "
           "scripted",
           "Continuing best-effort; backend create will validate platform and preset "
           "availability."),
       true},
      {"platform: other failure", fail(kPlatformGetByName, grpc::StatusCode::INTERNAL),
       Row(kPreflightFatal, "Compute resources",
           "could not validate platform gpu-h100-sxm: rpc error: code = Internal desc = scripted",
           "Check --platform, project access, and CLI auth/profile setup."),
       false},
      {"preset: another letter case", [this] { wizard_.run.preset = "1GPU-16vcpu-200gb"; },
       Row(kPreflightFatal, "Compute resources",
           "preset 1GPU-16vcpu-200gb is not available on platform gpu-h100-sxm",
           "Choose a preset from the selected platform."),
       false},
      {"secret selectors", [this] { wizard_.run.env_secret_strings = {"KEY=secret-e00a"}; },
       Row(kPreflightOk, "Secret selectors",
           "KeepCask selectors were resolved during CLI validation."),
       true},
      {"Duzezo auth token secret", [this] { wizard_.duzezo.auth_token_secret = "auth"; },
       Row(kPreflightOk, "Secret selectors",
           "KeepCask selectors were resolved during CLI validation."),
       true},
      {"volumes", [this] { wizard_.run.volume_strings = {"computedisk-e00a:/data"}; },
       Row(kPreflightBackendAuthoritative, "Volumes and buckets",
           "mount shape is valid locally; bucket reachability and runtime mount behavior are "
           "checked by backend startup."),
       true},
      {"registry", [this] { wizard_.run.registry_password = "hunter2"; },
       Row(kPreflightBackendAuthoritative, "Registry auth",
           "credential shape is valid locally; image pull authentication is checked by backend "
           "startup."),
       true},
      {"dry run rejected", fail(kJobCreate, grpc::StatusCode::INVALID_ARGUMENT),
       Row(kPreflightFatal, "Backend dry-run",
           "backend rejected the request: rpc error: code = InvalidArgument desc = scripted",
           kJobFailure),
       true},
      {"dry run not implemented", fail(kJobCreate, grpc::StatusCode::UNIMPLEMENTED),
       Row(kPreflightBackendAuthoritative, "Backend dry-run",
           "backend dry-run is not available for this workload; real create remains "
           "authoritative."),
       true},
      {"no subnet: no dry run", [this] { wizard_.run.subnet_id = ""; },
       Row(kPreflightBackendAuthoritative, "Backend dry-run",
           "Default subnet creation requires the real create request."),
       false},
      // Last: its rule stays for the rest of the test.
      {"dry run timed out",
       [this] {
         // Timed-out attempts are retried: every one of them times out.
         platform_->FailWith(kJobCreate, grpc::StatusCode::DEADLINE_EXCEEDED, "scripted",
                             fakeplatform::FakePlatform::kAlways);
       },
       Row(kPreflightWarning, "Backend dry-run",
           "backend dry-run could not complete: rpc error: code = DeadlineExceeded desc = "
           "scripted",
           "You can retry later or continue relying on the real create request."),
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Reset();
    c.arrange();
    std::vector<Check> checks = RunPreflight(wizard_);
    std::vector<Check> rows = Named(checks, c.row.name);
    for (Check& row : rows) {
      row.message = std::regex_replace(row.message, std::regex(" request = fake-[0-9]+"), "");
    }
    EXPECT_THAT(rows, ::testing::Contains(c.row));
    // Checks 3 to 10 run whatever the others say; the dry run only without a fatal row.
    EXPECT_THAT(checks, ::testing::Contains(kQuota));
    EXPECT_THAT(checks, ::testing::Contains(kPermissions));
    const bool fatal_before_dry_run =
        c.row.severity == kPreflightFatal && c.row.name != "Backend dry-run";
    EXPECT_EQ(Named(checks, "Backend dry-run").empty(), fatal_before_dry_run);
    EXPECT_EQ(JobCreates().first > 0, c.dry_run);
    EXPECT_EQ(JobCreates().second, 0);
  }
}

TEST_F(PreflightTest, ContextAndProjectRowsEndTheChecks) {
  struct Case {
    std::string name;
    std::function<void()> arrange;
    Check row;
  };
  for (const Case& c : std::vector<Case>{
           {"no SDK", [this] { wizard_.deps.sdk = nullptr; },
            Row(kPreflightFatal, "CLI context", "CLI profile/auth context is not initialized",
                kSetup)},
           {"no project", [this] { wizard_.run.parent_id = "  "; },
            Row(kPreflightFatal, "Project", "parent project is not configured", kSetup)},
           {"a project that is no ID", [this] { wizard_.run.parent_id = " nonsense "; },
            Row(kPreflightFatal, "Project",
                "invalid parent project ID nonsense: invalid id nonsense: vrid \"nonsense\" does "
                "not "
                "match to "
                "^([a-z][a-z0-9]{2,49})-([a-z][a-z0-9]{2})(.+?)(?:--([a-z-][a-z0-9-]{0,9}))?$",
                "Choose a project in the wizard or pass a valid --parent-id.")},
       }) {
    SCOPED_TRACE(c.name);
    c.arrange();
    std::vector<Check> checks = RunPreflight(wizard_);
    ASSERT_EQ(checks.size(), 1u);
    EXPECT_EQ(checks[0].severity, c.row.severity);
    EXPECT_EQ(checks[0].name, c.row.name);
    EXPECT_EQ(checks[0].message, c.row.message);
    EXPECT_EQ(checks[0].suggestion, c.row.suggestion);
    EXPECT_THAT(platform_->Calls(), IsEmpty());
    wizard_.deps.sdk = TenantSdk(kProject);
    wizard_.run.parent_id = kProject;
  }
}

TEST_F(PreflightTest, RegionFromTheCacheMakesNoCall) {
  wizard_.project_region = "us-central1";
  wizard_.project_region_parent_id = kProject;
  std::vector<Check> checks = RunPreflight(wizard_);
  EXPECT_THAT(Named(checks, "Project region"),
              ElementsAre(Row(kPreflightOk, "Project region", "project region is us-central1")));
  EXPECT_THAT(platform_->Calls(kProjectGet), IsEmpty());
}

TEST(PreflightReportTest, Layout) {
  std::ostringstream out;
  PrintInteractivePreflightReport(out, {});
  EXPECT_EQ(out.str(), "");
  const std::vector<Check> checks = {
      Row(kPreflightOk, "Project", "using parent project project-e00a"),
      Row(kPreflightWarning, "Subnet", "could not read subnet x: no", "Try again."),
      Row(kPreflightFatal, "Compute resources", "preset p is not available on platform q",
          "Choose a preset from the selected platform."),
      Row(kPreflightBackendAuthoritative, "Quota and capacity", "checked later."),
      Row("odd", "Other", "shown as stored."),
  };
  PrintInteractivePreflightReport(out, checks);
  EXPECT_EQ(out.str(),
            "\n"
            "Preflight checks:\n"
            "  OK Project: using parent project project-e00a\n"
            "  Warning Subnet: could not read subnet x: no\n"
            "    Suggestion: Try again.\n"
            "  Fatal Compute resources: preset p is not available on platform q\n"
            "    Suggestion: Choose a preset from the selected platform.\n"
            "  Backend-authoritative Quota and capacity: checked later.\n"
            "  odd Other: shown as stored.\n"
            "\n");
}

TEST(CreateSetupErrorTest, WhichSetupErrorsGoBackToThePreview) {
  using vosdk::conn::StatusError;
  struct Case {
    Error error;
    bool back;
  };
  for (const Case& c : std::vector<Case>{
           {errors::NewInvalidArgumentError(Error("bad disk size")), true},
           {errors::NewBadInputError(Error("bad")), true},
           {StatusError(grpc::StatusCode::NOT_FOUND, "x"), true},
           {StatusError(grpc::StatusCode::PERMISSION_DENIED, "x"), true},
           {StatusError(grpc::StatusCode::RESOURCE_EXHAUSTED, "x"), true},
           {StatusError(grpc::StatusCode::OUT_OF_RANGE, "x"), true},
           {errors::NewExtraCallError(StatusError(grpc::StatusCode::FAILED_PRECONDITION, "x")),
            true},
           {StatusError(grpc::StatusCode::UNAVAILABLE, "x"), true},
           {StatusError(grpc::StatusCode::UNAUTHENTICATED, "x"), true},
           {StatusError(grpc::StatusCode::INTERNAL, "x"), false},
           {Error("plain"), false},
           {errors::NewCancelledByUserError(Error("no")), false},
           {vosdk::conn::ContextCanceled(), false},
           {StatusError(grpc::StatusCode::DEADLINE_EXCEEDED, "x"), false},
           {StatusError(grpc::StatusCode::CANCELLED, "x"), false},
           // An invalid argument of a context that ended is the end of the run.
           {errors::NewInvalidArgumentError(vosdk::conn::ContextDeadlineExceeded()), false},
       }) {
    EXPECT_EQ(ShouldReturnToPreviewAfterCreateSetupError(c.error), c.back) << c.error.Message();
  }
}

TEST_F(PreflightTest, AFatalRowGoesBackToThePreviewWithNothingCreated) {
  wizard_.run.preset = "missing";
  auto done = Create();
  ASSERT_THAT(done, IsOk());
  EXPECT_FALSE(*done);
  EXPECT_THAT(out_.str(),
              AllOf(StartsWith("\nPreflight checks:\n  OK Project: using parent project "),
                    HasSubstr("  Fatal Compute resources: preset missing is not available on "
                              "platform gpu-h100-sxm\n    Suggestion: Choose a preset from the "
                              "selected platform.\n"),
                    Not(HasSubstr("Submitting"))));
  EXPECT_EQ(JobCreates(), std::make_pair(0, 0));
}

TEST_F(PreflightTest, SetupErrorsOfTheCreateModeResolution) {
  wizard_.run.disk_size_string = "";
  auto done = Create();
  ASSERT_THAT(done, IsOk());
  EXPECT_FALSE(*done);
  EXPECT_EQ(out_.str(), std::string("\nPreflight checks:\n"
                                    "  Fatal Input and setup: disk size cannot be empty\n"
                                    "    Suggestion: ") +
                            kSetup + "\n\n");
  EXPECT_THAT(platform_->Calls(kJobCreate), IsEmpty());

  // One that the wizard cannot mend ends it unchanged.
  out_.str("");
  auto ended = CreateWithPreflight(wizard_, [](bool) {
    return Fail(vosdk::conn::StatusError(grpc::StatusCode::CANCELLED, "gone"));
  });
  ASSERT_FALSE(ended);
  EXPECT_EQ(ended.error().Message(), "rpc error: code = Canceled desc = gone");
  EXPECT_EQ(out_.str(), "");
}

TEST_F(PreflightTest, CreateResolvesInCreateModeAndFollowsUp) {
  // Only a warning: the create goes out without a question.
  platform_->FailWith(kProjectGet, grpc::StatusCode::PERMISSION_DENIED, "no");
  bool generate = false;
  auto done = CreateWithPreflight(wizard_, [&](bool generate_token) {
    generate = generate_token;
    return wizard_.run.Init(wizard_.deps, generate_token);
  });
  ASSERT_THAT(done, IsOk());
  EXPECT_TRUE(*done);
  EXPECT_TRUE(generate);
  EXPECT_EQ(JobCreates(), std::make_pair(1, 1));
  const std::string out = out_.str();
  EXPECT_THAT(out, HasSubstr("\nPreflight finished with warnings and no fatal blockers. Submitting "
                             "create request and waiting for the backend operation...\n"));
  auto jobs = platform_->Calls("/quorix.ai.v1.JobService/Get");
  ASSERT_FALSE(jobs.empty());
  const std::string id =
      static_cast<const ::quorix::ai::v1::GetJobRequest&>(*jobs.back().request).id();
  EXPECT_THAT(out, HasSubstr("\nStartup and deploy visibility:\n"
                             "  Backend operation completed. Current state and state details "
                             "were printed above when available.\n"
                             "  Re-check status: quorix ai job get " +
                             id +
                             "\n"
                             "  Stream logs: quorix ai job logs " +
                             id +
                             " --follow\n"
                             "  If the workload fails later, inspect state_details and logs "
                             "before retrying.\n"));
  EXPECT_LT(out.find("Preflight checks:"), out.find("Startup and deploy visibility:"));
}

TEST_F(PreflightTest, UnimplementedDryRunStillPasses) {
  platform_->FailWith(kJobCreate, grpc::StatusCode::UNIMPLEMENTED, "no dry runs");
  auto done = Create();
  ASSERT_THAT(done, IsOk());
  EXPECT_TRUE(*done);
  EXPECT_THAT(out_.str(), HasSubstr("\nPreflight passed. Submitting create request and waiting "
                                    "for the backend operation...\n"));
  EXPECT_EQ(JobCreates(), std::make_pair(1, 1));
}

TEST_F(PreflightTest, AFailedEndpointCreateIsDecoratedAndKeepsItsExitCode) {
  flags::FlagSet fs("create");
  InteractiveCreateImpl endpoint;
  endpoint.run.endpoint = true;
  AddCommonFlagsWithOptions(fs, endpoint.run, true);
  AddEndpointFlags(fs, endpoint.run);
  endpoint.kind = kKindEndpoint;
  endpoint.deps = wizard_.deps;
  endpoint.run.parent_id = kProject;
  endpoint.run.image = "nginx";
  endpoint.run.platform = kPlatform;
  endpoint.run.preset = kPreset;
  // No subnet: no dry run, so the one create is the real one.
  platform_->FailWith(kEndpointCreate, grpc::StatusCode::FAILED_PRECONDITION, "quota");
  auto done = CreateWithPreflight(endpoint, [&](bool generate_token) {
    return endpoint.run.Init(endpoint.deps, generate_token);
  });
  ASSERT_FALSE(done);
  const std::string text =
      std::regex_replace(done.error().Message(), std::regex(" request = fake-[0-9]+"), "");
  EXPECT_EQ(text,
            "rpc error: code = FailedPrecondition desc = quota\n\nCreate failed after preflight. "
            "Fix the reported input or setup issue, then retry. If a resource was created, "
            "inspect `quorix ai endpoint get <id>` and `quorix ai endpoint logs <id> --follow`.");
  EXPECT_EQ(GrpcStatusCode(done.error()), grpc::StatusCode::FAILED_PRECONDITION);
  EXPECT_EQ(errors::ExitCode(done.error()),
            errors::ExitCode(vosdk::conn::StatusError(grpc::StatusCode::FAILED_PRECONDITION, "x")));
  EXPECT_THAT(out_.str(), Not(HasSubstr("Startup and deploy visibility")));
}

TEST_F(PreflightTest, ADuzezoIsCreatedWithoutTheFollowUpBlock) {
  wizard_.kind = kKindDuzezo;
  wizard_.duzezo.primary_route_port = 8888;
  auto done = CreateWithPreflight(wizard_, [this](bool) -> Status {
    CopyDuzezoInputs(wizard_);
    return wizard_.duzezo.Init(wizard_.deps);
  });
  ASSERT_THAT(done, IsOk());
  EXPECT_TRUE(*done);
  EXPECT_EQ(JobCreates(kDuzezoCreateMethod), std::make_pair(1, 1));
  EXPECT_THAT(JobCreates(), std::make_pair(0, 0));
  EXPECT_THAT(out_.str() + err_.str(), HasSubstr("Duzezo ID: "));
  EXPECT_THAT(out_.str(), Not(HasSubstr("Startup and deploy visibility")));
}

TEST_F(PreflightTest, DecoratedErrorsAndTheFollowUpNeedWhatTheyName) {
  EXPECT_THAT(DecorateCreateError(wizard_, Ok()), IsOk());
  Status decorated =
      DecorateCreateError(wizard_, Fail(errors::NewInvalidArgumentError(Error("bad"))));
  ASSERT_FALSE(decorated);
  EXPECT_TRUE(decorated.error().Is<errors::InvalidArgumentError>());
  EXPECT_EQ(decorated.error().Message(),
            std::string("bad\n\nCreate failed after preflight. ") + kJobFailure);

  std::ostringstream out;
  PrintPostCreateVisibility(wizard_, out, nullptr);
  ::quorix::ai::v1::Job job;
  PrintPostCreateVisibility(wizard_, out, &job);
  job.mutable_metadata()->set_id("  ");
  PrintPostCreateVisibility(wizard_, out, &job);
  EXPECT_EQ(out.str(), "");
  job.mutable_metadata()->set_id(" aijob-e00a ");
  PrintPostCreateVisibility(wizard_, out, &job);
  EXPECT_THAT(out.str(), HasSubstr("  Re-check status: quorix ai job get aijob-e00a\n"));
}

}  // namespace
}  // namespace quorix::cli::ai
