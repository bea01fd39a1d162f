#include "cli/terminal/interactive/preflight.h"

#include <gmock/gmock.h>
#include <google/protobuf/text_format.h>
#include <gtest/gtest.h>

#include <sstream>

#include "base/testing/error_matchers.h"
#include "cli/core/annotations.h"
#include "cli/core/command_run.h"
#include "cli/core/execute.h"
#include "cli/core/line_run.h"
#include "cli/core/testing/execute_line.h"
#include "cli/core/testing/root_context.h"
#include "cli/core/testing/step_run.h"
#include "cli/runtime/errors/errors.h"
#include "cli/terminal/interactive/testdata/input_fixture.pb.h"
#include "vosdk/conn/rpc_status.h"

namespace quorix::cli::interactive {
namespace {

namespace pbc = ::quorix::common::v1;
using Action = pbc::PreflightCheckContext;
using ::quorix::cli::inputtest::Disk;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr char kLongWarning[] =
    "Warning: The preflight check requires user approval, but no terminal is available. The "
    "operation will proceed without confirmation. From approximately November 2026, this will "
    "fail without --auto-approve. Add --auto-approve to your scripts to approve the operation "
    "explicitly.\n";

std::shared_ptr<const PreflightResult> ResultOf(const std::string& text) {
  auto m = std::make_shared<pbc::PreflightCheckResult>();
  if (!google::protobuf::TextFormat::ParseFromString(text, m.get())) std::abort();
  return PreflightResultOf<pbc::PreflightCheckResult>(m);
}

class PreflightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cmd_.SetIn(&in_);
    cmd_.SetOut(&out_);
    cmd_.SetErr(&err_);
    request_.set_name("disk-1");
  }
  // A check that records what it was given and answers `answer`.
  PreflightCheckFunc Check(Result<std::shared_ptr<const PreflightResult>> answer) {
    return [this, answer](const vosdk::conn::CallContext& ctx, const Action& context) {
      ++calls_;
      seen_context_ = context;
      seen_mask_.clear();
      for (auto v : ctx.Outgoing().Get("x-resetmask")) seen_mask_.emplace_back(v);
      return answer;
    };
  }
  Result<bool> Run(PreflightOptions options, Action::Action action,
                   Result<std::shared_ptr<const PreflightResult>> answer,
                   const vosdk::conn::CallContext& ctx = {}) {
    return options.Run(ctx, run_.run, request_, action, Check(std::move(answer)), format_);
  }

  Command cmd_{"update"};
  testing_tree::StepRun run_{
      cmd_,
      testing_tree::RootContext(cmd_.TreeContext())};  // the check and its question are a run's
  io::OutputFormat format_;
  std::istringstream in_;
  std::ostringstream out_;
  std::ostringstream err_;
  Disk request_;
  int calls_ = 0;
  Action seen_context_;
  std::vector<std::string> seen_mask_;
};

TEST_F(PreflightTest, TheFlagsExcludeEachOther) {
  for (const PreflightOptions& o :
       {PreflightOptions{true, true, false}, PreflightOptions{true, false, true},
        PreflightOptions{false, true, true}, PreflightOptions{true, true, true}}) {
    const Result<bool> r = Run(o, Action::CREATE, ResultOf(""));
    EXPECT_THAT(r, IsErrorKind<errors::InvalidArgumentError>());
    EXPECT_THAT(r,
                IsErrorWithMessage(
                    "--dry-run, --no-preflight-check, and --auto-approve cannot be used together"));
  }
  EXPECT_EQ(calls_, 0);
}

TEST_F(PreflightTest, NoCheckPerformsWithoutACall) {
  EXPECT_EQ(Run({.NoPreflightCheck = true}, Action::UPDATE, ResultOf("")), true);
  EXPECT_EQ(calls_, 0);
}

TEST_F(PreflightTest, TheCheckIsToldTheActionAndAnUpdateSendsItsResetMask) {
  EXPECT_EQ(Run({}, Action::CREATE, ResultOf("")), true);
  EXPECT_EQ(seen_context_.action(), Action::CREATE);
  EXPECT_EQ(seen_context_.tool(), "cli");
  EXPECT_THAT(seen_mask_, IsEmpty());

  EXPECT_EQ(Run({}, Action::UPDATE, ResultOf("")), true);
  EXPECT_EQ(seen_context_.action(), Action::UPDATE);
  EXPECT_EQ(seen_mask_, std::vector<std::string>{"size_gibibytes"});
  // A mask already in the context stays in force.
  vosdk::conn::Metadata md;
  md.Append("x-resetmask", "name");
  EXPECT_EQ(Run({}, Action::UPDATE, ResultOf(""), vosdk::conn::CallContext().WithOutgoing(md)),
            true);
  EXPECT_EQ(seen_mask_, std::vector<std::string>{"name"});
}

