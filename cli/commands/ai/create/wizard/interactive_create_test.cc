// The run of the interactive create against the fake platform, answered by a script: the
// kind, the refusals of flags the kind does not take, the first prompts, the runs off a
// terminal, the preview loop with its edits and the errors that return to the preview or
// end the run.
#include "cli/commands/ai/create/wizard/interactive_create.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/app/errors/exit_code.h"
#include "cli/commands/ai/create/wizard/testing/wizard_fixture.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/ai/v1/endpoint_service.pb.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "quorix/iam/v2/project.pb.h"
#include "vosdk/conn/call_context.h"
#include "vosdk/conn/rpc_status.h"

namespace quorix::cli::ai {
namespace {

using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::kJobCreate;
using testing::kProject;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::SizeIs;

constexpr char kPreview[] = "Vereziredu ZI workload preview:";
constexpr char kInteractiveDuzezoCreate[] = "/quorix.ai.v1.DuzezoService/Create";

// The flags that settle everything but the name for a job of the suite's project.
std::vector<std::string> JobArgs(std::vector<std::string> more = {}) {
  std::vector<std::string> args = {
      "--type", "job",        "--image",      "ubuntu:24.04", "--parent-id",
      kProject, "--platform", "gpu-h100-sxm", "--preset",     "1gpu-16vcpu-200gb"};
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

TEST(ParseInteractiveCreateOptionsTest, TheValuesAndTheFlagsGiven) {
  auto options = ParseInteractiveCreateOptions(std::vector<std::string>{
      "--type", "Job", "--image", "ubuntu:24.04", "--name", "", "--template", "vscode",
      "--primary-route-port", "8080", "--env", "A=1", "--env", "B=2", "--timeout", "2h"});
  ASSERT_THAT(options, IsOk());
  EXPECT_EQ(options->kind, "Job");  // normalised by the run, not the parse
  EXPECT_EQ(options->run.image, "ubuntu:24.04");
  EXPECT_EQ(options->run.name, "");
  EXPECT_THAT(options->run.env_strings, ElementsAre("A=1", "B=2"));
  EXPECT_EQ(options->run.timeout, std::chrono::hours(2));
  EXPECT_EQ(options->duzezo.template_id, "vscode");
  EXPECT_EQ(options->duzezo.primary_route_port, 8080);
  // An empty value is given all the same; a flag left out is not.
  EXPECT_THAT(
      std::vector<std::string>(options->given.begin(), options->given.end()),
      ElementsAre("env", "image", "name", "primary-route-port", "template", "timeout", "type"));

  auto none = ParseInteractiveCreateOptions(std::vector<std::string>{});
  ASSERT_THAT(none, IsOk());
  EXPECT_THAT(none->given, IsEmpty());
  EXPECT_EQ(none->kind, "");

  auto positional = ParseInteractiveCreateOptions(std::vector<std::string>{"--nope"});
  ASSERT_FALSE(positional.has_value());
  EXPECT_EQ(positional.error().Message(), "unknown flag: --nope");
}

class InteractiveCreateTest : public testing::WizardTest {
 protected:
  // The suite's project as the project service knows it (the preflight reads its region).
  void PutProject() {
    iam::v2::Project project;
    project.mutable_metadata()->set_id(kProject);
    project.mutable_spec()->set_region("eu-north1");
    platform_->Put(project);
  }
  // The create requests of `method` that were no dry run.
  template <typename T>
  std::vector<T> RealCreates(std::string_view method) {
    std::vector<T> sent;
    for (const auto& call : platform_->Calls(method)) {
      const auto& request = static_cast<const T&>(*call.request);
      if (!request.dry_run()) sent.push_back(request);
    }
    return sent;
  }
  size_t Previews() const {
    size_t n = 0;
    for (size_t at = out_.str().find(kPreview); at != std::string::npos;
         at = out_.str().find(kPreview, at + 1)) {
      ++n;
    }
    return n;
  }
};

TEST_F(InteractiveCreateTest, TheKindIsNormalisedAskedForOrRefused) {
  struct Case {
    std::string type;
    bool interactive;
    std::vector<std::string> answers;
    std::string kind;   // when resolved
    std::string error;  // otherwise
  };
  for (const Case& c : std::vector<Case>{
           {" Endpoint ", false, {}, "endpoint", ""},
           {"DUZEZO", false, {}, "duzezo", ""},
           {"", true, {"Duzezo"}, "duzezo", ""},
           {"", true, {"Job"}, "job", ""},
           {"",
            false,
            {},
            "",
            "workload type is required; use --type job, --type endpoint, or --type duzezo"},
           {" VM ",
            true,
            {},
            "",
            "invalid workload type \"vm\"; expected job, endpoint, or duzezo"},
       }) {
    SCOPED_TRACE(c.type);
    Parse({"--type", c.type}, c.interactive);
    Answer(c.answers);
    Status s = ResolveKind(*wizard_);
    if (c.error.empty()) {
      ASSERT_THAT(s, IsOk());
      EXPECT_EQ(wizard_->kind, c.kind);
    } else {
      ASSERT_FALSE(s);
      EXPECT_EQ(s.error().Message(), c.error);
      EXPECT_TRUE(s.error().Is<errors::InvalidArgumentError>());
    }
  }
  // The menu's items, in order.
  Parse({}, true);
  Answer({"Endpoint"});
  ASSERT_THAT(ResolveKind(*wizard_), IsOk());
  EXPECT_THAT(prompter_->questions()[0].items, ElementsAre("Job", "Endpoint", "Duzezo"));
  EXPECT_EQ(prompter_->questions()[0].label, "Choose workload type");
}

TEST_F(InteractiveCreateTest, WithoutATerminalTheTypeIsRequiredBeforeAnyFlagCheck) {
  Parse({"--template", "jupyter", "--timeout", "1h"}, /*interactive=*/false);
  Status s = Run();
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().Message(), HasSubstr("workload type is required"));
}

TEST_F(InteractiveCreateTest, FlagsTheKindDoesNotTake) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {{"--type", "duzezo", "--auth", "token", "--timeout", "1h"},
            "unsupported Duzezo flags: --timeout, --auth"},
           {{"--type", "duzezo", "--timeout", "1h", "--auth", "token"},
            "unsupported Duzezo flags: --timeout, --auth"},
           {{"--type", "duzezo", "--spot-pricing-policy-id", "", "--registry-password", "x",
             "--preemptible=false"},
            "unsupported Duzezo flags: --registry-password, --preemptible, "
            "--spot-pricing-policy-id"},
           {{"--type", "job", "--public", "--template", "jupyter"},
            "duzezo-only flags require --type=duzezo: --template"},
           {{"--type", "endpoint", "--primary-route-port", "0", "--input", "a=b"},
            "duzezo-only flags require --type=duzezo: --input, --primary-route-port"},
           {{"--type", "endpoint", "--restart-policy", "never"},
            "job-only flags cannot be used when --type=endpoint: --restart-policy"},
           {{"--type", "job", "--token-secret", "s", "--auth", "none"},
            "endpoint-only flags cannot be used when --type=job: --auth, --token-secret"},
       }) {
    SCOPED_TRACE(c.error);
    Parse(c.args, /*interactive=*/true);
    Status s = Run();
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error().Message(), c.error);
    EXPECT_EQ(errors::ExitCode(s), 3);
    EXPECT_THAT(prompter_->questions(), IsEmpty());
  }
  // What every kind takes passes, for a Duzezo too.
  Parse({"--type", "duzezo", "--public", "--ssh-key", "k", "--registry-secret", "r", "--env-secret",
         "A=b"});
  ASSERT_THAT(ResolveKind(*wizard_), IsOk());
  EXPECT_THAT(ValidateTypeSpecificFlags(*wizard_), IsOk());
}

