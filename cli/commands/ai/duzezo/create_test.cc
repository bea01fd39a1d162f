// Create and the create run against the fake platform: where each text goes in every mode
// (wait or --async, with or without --format), the dry run and its validation line, the
// block of a Duzezo made from a job, and how each failure comes back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/app/errors/exit_code.h"
#include "cli/commands/ai/common/duzezo/run_impl.h"
#include "cli/commands/ai/common/duzezo/testing/duzezo_platform.h"
#include "cli/commands/ai/duzezo/duzezo_commands.h"
#include "cli/output/output_format.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/ai/v1/duzezo.pb.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::kDuzezoCreate;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::SizeIs;
using ::testing::StartsWith;

constexpr char kDuzezoGet[] = "/quorix.ai.v1.DuzezoService/Get";

io::OutputFormat FormatNamed(const std::string& text) {
  io::OutputFormat format;
  EXPECT_THAT(format.Set(text), IsOk());
  return format;
}

class DuzezoCreateTest : public testing::DuzezoPlatformTest {
 protected:
  std::unique_ptr<DuzezoRunImpl> Resolved(std::vector<std::string> args) {
    args.insert(args.end(), {"--image", "ubuntu", "--primary-route-port", "8888", "--name", "dev"});
    auto run = Parsed(args);
    EXPECT_THAT(run->Init(Deps()), IsOk());
    return run;
  }

  // The ID of the one Duzezo the platform made.
  std::string CreatedId() {
    EXPECT_EQ(platform_->Count("quorix.ai.v1.Duzezo"), 1u);
    auto calls = platform_->Calls(kDuzezoCreate);
    if (calls.empty()) return "";
    auto get = platform_->Calls(kDuzezoGet);
    if (get.empty()) return "";
    return static_cast<const pb::GetDuzezoRequest&>(*get.back().request).id();
  }
};

TEST_F(DuzezoCreateTest, WaitsAndShowsTheDuzezoWithItsUsefulCommands) {
  auto run = Resolved({});
  ASSERT_THAT(run->Create(Deps(), /*dry_run=*/false), IsOk());
  const std::string id = CreatedId();
  ASSERT_FALSE(id.empty());
  const std::string out = out_.str();
  EXPECT_THAT(out, StartsWith("Duzezo ID: " + id + "\nDuzezo created successfully.\nDuzezo:\n"));
  EXPECT_THAT(out, HasSubstr("dev"));
  EXPECT_THAT(out, HasSubstr("Workspace:"));
  EXPECT_THAT(out, HasSubstr("/workspace"));
  EXPECT_THAT(out, HasSubstr("Useful Commands"));
  EXPECT_THAT(out, HasSubstr("ai duzezo get " + id));  // the details line of a create
  EXPECT_THAT(out, HasSubstr("ai duzezo list --parent-id " + std::string(testing::kProject)));
  EXPECT_THAT(err_.str(), Not(HasSubstr("Duzezo ID")));
}

TEST_F(DuzezoCreateTest, WhereTheTextsGoInEachMode) {
  struct Case {
    std::string name;
    bool async;
    std::string format;  // empty: not given
    std::string out;     // a pattern of the whole output
    std::string err;     // a pattern of the whole error stream
  };
  const std::string id = "duzezo-[a-z0-9]+";
  for (const Case& c : std::vector<Case>{
           {"async", true, "", "Duzezo ID: " + id + "\n", ""},
           // The ID line stays on the output; the operation is not printed.
           {"async json", true, "json", "Duzezo ID: " + id + "\n", ""},
           {"wait yaml", false, "yaml", "(.|\n)*name: dev\n(.|\n)*",
            "Duzezo ID: " + id + "\n(.|\n)*"},
       }) {
    SCOPED_TRACE(c.name);
    platform_->ClearCalls();
    out_.str("");
    err_.str("");
    auto run = Resolved(c.async ? std::vector<std::string>{"--async"} : std::vector<std::string>{});
    io::OutputFormat format = FormatNamed(c.format.empty() ? "yaml" : c.format);
    CreateDeps deps = Deps();
    if (!c.format.empty()) deps.format = &format;
    ASSERT_THAT(run->Create(deps, false), IsOk());
    EXPECT_THAT(out_.str(), MatchesRegex(c.out));
    EXPECT_THAT(err_.str(), MatchesRegex(c.err));
    EXPECT_THAT(out_.str(), Not(HasSubstr("Useful Commands")));
    EXPECT_THAT(platform_->Calls(kDuzezoGet), SizeIs(c.async ? 0 : 1));
  }
}

