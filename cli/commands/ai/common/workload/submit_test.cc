// Create against the fake platform: where each text goes in every mode (wait or --async,
// with or without --format), the dry run, the endpoint's generated token, and how each
// failure comes back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "cli/app/errors/exit_code.h"
#include "cli/commands/ai/common/workload/run_impl.h"
#include "cli/commands/ai/common/workload/testing/create_platform.h"
#include "cli/output/output_format.h"
#include "cli/runtime/errors/errors.h"
#include "quorix/ai/v1/endpoint.pb.h"
#include "quorix/ai/v1/job.pb.h"
#include "quorix/common/v1/operation.pb.h"

namespace quorix::cli::ai {
namespace {

namespace pb = ::quorix::ai::v1;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using testing::kEndpointCreate;
using testing::kJobCreate;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

io::OutputFormat Format(const std::string& text) {
  io::OutputFormat format;
  EXPECT_THAT(format.Set(text), IsOk());
  return format;
}

class SubmitTest : public testing::CreatePlatformTest {
 protected:
  // A resolved job or endpoint with the given extra flags.
  std::unique_ptr<RunImpl> Resolved(bool endpoint, std::vector<std::string> args) {
    args.insert(args.end(), {"--image", "ubuntu", "--name", "train"});
    auto run = Parsed(endpoint, args);
    EXPECT_THAT(run->Init(Deps(), /*generate_token=*/true), IsOk());
    return run;
  }