TEST_F(InteractiveCreateTest, OffATerminalAPromptThatIsNeededRefusesTheRun) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--type", "job"},
           {"--type", "endpoint", "--name", "x"},
           {"--type", "duzezo"},
           {"--type", "duzezo", "--image", "jupyter/base"},
       }) {
    SCOPED_TRACE(args[1]);
    Parse(args, /*interactive=*/false);
    Status s = Run();
    ASSERT_FALSE(s);
    EXPECT_THAT(s.error().Message(),
                AllOf(::testing::StartsWith("interactive input is required. Provide --type and "
                                            "--image, or --template for a Duzezo."),
                      HasSubstr("Create a profile with `quorix profile create` or check `quorix "
                                "profile list`. Set a default project with `quorix config set "
                                "parent-id <project-id>`")));
    EXPECT_EQ(errors::ExitCode(s), 3);
    EXPECT_EQ(Previews(), 0u);
  }
}

TEST_F(InteractiveCreateTest, OffATerminalThePreviewNamesTheCommandAndNothingIsCreated) {
  Parse({"--type", "job", "--image", "ubuntu:24.04", "--name", "train", "--env", "TOKEN=abc"},
        /*interactive=*/false);
  Status s = Run();
  ASSERT_FALSE(s);
  EXPECT_EQ(s.error().Message(),
            "final confirmation requires an interactive terminal; use `quorix ai job create "
            "--parent-id project-e00create --name train --image ubuntu:24.04 --env 'TOKEN=***' "
            "--shm-size 16Gi --platform gpu-h100-sxm --preset 1gpu-16vcpu-200gb --disk-size 250Gi "
            "--timeout 24h0m0s` for non-interactive runs");
  EXPECT_EQ(errors::ExitCode(s), 3);
  EXPECT_EQ(Previews(), 1u);
  EXPECT_THAT(out_.str(), Not(HasSubstr("abc")));
  EXPECT_THAT(err_.str(), HasSubstr("--env are shown as ***"));
  EXPECT_THAT(platform_->Calls(kJobCreate), IsEmpty());
  EXPECT_THAT(prompter_->questions(), IsEmpty());
}