TEST_F(PreflightTest, AServiceWithoutTheCheck) {
  const Error unimplemented = vosdk::conn::StatusError(grpc::StatusCode::UNIMPLEMENTED, "no");
  // The operation goes on silently, as if the check had been skipped.
  EXPECT_EQ(Run({}, Action::CREATE, Fail(unimplemented)), true);
  EXPECT_EQ(Run({}, Action::UPDATE, Fail(unimplemented)), true);
  EXPECT_EQ(err_.str(), "");
  // A dry run asked for the check alone: it stops and says that nothing was checked.
  EXPECT_EQ(Run({.DryRun = true}, Action::CREATE, Fail(unimplemented)), false);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(err_.str(),
            "Warning: the service does not offer a preflight check: nothing was checked, and "
            "nothing was changed\n");
}

TEST_F(PreflightTest, FailuresOfTheCall) {
  const Result<bool> failed =
      Run({}, Action::CREATE, Fail(vosdk::conn::StatusError(grpc::StatusCode::NOT_FOUND, "gone")));
  EXPECT_THAT(failed, IsErrorKind<errors::ExtraCallError>());
  EXPECT_THAT(failed, IsErrorWithMessage(HasSubstr("preflight check failed: ")));
  EXPECT_EQ(vosdk::conn::CodeOf(&failed.error()), grpc::StatusCode::NOT_FOUND);

  const Result<bool> empty = Run({}, Action::CREATE, std::shared_ptr<const PreflightResult>());
  EXPECT_THAT(empty, IsErrorKind<errors::InternalError>());
  EXPECT_THAT(empty, IsErrorWithMessage("the server returned an empty preflight result"));
}