  // The ID of the one job the platform holds.
  std::string CreatedJobId() {
    auto calls = platform_->Calls("/quorix.ai.v1.JobService/Get");
    EXPECT_EQ(platform_->Count("quorix.ai.v1.Job"), 1u);
    if (calls.empty()) return "";
    return static_cast<const pb::GetJobRequest&>(*calls.back().request).id();
  }
};

TEST_F(SubmitTest, WaitsAndShowsTheJobReadablyWithItsUsefulCommands) {
  auto run = Resolved(false, {});
  auto created = run->Create(Deps(), /*dry_run=*/false);
  ASSERT_THAT(created, IsOk());
  ASSERT_NE(*created, nullptr);
  const auto& job = static_cast<const pb::Job&>(**created);
  const std::string id = job.metadata().id();
  EXPECT_EQ(CreatedJobId(), id);
  const std::string out = out_.str();
  EXPECT_THAT(out, StartsWith("Job ID: " + id + "\nJob created successfully.\nJob:\n"));
  EXPECT_THAT(out, HasSubstr("train"));
  EXPECT_THAT(out, HasSubstr("ai job get " + id));  // the details line of a create
  EXPECT_THAT(out, HasSubstr("ai job list --parent-id " + std::string(testing::kProject)));
  EXPECT_THAT(err_.str(), Not(HasSubstr("Job ID")));
}

TEST_F(SubmitTest, WhereTheTextsGoInEachMode) {
  platform_->SetOperationPolls(0);
  struct Case {
    std::string name;
    bool async;
    std::string format;  // empty: not given
    std::string out;     // a regular expression of the whole output
    std::string err;     // the same of the error stream
  };
  const std::string id = "[a-z]*job-[a-z0-9]+";  // the fake platform's IDs
  for (const Case& c : std::vector<Case>{
           {"async", true, "", "Job ID: " + id + "\n", ""},
           {"async table", true, "table", "Job ID: " + id + "\n", ""},
           {"async text", true, "text", "Job ID: " + id + "\n", ""},
           {"async json", true, "json",
            "\\{\n  \"id\": \"(.|\n)*\"resource_id\": \"" + id + "\"(.|\n)*\\}",
            "Job ID: " + id + "\n"},
           {"async yaml", true, "yaml", "(.|\n)*resource_id: " + id + "\n(.|\n)*",
            "Job ID: " + id + "\n"},
           {"async jsonpath", true, "jsonpath={.resource_id}", id, "Job ID: " + id + "\n"},
           {"wait yaml", false, "yaml", "metadata:\n(.|\n)*name: train\n(.|\n)*",
            "Job ID: " + id + "\n(.|\n)*"},
           {"wait json", false, "json", "\\{\n  \"metadata\": \\{(.|\n)*\\}",
            "Job ID: " + id + "\n(.|\n)*"},
       }) {
    SCOPED_TRACE(c.name);
    out_.str("");
    err_.str("");
    auto run =
        Resolved(false, c.async ? std::vector<std::string>{"--async"} : std::vector<std::string>{});
    io::OutputFormat format;
    CreateDeps deps = Deps();
    if (!c.format.empty()) {
      format = Format(c.format);
      deps.format = &format;
    }
    auto created = run->Create(deps, false);
    ASSERT_THAT(created, IsOk());
    EXPECT_EQ(*created == nullptr, c.async);
    EXPECT_THAT(out_.str(), MatchesRegex(c.out));
    EXPECT_THAT(err_.str(), MatchesRegex(c.err));
    EXPECT_THAT(out_.str(), Not(HasSubstr("Useful Commands")));
  }
}

TEST_F(SubmitTest, ADryRunSendsTheRequestAndReportsNothing) {
  auto run = Resolved(true, {"--auth", "token"});
  ASSERT_TRUE(run->TokenGenerated());
  auto created = run->Create(Deps(), /*dry_run=*/true);
  ASSERT_THAT(created, IsOk());
  EXPECT_EQ(*created, nullptr);
  EXPECT_THAT(out_.str(), IsEmpty());
  EXPECT_THAT(err_.str(), IsEmpty());  // no token line: nothing was made
  auto calls = platform_->Calls(kEndpointCreate);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_TRUE(static_cast<const pb::CreateEndpointRequest&>(*calls[0].request).dry_run());
  EXPECT_EQ(platform_->Count("quorix.ai.v1.Endpoint"), 0u);
  EXPECT_THAT(platform_->Calls("/quorix.common.v1.OperationService/Get"), IsEmpty());
}

TEST_F(SubmitTest, AGeneratedTokenIsShownOnceOnTheErrorStreamOnly) {
  platform_->SetOperationPolls(0);
  struct Case {
    std::vector<std::string> args;
    bool shown;
  };
  for (const Case& c : std::vector<Case>{{{"--auth", "token"}, true},
                                         {{"--auth", "token", "--async"}, true},
                                         {{"--auth", "token", "--token", "given-one"}, false}}) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    out_.str("");
    err_.str("");
    auto run = Resolved(true, c.args);
    ASSERT_THAT(run->Create(Deps(), false), IsOk());
    EXPECT_EQ(Count(err_.str(), "Token: "), c.shown ? 1u : 0u);
    if (c.shown) EXPECT_THAT(err_.str(), StartsWith("Token: " + run->token + "\n"));
    EXPECT_THAT(out_.str(), Not(HasSubstr(run->token)));
    EXPECT_THAT(err_.str(), Not(HasSubstr("given-one")));
  }
}

TEST_F(SubmitTest, Failures) {
  struct Case {
    std::string name;
    std::function<void(fakeplatform::FakePlatform&)> script;
    bool async;
    std::string error;
    std::function<bool(const Error&)> kind;
  };
  const auto not_extra = [](const Error& e) { return !e.Is<errors::ExtraCallError>(); };
  const auto extra = [](const Error& e) { return e.Is<errors::ExtraCallError>(); };
  for (const Case& c : std::vector<Case>{
           {"refused create",
            [](auto& p) { p.FailWith(kJobCreate, grpc::StatusCode::INVALID_ARGUMENT, "bad spec"); },
            false, "bad spec", not_extra},
           {"failed operation",
            [](auto& p) {
              p.ScriptOperation(kJobCreate, {grpc::StatusCode::RESOURCE_EXHAUSTED, "no quota", {}});
            },
            false, "operation failed", not_extra},
           {"failed at once, async",
            [](auto& p) {
              p.ScriptOperation(kJobCreate, {grpc::StatusCode::RESOURCE_EXHAUSTED, "no quota", {}},
                                0);
            },
            true, "operation failed", not_extra},
           {"the get after the wait",
            [](auto& p) {
              p.FailWith("/quorix.ai.v1.JobService/Get", grpc::StatusCode::UNAVAILABLE, "gone away",
                         fakeplatform::FakePlatform::kAlways);
            },
            false, "gone away", extra},
       }) {
    SCOPED_TRACE(c.name);
    c.script(*platform_);
    auto run =
        Resolved(false, c.async ? std::vector<std::string>{"--async"} : std::vector<std::string>{});
    auto created = run->Create(Deps(), false);
    ASSERT_FALSE(created);
    EXPECT_THAT(created.error().Message(), HasSubstr(c.error));
    EXPECT_TRUE(c.kind(created.error())) << errors::ExitCode(created.error());
    SetUp();  // a platform without the script for the next case
  }
}

TEST_F(SubmitTest, AnOperationWithoutResourceIsAnInternalErrorWithAsync) {
  common::v1::Operation operation;
  operation.set_id("op-1");
  operation.mutable_status();  // done, successfully
  operation.mutable_created_at()->set_seconds(1700000000);
  platform_->Respond(kJobCreate, operation);
  auto run = Resolved(false, {"--async"});
  auto created = run->Create(Deps(), false);
  EXPECT_THAT(created, IsErrorWithMessage("job create operation did not return resource ID"));
  EXPECT_EQ(errors::ExitCode(created.error()), 5);
  EXPECT_THAT(out_.str(), IsEmpty());
}

}  // namespace
}  // namespace quorix::cli::ai