TEST_F(InteractiveCreateTest, OffATerminalADuzezoFromATemplateResolvesAndIsRefused) {
  Parse({"--type", "duzezo", "--template", "jupyter", "--name", "dev"}, /*interactive=*/false);
  Status s = Run();
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().Message(),
              AllOf(HasSubstr("final confirmation requires an interactive terminal; use `quorix "
                              "ai duzezo create --parent-id project-e00create --name dev"),
                    HasSubstr("--template vmapptemplate-g00duzezo-jupyter")));
  EXPECT_THAT(out_.str(), HasSubstr("  Template:   vmapptemplate-g00duzezo-jupyter\n"));
  EXPECT_THAT(platform_->Calls(kInteractiveDuzezoCreate), IsEmpty());
}

TEST_F(InteractiveCreateTest, OffATerminalAResolutionErrorEndsTheRun) {
  Parse(JobArgs({"--disk-size", "lots"}), /*interactive=*/false);
  Status s = Run();
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().Message(), HasSubstr("invalid disk size lots"));
  EXPECT_EQ(Previews(), 0u);
}

TEST_F(InteractiveCreateTest, CancelAfterTheFirstPrompts) {
  Parse(JobArgs());
  Answer({" train ", "Cancel"});
  ASSERT_THAT(Run(), IsOk());
  EXPECT_THAT(prompter_->Labels(), ElementsAre("Application name", "Choose action"));
  EXPECT_THAT(prompter_->questions()[0].initial, MatchesRegex("job-[a-z0-9]{10}"));
  EXPECT_THAT(prompter_->questions()[1].items, ElementsAre("Create", "Edit values", "Cancel"));
  EXPECT_EQ(wizard_->run.name, "train");
  EXPECT_THAT(out_.str(), ::testing::EndsWith("Creation cancelled.\n"));
  EXPECT_EQ(Previews(), 1u);
  EXPECT_THAT(platform_->Calls(kJobCreate), IsEmpty());
}

TEST_F(InteractiveCreateTest, AGivenEmptyNameIsNotAskedForAndResolutionDrawsOne) {
  Parse(JobArgs({"--name", ""}));
  Answer({"Cancel"});
  ASSERT_THAT(Run(), IsOk());
  EXPECT_THAT(prompter_->Labels(), ElementsAre("Choose action"));
  EXPECT_THAT(wizard_->run.name, MatchesRegex("job-[a-z0-9]{10}"));
  EXPECT_THAT(out_.str(), HasSubstr("  Name:       " + wizard_->run.name + "\n"));
}