TEST_F(DuzezoCreateTest, AnAsyncOperationAnsweredDoneEndsWithItsOutcome) {
  platform_->SetOperationPolls(0);
  auto done = Resolved({"--async"});
  ASSERT_THAT(done->Create(Deps(), false), IsOk());

  platform_->ScriptOperation(kDuzezoCreate,
                             {grpc::StatusCode::RESOURCE_EXHAUSTED, "no capacity", {}}, 0);
  auto failed = Resolved({"--async"});
  Status s = failed->Create(Deps(), false);
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().Message(),
              MatchesRegex("operation failed \\[id=.*, code=8\\]: no capacity"));
  EXPECT_THAT(platform_->Calls(kDuzezoGet), IsEmpty());
}

TEST_F(DuzezoCreateTest, AFailedWaitKeepsTheIdOnTheTerminal) {
  platform_->ScriptOperation(kDuzezoCreate, {grpc::StatusCode::INTERNAL, "image pull failed", {}});
  auto run = Resolved({});
  Status s = run->Create(Deps(), false);
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().Message(), HasSubstr("image pull failed"));
  EXPECT_THAT(out_.str(), MatchesRegex("Duzezo ID: duzezo-[a-z0-9]+\n"));
}

TEST_F(DuzezoCreateTest, TheFollowUpGetIsAnAuxiliaryCall) {
  platform_->FailWith(kDuzezoGet, grpc::StatusCode::UNAVAILABLE, "down", 10);
  auto run = Resolved({});
  Status s = run->Create(Deps(), false);
  ASSERT_FALSE(s);
  EXPECT_TRUE(s.error().Is<errors::ExtraCallError>());
  EXPECT_EQ(errors::ExitCode(s.error()), 60);  // unavailable, raised by 40
}

TEST_F(DuzezoCreateTest, ARequestThatCannotBeBuiltSendsNothing) {
  auto run = Resolved({});
  run->ports.push_back({80, 80, "sctp"});
  Status s = run->Create(Deps(), false);
  ASSERT_FALSE(s);
  EXPECT_TRUE(s.error().Is<errors::ExtraCallError>());
  EXPECT_TRUE(s.error().Is<errors::InvalidArgumentError>());
  EXPECT_EQ(s.error().Message(), "invalid port protocol: sctp");
  EXPECT_THAT(platform_->Calls(kDuzezoCreate), IsEmpty());
}

TEST_F(DuzezoCreateTest, ADryRunSendsTheRequestAndPrintsOnlyTheValidationLine) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
    bool validate_only;
  };
  for (const Case& c : std::vector<Case>{{"flag", {"--dry-run"}, true},
                                         // The assistant's validate-only, as the command
                                         // reads it.
                                         {"assistant", {}, true}}) {
    SCOPED_TRACE(c.name);
    platform_->ClearCalls();
    out_.str("");
    auto run = Parsed({"--image", "ubuntu", "--primary-route-port", "8888",
                       c.args.empty() ? "--name=x" : c.args[0]});
    ASSERT_THAT(RunDuzezoCreate(*run, Deps(), c.validate_only), IsOk());
    EXPECT_EQ(out_.str(), "Duzezo validation succeeded; no resource was created.\n");
    EXPECT_THAT(err_.str(), IsEmpty());
    auto calls = platform_->Calls(kDuzezoCreate);
    ASSERT_THAT(calls, SizeIs(1));
    EXPECT_TRUE(static_cast<const pb::CreateDuzezoRequest&>(*calls[0].request).dry_run());
    EXPECT_EQ(platform_->Count("quorix.ai.v1.Duzezo"), 0u);
  }
}

