// The readable get and the lists of the AI workloads through the real binary against the
// fake platform: `ai get` across the three kinds, `ai job get`, `ai endpoint get`, `ai list`
// with its hints, `ai job list` and `ai endpoint list`, with --format, an empty project,
// no parent, and the program word as the user typed it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "quorix/ai/v1/duzezo_service.pb.h"
#include "quorix/ai/v1/endpoint_service.pb.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/e2e/run_on_terminal.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::ai {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
namespace pb = ::quorix::ai::v1;

constexpr char kAiProject[] = "project-e00own0001";
constexpr char kJobList[] = "/quorix.ai.v1.JobService/List";
constexpr char kEndpointList[] = "/quorix.ai.v1.EndpointService/List";
constexpr char kDuzezoList[] = "/quorix.ai.v1.DuzezoService/List";

template <typename R>
R Resource(const std::string& id, const std::string& name) {
  R r;
  r.mutable_metadata()->set_id(id);
  r.mutable_metadata()->set_name(name);
  r.mutable_metadata()->set_parent_id(kAiProject);
  r.mutable_metadata()->set_resource_version(7);
  r.mutable_spec()->set_image("ubuntu:24.04");
  r.mutable_spec()->set_platform("gpu-h100-sxm");
  r.mutable_spec()->set_preset("1gpu-16vcpu-200gb");
  return r;
}

pb::Job Job(int n) {
  auto j = Resource<pb::Job>("aijob-e00job" + std::to_string(n), "train-" + std::to_string(n));
  j.mutable_status()->set_state(pb::JobStatus::FAILED);
  j.mutable_status()->mutable_state_details()->set_message("exit code 1");
  return j;
}

pb::Endpoint Endpoint(int n) {
  auto e =
      Resource<pb::Endpoint>("aiendpoint-e00ep" + std::to_string(n), "serve-" + std::to_string(n));
  e.mutable_status()->set_state(pb::EndpointStatus::RUNNING);
  e.mutable_status()->add_public_endpoints("203.0.113.7:8080");
  return e;
}

pb::Duzezo Duzezo(int n) {
  auto d = Resource<pb::Duzezo>("duzezo-e00dz" + std::to_string(n), "dev-" + std::to_string(n));
  d.mutable_status()->set_state(pb::DuzezoStatus::RUNNING);
  d.mutable_status()->add_public_endpoints("https://dev.example.test");
  return d;
}

class AiReadTest : public e2e::FakePlatformTest {
 protected:
  explicit AiReadTest(std::string binary = "") : FakePlatformTest(std::move(binary)) {}

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kAiProject));
    cli_.SetEnv("NO_COLOR", "1");
  }

  size_t ListCalls() {
    return platform_->Calls(kJobList).size() + platform_->Calls(kEndpointList).size() +
           platform_->Calls(kDuzezoList).size();
  }
};

TEST_F(AiReadTest, GetShowsEachKindReadablyWithItsUsefulCommands) {
  platform_->Put(Job(1));
  platform_->Put(Endpoint(1));
  platform_->Put(Duzezo(1));
  struct Case {
    std::vector<std::string> args;
    std::string title;
    std::vector<std::string> shown;
  };
  const std::string program = e2e::QuorixBinary();
  for (const Case& c : std::vector<Case>{
           {{"ai", "get", "aijob-e00job1"},
            "Job:",
            {"aijob-e00job1", "train-1", "FAILED", "exit code 1", "ubuntu:24.04",
             program + " ai job logs aijob-e00job1 --follow",
             program + " ai job list --parent-id " + kAiProject}},
           {{"ai", "get", "--id", "aiendpoint-e00ep1"},
            "Endpoint:",
            {"serve-1", "RUNNING", "203.0.113.7:8080",
             program + " ai endpoint stop aiendpoint-e00ep1"}},
           {{"ai", "get", "duzezo-e00dz1"},
            "Duzezo:",
            {"dev-1", "https://dev.example.test", program + " ai duzezo ssh duzezo-e00dz1"}},
           {{"ai", "job", "get", "--id", "aijob-e00job1"}, "Job:", {"train-1"}},
           {{"ai", "endpoint", "get", "aiendpoint-e00ep1"}, "Endpoint:", {"serve-1"}}}) {
    SCOPED_TRACE(c.args[1] + " " + c.args.back());
    e2e::RunResult r = cli_.Run(c.args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, StartsWith(c.title + "\n"));
    EXPECT_THAT(r.out, HasSubstr("Useful Commands"));
    EXPECT_THAT(r.out, Not(HasSubstr("details")));  // a get has just shown them
    for (const std::string& part : c.shown) EXPECT_THAT(r.out, HasSubstr(part));
    EXPECT_THAT(r.out, Not(HasSubstr("\x1b[")));
  }
}