TEST_F(InteractiveCreateTest, AnAnswerClearedToNothingLeavesTheNameToResolution) {
  Parse(JobArgs());
  Answer({"   ", "Cancel"});
  ASSERT_THAT(Run(), IsOk());
  EXPECT_THAT(wizard_->run.name, MatchesRegex("job-[a-z0-9]{10}"));
}

TEST_F(InteractiveCreateTest, ABlankImageIsAskedForUntilOneIsGiven) {
  std::vector<std::string> args = JobArgs({"--name", "n"});
  args[3] = " ";  // --image
  Parse(args);
  Answer({"", "ubuntu:22.04", "Cancel"});
  ASSERT_THAT(Run(), IsOk());
  EXPECT_EQ(wizard_->run.image, "ubuntu:22.04");
  EXPECT_THAT(prompter_->Labels(),
              ElementsAre(kImagePromptLabel, kImagePromptLabel, "Choose action"));
  EXPECT_EQ(prompter_->questions()[0].initial, " ");
  const std::string warning = std::string(kImageRequiredMessage) + "\n";
  EXPECT_THAT(err_.str(), ::testing::StartsWith(warning + warning));
}

TEST_F(InteractiveCreateTest, WithoutAnImageFlagTheImageIsAlwaysAskedFor) {
  Parse({"--type", "endpoint", "--parent-id", kProject, "--name", "e", "--platform", "cpu-d3",
         "--preset", "2vcpu-8gb"});
  Answer({"nginx", "Cancel"});
  ASSERT_THAT(Run(), IsOk());
  EXPECT_EQ(wizard_->run.image, "nginx");
  EXPECT_TRUE(wizard_->run.endpoint);
  EXPECT_THAT(out_.str(), HasSubstr("  Auth:       none\n"));
}

TEST_F(InteractiveCreateTest, AnInvalidParentIsWarnedAboutAndPickedAgain) {
  std::vector<std::string> args = JobArgs({"--name", "n"});
  args[5] = "not an id";  // --parent-id
  Parse(args);
  // The suite's SDK has no tenant, so the picker asks for the ID by hand.
  Answer({"also bad", kProject, "Cancel"});
  ASSERT_THAT(Run(), IsOk());
  EXPECT_EQ(wizard_->run.parent_id, kProject);
  EXPECT_THAT(prompter_->Labels(),
              ElementsAre("Parent project ID", "Parent project ID", "Choose action"));
  EXPECT_THAT(err_.str(), HasSubstr("invalid id not an id"));
  EXPECT_THAT(err_.str(), HasSubstr("invalid id also bad"));
}

TEST_F(InteractiveCreateTest, AFailedFirstResolutionStillShowsThePreview) {
  Parse(JobArgs({"--name", "n", "--disk-size", "lots"}));
  Answer({"Cancel"});
  ASSERT_THAT(Run(), IsOk());
  EXPECT_THAT(err_.str(), HasSubstr("invalid disk size lots"));
  EXPECT_THAT(out_.str(), HasSubstr("  Disk size:  lots\n"));
  EXPECT_EQ(Previews(), 1u);
}

TEST_F(InteractiveCreateTest, EditsResolveAgainAndComeBackToThePreview) {
  Parse(JobArgs({"--name", "n"}));
  Answer({
      "Edit values",
      "Back to preview",  // no resolution
      "Edit values",
      "Disk size (--disk-size)",
      "",  // fails to resolve: a warning
      "Edit values",
      "Disk size (--disk-size)",
      "1Ti",  // mended
      "Edit values",
      "Timeout (--timeout)",
      "forever",  // the editor itself fails
      "Edit values",
      "Name (--name)",
      "",  // a new random name
      "Cancel",
  });
  ASSERT_THAT(Run(), IsOk());
  EXPECT_EQ(prompter_->Unanswered(), 0u);
  EXPECT_EQ(Previews(), 6u);
  EXPECT_THAT(err_.str(), HasSubstr("disk size cannot be empty\n"));
  EXPECT_THAT(err_.str(), HasSubstr("invalid duration \"forever\": "));
  EXPECT_EQ(wizard_->run.disk_size_string, "1Ti");
  EXPECT_EQ(wizard_->run.timeout, std::chrono::hours(24));
  EXPECT_THAT(wizard_->run.name, MatchesRegex("job-[a-z0-9]{10}"));
  // The menu lists every entry and then the way back.
  const auto& menu = prompter_->questions()[1];
  EXPECT_EQ(menu.label, "Choose value to edit");
  ASSERT_THAT(menu.items, SizeIs(27));
  EXPECT_EQ(menu.items.back(), "Back to preview");
  EXPECT_EQ(menu.items[1], "Name (--name): n");
}