TEST_F(DuzezoCreateTest, ADryRunRefusedByTheServicePrintsNoValidationLine) {
  platform_->FailWith(kDuzezoCreate, grpc::StatusCode::INVALID_ARGUMENT,
                      "primary_route is required unless template is set");
  auto run = Parsed({"--image", "ubuntu", "--primary-route-port", "8888"});
  Status s = RunDuzezoCreate(*run, Deps(), /*validate_only=*/true);
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().Message(), HasSubstr("primary_route is required"));
  EXPECT_EQ(errors::ExitCode(s.error()), 3);
  EXPECT_THAT(out_.str(), IsEmpty());
}

TEST_F(DuzezoCreateTest, ADuzezoFromAJobTellsWhereItsFilesAre) {
  auto run = Resolved({"--async"});
  run->source_job.emplace();
  run->source_job->mutable_metadata()->set_id("aijob-e00failed");
  run->raverere_directory = "/quorix-raverere";
  ASSERT_THAT(run->Create(Deps(), false), IsOk());
  EXPECT_THAT(out_.str(),
              MatchesRegex("Duzezo ID: duzezo-[a-z0-9]+\n"
                           "RaverEre source Job: aijob-e00failed\n"
                           "Persistent workspace: /workspace\n"
                           "Original command: /quorix-raverere/original-command.sh\n"
                           "Editable command: /workspace/raverere/command.sh\n"
                           "Failure details: /quorix-raverere/failure.json\n"
                           "Sanitized rerun baseline: /quorix-raverere/rerun-job.json\n"
                           "Editable rerun manifest: /workspace/raverere/rerun-job.json\n"
                           "Run editable command after SSH: sh /quorix-raverere/raverere run\n"));

  // With a format and a wait the block goes with the ID line to the error stream.
  out_.str("");
  run->async = false;
  run->workspace_path = "/home/me/";
  run->raverere_directory = "/q/../quorix-raverere-1";
  io::OutputFormat json = FormatNamed("json");
  CreateDeps deps = Deps();
  deps.format = &json;
  ASSERT_THAT(run->Create(deps, false), IsOk());
  EXPECT_THAT(out_.str(), StartsWith("{\n"));
  EXPECT_THAT(out_.str(), Not(HasSubstr("RaverEre")));
  EXPECT_THAT(err_.str(), HasSubstr("Persistent workspace: /home/me/\n"
                                    "Original command: /quorix-raverere-1/original-command.sh\n"
                                    "Editable command: /home/me/raverere/command.sh\n"));
}

}  // namespace
}  // namespace quorix::cli::ai

namespace quorix::cli::ai {
namespace {

TEST(AddDuzezoCommandsTest, TheGroupGetsItsCommandsInOrderAndTheMakersOnes) {
  SetCommandSorting(false);
  Command group("duzezo");
  AddDuzezoCommands(group, {.list = [] { return std::make_unique<Command>("list"); },
                            .logs = [] { return std::make_unique<Command>("logs <id>"); },
                            .ssh = [] { return std::make_unique<Command>("ssh <id>"); }});
  std::vector<std::string> names;
  for (const auto& c : group.Commands()) names.emplace_back(c->Name());
  EXPECT_THAT(names, ::testing::ElementsAre("create", "list", "template", "logs", "ssh"));

  Command bare("duzezo");
  AddDuzezoCommands(bare, {});
  names.clear();
  for (const auto& c : bare.Commands()) names.emplace_back(c->Name());
  EXPECT_THAT(names, ::testing::ElementsAre("create", "template"));
  SetCommandSorting(true);
}

}  // namespace
}  // namespace quorix::cli::ai