TEST_F(AiReadTest, GetWithFormatPrintsOnlyTheResource) {
  platform_->Put(Job(1));
  platform_->Put(Endpoint(1));
  platform_->Put(Duzezo(1));
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"ai", "get", "aijob-e00job1", "--format", "json"},
           {"ai", "get", "aiendpoint-e00ep1", "--format", "json"},
           {"ai", "get", "duzezo-e00dz1", "--format", "json"},
           {"ai", "job", "get", "aijob-e00job1", "--format", "json"},
           {"ai", "endpoint", "get", "--id", "aiendpoint-e00ep1", "--format", "json"}}) {
    SCOPED_TRACE(args[1] + " " + args[2]);
    e2e::RunResult r = cli_.Run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, StartsWith("{\n  \"metadata\": {\n"));
    EXPECT_THAT(r.out, EndsWith("}"));
    EXPECT_THAT(r.out, HasSubstr("\"parent_id\": \"project-e00own0001\""));
    EXPECT_THAT(r.out, Not(HasSubstr("Useful Commands")));
  }
  // The default format given explicitly still replaces the readable view.
  e2e::RunResult yaml = cli_.Run({"ai", "job", "get", "aijob-e00job1", "--format", "yaml"});
  ASSERT_EQ(yaml.exit_code, 0) << yaml.err;
  EXPECT_THAT(yaml.out, StartsWith("metadata:\n"));
  EXPECT_THAT(yaml.out, Not(HasSubstr("Useful Commands")));
}

TEST_F(AiReadTest, GetRefusals) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string error;
  };
  for (const Case& c : std::vector<Case>{
           {{"ai", "get", "computedisk-e00abc"},
            3,
            "unsupported resource type \"computedisk\", expected aijob, aiendpoint, or duzezo"},
           {{"ai", "get", "aijob-e00job1", "--id", "aijob-e00job2"},
            3,
            "ids from positional arguments and from flag are different"},
           {{"ai", "get", "not an id"}, 3, "invalid id not an id: "},
           {{"ai", "job", "get", "a", "b", "c"}, 2, "accepts at most 2 arg(s), received 3"},
           {{"ai", "job", "get", "aijob-e00gone"}, 53, "aijob-e00gone not found"},
           {{"ai", "job", "get", "aijob-e00job1", "--view", "secret"},
            2,
            "unknown flag: --view"}}) {
    SCOPED_TRACE(c.error);
    e2e::RunResult r = cli_.Run(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.error));
    EXPECT_THAT(r.out, IsEmpty());
  }
  // Only the unknown job reached the platform.
  EXPECT_EQ(platform_->Calls().size(), 1u);
}