TEST_F(InteractiveCreateTest, InterruptAndEndOfInputEndTheRunWithTheirCodes) {
  struct Case {
    std::vector<std::string> answers;  // then the script runs out: an interrupt
    Error error;
    int code;
  };
  for (const Case& c : std::vector<Case>{
           {{}, interactive::NewPromptInterrupted(), 130},
           {{"Edit values"}, interactive::NewPromptInterrupted(), 130},
           {{"Edit values", "Name (--name)"}, interactive::NewPromptInterrupted(), 130},
           {{testing::kEndOfInput}, interactive::NewPromptEndOfInput(), 2},
           {{"Edit values", "Env vars (--env)", testing::kEndOfInput},
            interactive::NewPromptEndOfInput(),
            2},
       }) {
    Parse(JobArgs({"--name", "n"}));
    Answer(c.answers);
    Status s = Run();
    ASSERT_FALSE(s);
    EXPECT_EQ(errors::ExitCode(s), c.code);
    EXPECT_EQ(s.error().Message(), c.error.Message());
  }
}

TEST_F(InteractiveCreateTest, EachKindIsCreatedAfterItsPreflight) {
  struct Case {
    std::vector<std::string> args;
    std::string resource;
    std::string id_line;
  };
  const std::vector<std::string> rest = {"--parent-id", kProject, "--name",   "made",
                                         "--platform",  "cpu-d3", "--preset", "2vcpu-8gb"};
  PutProject();
  for (const Case& c : std::vector<Case>{
           {{"--type", "job", "--image", "ubuntu:24.04"}, "quorix.ai.v1.Job", "Job ID: "},
           {{"--type", "endpoint", "--image", "nginx", "--container-port", "8080"},
            "quorix.ai.v1.Endpoint",
            "Endpoint ID: "},
           {{"--type", "duzezo", "--template", "jupyter"}, "quorix.ai.v1.Duzezo", "Duzezo ID: "},
           {{"--type", "duzezo", "--image", "jupyter/base", "--primary-route-port", "8888"},
            "quorix.ai.v1.Duzezo",
            "Duzezo ID: "},
       }) {
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);
    const size_t before = platform_->Count(c.resource);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), rest.begin(), rest.end());
    Parse(args);
    Answer({"Create"});
    ASSERT_THAT(Run(), IsOk()) << out_.str() << err_.str();
    EXPECT_EQ(platform_->Count(c.resource), before + 1);
    EXPECT_THAT(out_.str(), HasSubstr("\nPreflight checks:\n"));
    EXPECT_THAT(out_.str(), HasSubstr("Preflight passed. Submitting create request"));
    EXPECT_THAT(out_.str() + err_.str(), HasSubstr(c.id_line));
    EXPECT_EQ(Previews(), 1u);
    EXPECT_EQ(prompter_->Unanswered(), 0u);
    out_.str("");
    err_.str("");
  }
}

TEST_F(InteractiveCreateTest, AnEndpointEditedToTokenAuthGetsItsTokenAtCreate) {
  PutProject();
  Parse({"--type", "endpoint", "--image", "nginx", "--parent-id", kProject, "--name", "e",
         "--platform", "cpu-d3", "--preset", "2vcpu-8gb"});
  Answer({"Edit values", "Auth (--auth)", "token", "Create"});
  ASSERT_THAT(Run(), IsOk()) << out_.str() << err_.str();
  EXPECT_THAT(out_.str(), HasSubstr("  Token:      will be generated on create\n"));
  auto sent = RealCreates<::quorix::ai::v1::CreateEndpointRequest>(testing::kEndpointCreate);
  ASSERT_THAT(sent, SizeIs(1));
  const std::string token = sent[0].spec().auth_token();
  ASSERT_FALSE(token.empty());
  EXPECT_THAT(err_.str(), HasSubstr("Token: " + token + "\n"));
  // The preview never showed it.
  EXPECT_THAT(out_.str(), Not(HasSubstr(token)));
}