TEST_F(PreflightTest, DiagnosticsArePrintedAndErrorsRefuse) {
  const auto result = ResultOf(R"(
      diagnostics { severity: WARNING summary: "W" }
      diagnostics { severity: ERROR summary: "S" path: "P" details: "D" }
      diagnostics { severity: UNSPECIFIED summary: "U" details: "more" }
      diagnostics { severity: 7 summary: "X" path: "spec.x" })");
  const Result<bool> r = Run({}, Action::CREATE, result);
  EXPECT_THAT(r, IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_THAT(r, IsErrorWithMessage("preflight check failed"));
  EXPECT_EQ(err_.str(),
            "Warning: W\n"
            "Error: S (P)\nD\n"
            "Invalid preflight diagnostic: U\nmore\n"
            "Unknown preflight diagnostic severity: X (spec.x)\n");
  EXPECT_EQ(out_.str(), "");
}

// The service's words reach an error stream that is a terminal with their controls as
// text; one that is not gets them as they came.
TEST_F(PreflightTest, DiagnosticsShowTheServicesControlsAsTextOnATerminal) {
  const auto result = ResultOf(R"(
      diagnostics { severity: WARNING summary: "W\x1b]0;pwned\x07" path: "spec\342\200\256"
                    details: "line\nclear\x1b[2J" })");
  for (const bool terminal : {true, false}) {
    SCOPED_TRACE(terminal ? "terminal" : "pipe");
    auto record = std::make_shared<RunRecord>();
    record->styling.stderr_terminal = terminal;
    Command cmd("update");
    std::ostringstream err;
    cmd.SetErr(&err);
    testing_tree::StepRun run(cmd, WithRunRecord(cmd.TreeContext(), record));
    EXPECT_EQ(PreflightOptions{}.Run({}, run.run, request_, Action::CREATE, Check(result), format_),
              true);
    EXPECT_EQ(err.str(), terminal ? "Warning: W\\x1b]0;pwned\\a (spec\\u202e)\nline\n"
                                    "clear\\x1b[2J\n"
                                  : "Warning: W\x1b]0;pwned\a (spec\u202e)\nline\nclear\x1b[2J\n");
  }
}

TEST_F(PreflightTest, WarningsAloneLetTheOperationGoOn) {
  EXPECT_EQ(
      Run({}, Action::CREATE, ResultOf(R"(diagnostics { severity: WARNING summary: "slow" })")),
      true);
  EXPECT_EQ(err_.str(), "Warning: slow\n");
}

TEST_F(PreflightTest, RecreationRefusesUpdatesOnly) {
  const auto result = ResultOf(R"(paths_require_recreate: "spec.zone")");
  EXPECT_EQ(Run({}, Action::CREATE, result), true);
  const Result<bool> update = Run({}, Action::UPDATE, result);
  EXPECT_THAT(update, IsErrorKind<errors::InvalidArgumentError>());
  EXPECT_THAT(update, IsErrorWithMessage(
                          "cannot update the resource: recreation is required for spec.zone"));
}

TEST_F(PreflightTest, DryRunPrintsTheResultAndPerformsNothing) {
  EXPECT_EQ(Run({.DryRun = true}, Action::CREATE, ResultOf("requires_user_approval: true")), false);
  EXPECT_THAT(out_.str(), HasSubstr("true"));
  EXPECT_EQ(out_.str().back(), '\n');
  EXPECT_EQ(err_.str(), "");  // nothing is asked in a dry run

  // A failing dry run shows the diagnostics and the result, then fails.
  out_.str("");
  const Result<bool> failing = Run({.DryRun = true}, Action::UPDATE,
                                   ResultOf(R"(diagnostics { severity: ERROR summary: "bad" }
                                               paths_require_recreate: "spec.zone")"));
  EXPECT_THAT(failing, IsErrorWithMessage(
                           "cannot update the resource: recreation is required for spec.zone"));
  EXPECT_THAT(err_.str(), HasSubstr("Error: bad\n"));
  EXPECT_THAT(out_.str(), HasSubstr("spec.zone"));

  // The result is printed in the run's format.
  out_.str("");
  ASSERT_THAT(format_.Set("json"), IsOk());
  EXPECT_EQ(Run({.DryRun = true}, Action::CREATE, ResultOf("requires_user_approval: true")), false);
  EXPECT_EQ(out_.str().substr(0, 2), "{\n");
}

TEST_F(PreflightTest, ApprovalWithoutATerminalWarnsAndGoesOn) {
  const auto result = ResultOf("requires_user_approval: true");
  EXPECT_EQ(Run({}, Action::UPDATE, result), true);
  EXPECT_EQ(err_.str(), kLongWarning);
  err_.str("");
  EXPECT_EQ(Run({.AutoApprove = true}, Action::UPDATE, result), true);
  EXPECT_EQ(err_.str(), "");
}

TEST_F(PreflightTest, TheApprovalQuestionGoesToTheErrorStream) {
  in_.str("\n");
  EXPECT_FALSE(ConfirmPreflight(run_.run));
  EXPECT_EQ(err_.str(), "Approve the operation? [y/N]: ");
  EXPECT_EQ(out_.str(), "");
  in_.clear();
  in_.str("yes\n");
  EXPECT_TRUE(ConfirmPreflight(run_.run));
  in_.clear();
  in_.str("");
  EXPECT_FALSE(ConfirmPreflight(run_.run));
}

TEST_F(PreflightTest, FlagsHelpAndAnnotations) {
  Command root("root");
  auto& update = root.AddCommand(std::make_unique<Command>("update"));
  PreflightOptions options;
  options.AddFlags(update);
  const struct {
    const char* name;
    const char* usage;
    std::vector<std::string> others;
  } flags[] = {
      {"no-preflight-check", "Skip the server-side preflight check.", {"dry-run", "auto-approve"}},
      {"dry-run",
       "Run only the server-side preflight check. Do not change the resource.",
       {"no-preflight-check", "auto-approve"}},
      {"auto-approve",
       "Approve the operation when the preflight check requires user approval.",
       {"no-preflight-check", "dry-run"}},
  };
  for (const auto& f : flags) {
    const flags::Flag* flag = update.Flags().Lookup(f.name);
    ASSERT_NE(flag, nullptr) << f.name;
    EXPECT_EQ(flag->Usage(), f.usage);
    EXPECT_EQ(flag->DefValue(), "false");
    bool found = false;
    for (const auto& a : flag->Annotations()) {
      if (a.key == kMutuallyExclusiveFlag) {
        found = true;
        EXPECT_EQ(*a.values, f.others) << f.name;
      }
    }
    EXPECT_TRUE(found) << f.name;
  }
  // The command-line library refuses two of them before the command runs.
  const auto execute = [](std::vector<std::string> args, PreflightOptions& o) {
    Command r("root");
    auto& u = r.AddCommand(std::make_unique<Command>("update"));
    o.AddFlags(u);
    u.SetRun([](CommandRun&, Args) { return Ok(); });
    std::ostringstream sink;
    r.SetOut(&sink);
    r.SetErr(&sink);
    r.SetArgs(std::move(args));
    return Execute(r);
  };
  PreflightOptions both;
  EXPECT_THAT(execute({"update", "--dry-run", "--auto-approve"}, both),
              IsErrorWithMessage(HasSubstr("none of the others can be")));
  PreflightOptions one;
  EXPECT_THAT(execute({"update", "--dry-run"}, one), IsOk());
  options = one;
  EXPECT_TRUE(options.DryRun);
}

}  // namespace
}  // namespace quorix::cli::interactive