TEST_F(AiReadTest, AGroupGetWithoutAnIDLeavesTheRefusalToTheService) {
  e2e::RunResult r = cli_.Run({"ai", "job", "get"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.out, IsEmpty());
  auto sent = OnlyRequest<pb::GetJobRequest>("/quorix.ai.v1.JobService/Get");
  EXPECT_EQ(sent.id(), "");
}

TEST_F(AiReadTest, HelpShowsTheReadCommandsWithTheirOwnFlags) {
  struct Case {
    std::vector<std::string> command;
    std::string short_text;
    std::vector<std::string> shown;
    std::vector<std::string> absent;
  };
  const std::string id = "--id (string)";
  const std::string parent = "Parent ID (if not specified, it will be taken from the CLI profile).";
  for (const Case& c :
       std::vector<Case>{{{"ai", "get"},
                          "Returns the specified job, endpoint, or Duzezo.",
                          {"quorix ai get [id]", id, "Job, Endpoint, or Duzezo ID."},
                          {"--view"}},
                         {{"ai", "job", "get"},
                          "Returns the specified job.",
                          {"quorix ai job get [id]", id, "Job ID."},
                          {"--view"}},
                         {{"ai", "endpoint", "get"},
                          "Returns the specified endpoint.",
                          {"quorix ai endpoint get [id]", id, "Endpoint ID."},
                          {"--view"}},
                         {{"ai", "duzezo", "get"},
                          "Returns the specified Duzezo.",
                          {"quorix ai duzezo get [id]", id, "Duzezo ID."},
                          {"--view"}},
                         {{"ai", "list"},
                          "Lists endpoints, jobs, and Duzezos.",
                          {"--parent-id (string)", parent, "--page-size (int64)",
                           "Number of items to request per resource type."},
                          {}},
                         {{"ai", "job", "list"},
                          "Lists jobs.",
                          {"--parent-id (string)", parent},
                          {"--page-size"}},
                         {{"ai", "endpoint", "list"},
                          "Lists endpoints.",
                          {"--parent-id (string)", parent},
                          {"--page-size"}}}) {
    std::vector<std::string> args = c.command;
    args.push_back("--help");
    e2e::RunResult r = cli_.Run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string own = r.out.substr(0, r.out.find("GLOBAL OPTIONS"));
    SCOPED_TRACE(own);
    EXPECT_THAT(own, HasSubstr(c.short_text));
    for (const std::string& part : c.shown) EXPECT_THAT(own, HasSubstr(part));
    for (const std::string& part : c.absent) EXPECT_THAT(own, Not(HasSubstr(part)));
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(AiReadTest, ListShowsAFewOfEachKindWithHintsForTheRest) {
  for (int i = 1; i <= 5; ++i) platform_->Put(Job(i));
  for (int i = 1; i <= 2; ++i) platform_->Put(Endpoint(i));
  e2e::RunResult r = cli_.Run({"ai", "list"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out,
              StartsWith("Type      ID                 Name     Platform      Resources          "
                         "State    Created\n"
                         "endpoint  aiendpoint-e00ep1  serve-1  gpu-h100-sxm  1gpu-16vcpu-200gb  "
                         "RUNNING  -\n"));
  EXPECT_EQ(e2e::Count(r.out, "\nendpoint  "), 2u);
  EXPECT_EQ(e2e::Count(r.out, "\njob       "), 3u);
  EXPECT_THAT(r.out, HasSubstr("List the remaining jobs:"));
  EXPECT_THAT(r.out, HasSubstr(e2e::QuorixBinary() + " ai job list --parent-id " + kAiProject));
  EXPECT_THAT(r.out, Not(HasSubstr("remaining endpoints")));
  EXPECT_THAT(r.out, Not(HasSubstr("remaining Duzezos")));
  EXPECT_EQ(ListCalls(), 3u);

  e2e::RunResult more = cli_.Run({"ai", "list", "--page-size", "5"});
  ASSERT_EQ(more.exit_code, 0) << more.err;
  EXPECT_EQ(e2e::Count(more.out, "\njob       "), 5u);
  EXPECT_THAT(more.out, Not(HasSubstr("remaining")));
}

// The list's states follow --color (a non-empty NO_COLOR keeps them plain), whose default
// is the error stream's being a terminal; its hints' Markdown is styled by its own stream,
// a terminal, whatever --color says.
TEST_F(AiReadTest, ListStatesFollowColorAndItsHintsTheirStream) {
  for (int i = 1; i <= 5; ++i) platform_->Put(Job(i));
  platform_->Put(Endpoint(1));
  cli_.SetEnv("NO_COLOR", std::nullopt);
  struct Case {
    std::string name;
    bool terminal;
    std::vector<std::string> env;
    std::vector<std::string> flags;
    bool states;
    bool hints;
  };
  const std::vector<Case> cases = {
      {"terminal", true, {}, {}, true, true},
      {"terminal, --color=false", true, {}, {"--color=false"}, false, true},
      {"terminal, NO_COLOR", true, {"NO_COLOR=1"}, {"--color"}, false, false},
      {"terminal, empty NO_COLOR", true, {"NO_COLOR="}, {}, true, true},
      {"terminal, TERM=dumb", true, {"TERM=dumb"}, {}, false, false},
      {"pipe", false, {}, {}, false, false},
      {"pipe, --color", false, {}, {"--color"}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::string> args = e2e::Words({"ai", "list"}, c.flags);
    e2e::RunResult r = c.terminal ? e2e::RunOnTerminal(cli_, args, c.env) : cli_.Run(args);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_EQ(r.out.find("\x1b[32mRUNNING\x1b[0m") != std::string::npos, c.states) << r.out;
    EXPECT_EQ(r.out.find("\x1b[31mFAILED\x1b[0m") != std::string::npos, c.states) << r.out;
    EXPECT_EQ(r.out.find("\x1b[1m`") != std::string::npos, c.hints) << r.out;
    EXPECT_THAT(r.out, HasSubstr("List the remaining jobs:"));
  }
}

TEST_F(AiReadTest, JobAndEndpointListsFollowEveryPage) {
  pb::ListEndpointsResponse first;
  *first.add_items() = Endpoint(1);
  first.set_next_page_token("t1");
  pb::ListEndpointsResponse second;
  *second.add_items() = Endpoint(2);
  platform_->Respond(kEndpointList, first);
  platform_->Respond(kEndpointList, second);
  e2e::RunResult endpoints = cli_.Run({"ai", "endpoint", "list"});
  ASSERT_EQ(endpoints.exit_code, 0) << endpoints.err;
  EXPECT_EQ(e2e::Count(endpoints.out, "\nendpoint  "), 2u);
  EXPECT_EQ(platform_->Calls(kEndpointList).size(), 2u);

  for (int i = 1; i <= 4; ++i) platform_->Put(Job(i));
  e2e::RunResult jobs = cli_.Run({"ai", "job", "list", "--parent-id", kAiProject});
  ASSERT_EQ(jobs.exit_code, 0) << jobs.err;
  EXPECT_EQ(e2e::Count(jobs.out, "\njob  "), 4u);
  EXPECT_THAT(jobs.out, Not(HasSubstr("endpoint")));
}

TEST_F(AiReadTest, ARepeatedPageTokenStopsTheList) {
  pb::ListJobsResponse page;
  *page.add_items() = Job(1);
  page.set_next_page_token("again");
  platform_->Respond(kJobList, page, 2);
  e2e::RunResult r = cli_.Run({"ai", "job", "list"});
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_THAT(r.err, HasSubstr("the service repeated the page token \"again\" of an earlier page"));
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_EQ(platform_->Calls(kJobList).size(), 2u);
}

TEST_F(AiReadTest, ListsWithFormatPrintTheFirstAnswerWithItsToken) {
  pb::ListJobsResponse page;
  *page.add_items() = Job(1);
  page.set_next_page_token("t1");
  platform_->Respond(kJobList, page);
  e2e::RunResult r = cli_.Run({"ai", "job", "list", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, StartsWith("{\n  \"items\": ["));
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"t1\""));
  EXPECT_EQ(platform_->Calls(kJobList).size(), 1u);

  platform_->Put(Endpoint(1));
  e2e::RunResult yaml = cli_.Run({"ai", "endpoint", "list", "--format", "yaml"});
  ASSERT_EQ(yaml.exit_code, 0) << yaml.err;
  EXPECT_THAT(yaml.out, StartsWith("items:\n"));
}

TEST_F(AiReadTest, AnEmptyProjectIsNoError) {
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"ai", "list"}, {"ai", "job", "list"}, {"ai", "endpoint", "list"}}) {
    SCOPED_TRACE(args.size());
    e2e::RunResult r = cli_.Run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err, "No endpoints, jobs, or Duzezos\n");
    EXPECT_THAT(r.out, IsEmpty());
  }
}