TEST_F(InteractiveCreateTest, AFatalPreflightGoesBackToThePreview) {
  // The project service does not know the project: its region check is fatal.
  Parse(JobArgs({"--name", "n"}));
  Answer({"Create", "Cancel"});
  ASSERT_THAT(Run(), IsOk());
  EXPECT_EQ(Previews(), 2u);
  EXPECT_THAT(out_.str(), HasSubstr("Fatal Project region: project " + std::string(kProject) +
                                    " was not found"));
  EXPECT_THAT(out_.str(), ::testing::EndsWith("Creation cancelled.\n"));
  EXPECT_THAT(platform_->Calls(kJobCreate), IsEmpty());
}

TEST_F(InteractiveCreateTest, AFailedCreateEndsTheRunWithItsError) {
  PutProject();
  platform_->ScriptOperation(kJobCreate, {grpc::StatusCode::RESOURCE_EXHAUSTED, "no capacity", {}},
                             0);
  Parse(JobArgs({"--name", "n"}));
  Answer({"Create"});
  Status s = Run();
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().Message(), HasSubstr("no capacity"));
  EXPECT_EQ(prompter_->Unanswered(), 0u);
  EXPECT_EQ(Previews(), 1u);  // not back to the preview
}

TEST(ErrorRoutingTest, WhatReturnsToThePreview) {
  using vosdk::conn::StatusError;
  struct Case {
    std::string name;
    Error error;
    bool back;
    bool context_done;
  };
  for (const Case& c : std::vector<Case>{
           {"invalid argument", errors::NewInvalidArgumentError(Error("x")), true, false},
           {"bad input", errors::NewBadInputError(Error("x")), true, false},
           {"invalid argument wrapping a cancel",
            errors::NewInvalidArgumentError(errors::NewCancelledByUserError(Error("x"))), false,
            false},
           {"cancelled by the user", errors::NewCancelledByUserError(Error("x")), false, false},
           {"context cancelled", vosdk::conn::ContextCanceled(), false, true},
           {"deadline wrapped", Error::Wrap("call", vosdk::conn::ContextDeadlineExceeded()), false,
            true},
           {"invalid argument past its deadline",
            errors::NewInvalidArgumentError(vosdk::conn::ContextDeadlineExceeded()), false, true},
           {"grpc cancelled", StatusError(grpc::StatusCode::CANCELLED, "x"), false, true},
           {"grpc deadline", StatusError(grpc::StatusCode::DEADLINE_EXCEEDED, "x"), false, true},
           {"grpc invalid argument", StatusError(grpc::StatusCode::INVALID_ARGUMENT, "x"), true,
            false},
           {"grpc not found", StatusError(grpc::StatusCode::NOT_FOUND, "x"), true, false},
           {"grpc permission", StatusError(grpc::StatusCode::PERMISSION_DENIED, "x"), true, false},
           {"grpc exhausted",
            Error::Wrap("wrapped", StatusError(grpc::StatusCode::RESOURCE_EXHAUSTED, "x")), true,
            false},
           {"grpc precondition", StatusError(grpc::StatusCode::FAILED_PRECONDITION, "x"), true,
            false},
           {"grpc out of range", StatusError(grpc::StatusCode::OUT_OF_RANGE, "x"), true, false},
           {"grpc unavailable", StatusError(grpc::StatusCode::UNAVAILABLE, "x"), false, false},
           {"grpc internal", StatusError(grpc::StatusCode::INTERNAL, "x"), false, false},
           {"plain", Error("x"), false, false},
           {"interrupt", interactive::NewPromptInterrupted(), false, false},
       }) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ShouldReturnToPreviewAfterEditError(c.error), c.back);
    EXPECT_EQ(IsContextDoneError(c.error), c.context_done);
  }
  EXPECT_EQ(GrpcStatusCode(Error("plain")), grpc::StatusCode::UNKNOWN);
  EXPECT_EQ(GrpcStatusCode(Error::Wrap("a", StatusError(grpc::StatusCode::NOT_FOUND, "x"))),
            grpc::StatusCode::NOT_FOUND);
}

}  // namespace
}  // namespace quorix::cli::ai