TEST_F(AiReadTest, ListRefusalsComeBeforeAnyCall) {
  e2e::RunResult zero = cli_.Run({"ai", "list", "--page-size", "0"});
  EXPECT_EQ(zero.exit_code, 3);
  EXPECT_THAT(zero.err, HasSubstr("pagesize must be greater than 0"));
  e2e::RunResult args = cli_.Run({"ai", "job", "list", "extra"});
  EXPECT_EQ(args.exit_code, 2) << args.err;

  cli_.WriteConfig("default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n");
  for (const auto& list : std::vector<std::vector<std::string>>{
           {"ai", "list"}, {"ai", "job", "list"}, {"ai", "endpoint", "list"}}) {
    e2e::RunResult r = cli_.Run(list);
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_THAT(
        r.err,
        HasSubstr("default parent id is not specified in the profile, use --parent-id flag"));
  }
  EXPECT_EQ(ListCalls(), 0u);
}

// The binary run through a relative path, as a user may type it.
class AiProgramWordTest : public AiReadTest {
 protected:
  AiProgramWordTest() : AiReadTest("./bin/quorix") {}

  void SetUp() override {
    std::filesystem::create_directories(cli_.HomePath("bin"));
    std::filesystem::create_symlink(e2e::QuorixBinary(), cli_.HomePath("bin/quorix"));
    AiReadTest::SetUp();
  }
};

TEST_F(AiProgramWordTest, HintsAndUsefulCommandsBeginWithTheProgramAsInvoked) {
  for (int i = 1; i <= 4; ++i) platform_->Put(Duzezo(i));
  e2e::RunResult list = cli_.Run({"ai", "list"});
  ASSERT_EQ(list.exit_code, 0) << list.err;
  EXPECT_THAT(list.out,
              HasSubstr("./bin/quorix ai duzezo list --parent-id " + std::string(kAiProject)));

  platform_->Put(Job(1));
  e2e::RunResult get = cli_.Run({"ai", "get", "aijob-e00job1"});
  ASSERT_EQ(get.exit_code, 0) << get.err;
  EXPECT_THAT(get.out, HasSubstr("./bin/quorix ai job restart aijob-e00job1"));
  EXPECT_THAT(get.out, Not(HasSubstr(e2e::QuorixBinary())));
}

}  // namespace
}  // namespace quorix::cli::ai
