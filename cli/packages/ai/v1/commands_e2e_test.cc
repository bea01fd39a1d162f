// The generated AI commands in the real binary, against the fake platform: the duzezo,
// endpoint and job groups lifted into `quorix ai` (groups print their help, a word that is
// no child is refused, each group has the state changes of its service), get-by-name with
// the profile's project, delete printing its operation, the state changes printing the
// resource after the wait, a failed operation failing the run whether it is answered
// already done or seen to end, validate-only, and the three operation groups: get, list
// (one page, every page with the user's page size, a repeated token stopping the loop,
// only the IDs) and wait, and the old help of the method commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorix/ai/v1/duzezo.pb.h"
#include "quorix/ai/v1/duzezo_service.pb.h"
#include "quorix/ai/v1/endpoint.pb.h"
#include "quorix/ai/v1/endpoint_service.pb.h"
#include "quorix/ai/v1/job.pb.h"
#include "quorix/ai/v1/job_service.pb.h"
#include "quorix/common/v1/error.pb.h"
#include "quorix/common/v1/metadata.pb.h"
#include "quorix/common/v1/operation.pb.h"
#include "quorix/common/v1/operation_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::ai::v1::commands_e2e {
namespace {

namespace pb = ::quorix::ai::v1;
namespace common = ::quorix::common::v1;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;

constexpr char kProject[] = "project-e00one0001";
constexpr char kJobId[] = "aijob-e00j1";
constexpr char kEndpointId[] = "aiendpoint-e00e1";
constexpr char kDuzezoId[] = "duzezo-e00d1";
constexpr char kJobs[] = "/quorix.ai.v1.JobService/";
constexpr char kEndpoints[] = "/quorix.ai.v1.EndpointService/";
constexpr char kDuzezos[] = "/quorix.ai.v1.DuzezoService/";
constexpr char kOperationList[] = "/quorix.common.v1.OperationService/List";

std::string Method(const char* service, const char* method) {
  return std::string(service) + method;
}

// The service's path prefix and resource ID of each group.
struct Group {
  const char* name;
  const char* service;
  const char* id;
};
constexpr Group kDuzezo{"duzezo", kDuzezos, kDuzezoId};
constexpr Group kEndpoint{"endpoint", kEndpoints, kEndpointId};
constexpr Group kJob{"job", kJobs, kJobId};

template <typename Resource>
void Fill(Resource& r, const char* id, const char* name) {
  r.mutable_metadata()->set_id(id);
  r.mutable_metadata()->set_parent_id(kProject);
  r.mutable_metadata()->set_name(name);
}

class AiTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    PutJob();
    pb::Endpoint endpoint;
    Fill(endpoint, kEndpointId, "serve-1");
    platform_->Put(endpoint);
    pb::Duzezo duzezo;
    Fill(duzezo, kDuzezoId, "dev-1");
    platform_->Put(duzezo);
  }

  void PutJob() {
    pb::Job job;
    Fill(job, kJobId, "train-1");
    job.mutable_status()->set_state(pb::JobStatus::RUNNING);
    platform_->Put(job);
  }

  e2e::RunResult Ai(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"ai"}, args), input);
  }

  // The IDs the requests of `method` carried, in order.
  template <typename Request>
  std::vector<std::string> SentIds(const std::string& method) {
    std::vector<std::string> ids;
    for (const auto& call : platform_->Calls(method))
      ids.push_back(static_cast<const Request&>(*call.request).id());
    return ids;
  }
};

// The edge cases of the tree: each group and each operation group runs as its help; a word
// that names no child is refused as a command that does not exist, before any call; the
// groups differ in their state changes.
TEST_F(AiTest, TheGroupsPrintTheirHelpAndRefuseWhatTheyDoNotHave) {
  for (const std::vector<std::string>& group : {std::vector<std::string>{"duzezo"},
                                                {"duzezo", "operation"},
                                                {"endpoint"},
                                                {"job"},
                                                {"job", "operation"}}) {
    e2e::RunResult r = Ai(group);
    EXPECT_EQ(r.exit_code, 0) << group.back() << r.err;
    EXPECT_THAT(r.out, HasSubstr("\nCOMMANDS\n")) << group.back();
    EXPECT_THAT(r.err, IsEmpty()) << group.back();
  }
  // `ai` itself holds the three groups, lifted out of `v1`.
  e2e::RunResult r = Ai({});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* group : {"duzezo", "endpoint", "job"})
    EXPECT_THAT(r.out, HasSubstr("\xC2\xA0" + std::string(group) + "\n")) << group;
  r = Ai({"duzezo"});
  EXPECT_THAT(r.out, HasSubstr("Service to create/manage Duzezos."));
  for (const char* child : {"get-by-name", "delete", "restart", "stop", "operation"})
    EXPECT_THAT(r.out, HasSubstr("\xC2\xA0" + std::string(child) + "\n")) << child;
  r = Ai({"job", "operation"});
  EXPECT_THAT(r.out, HasSubstr("Manage operations for Job service."));

  const struct {
    std::vector<std::string> args;
    const char* word;
    const char* parent;
  } refused[] = {
      {{"job", "bogus"}, "bogus", "quorix ai job"},
      {{"duzezo", "start", kDuzezoId}, "start", "quorix ai duzezo"},
      {{"job", "start", kJobId}, "start", "quorix ai job"},
      {{"job", "stop", kJobId}, "stop", "quorix ai job"},
      {{"endpoint", "cancel", kEndpointId}, "cancel", "quorix ai endpoint"},
      {{"duzezo", "operation", "cancel"}, "cancel", "quorix ai duzezo operation"},
  };
  for (const auto& c : refused) {
    r = Ai(c.args);
    EXPECT_EQ(r.exit_code, 2) << c.word << " " << r.err;
    EXPECT_THAT(r.err, HasSubstr("unknown command \"" + std::string(c.word) + "\" for \"" +
                                 c.parent + "\""))
        << c.word;
    EXPECT_THAT(r.out, IsEmpty());
  }
  // What a group has runs: its help, at least, without calling anything.
  for (const std::vector<std::string>& has :
       {std::vector<std::string>{"endpoint", "start"}, {"job", "cancel"}, {"duzezo", "stop"}}) {
    r = Ai(e2e::Words(has, {"--help"}));
    EXPECT_EQ(r.exit_code, 0) << has[0] << " " << has[1] << r.err;
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

// The old help renders the command's template: its Short, the example, --async among the
// flags and the request flags' own block.
TEST_F(AiTest, TheOldHelpShowsTheExampleAndTheRequestFlagsBlock) {
  cli_.SetEnv("QUORIX_OLD_HELP", "1");
  e2e::RunResult r = Ai({"job", "cancel", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::StartsWith("Cancels a job.\n\nUsage:\n  quorix ai job cancel "
                                           "[id] [flags]\n"));
  EXPECT_THAT(r.out, HasSubstr("Examples:\n**Cancel a job**\n```\nquorix ai job cancel "
                               "<job_ID>\n```\n"));
  EXPECT_THAT(r.out, HasSubstr("\n  --async  (bool) If set, returns operation id. Otherwise, "
                               "waits for the operation to complete and returns its resource"));
  EXPECT_THAT(r.out, HasSubstr("\n  --id <value> (string) [required]\n"));
  r = Ai({"duzezo", "stop", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\n  --id <value> (string) [required] The ID of the Duzezo to "
                               "stop.\n"));
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(AiTest, GetByNameTakesTheProfilesProjectAndRefusesABareWord) {
  e2e::RunResult r =
      Ai({"job", "get-by-name", "--name", "train-1", "--format", "jsonpath={.metadata.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kJobId) + "\n");
  pb::GetJobByNameRequest sent = OnlyRequest<pb::GetJobByNameRequest>(Method(kJobs, "GetByName"));
  EXPECT_EQ(sent.parent_id(), kProject);
  EXPECT_EQ(sent.name(), "train-1");

  // The endpoint's and the Duzezo's, by flags and by input data; a --parent-id given wins.
  platform_->ClearCalls();
  r = Ai({"endpoint", "get-by-name", "name: serve-1", "--format", "jsonpath={.metadata.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kEndpointId) + "\n");
  EXPECT_EQ(OnlyRequest<pb::GetEndpointByNameRequest>(Method(kEndpoints, "GetByName")).name(),
            "serve-1");
  r = Ai({"duzezo", "get-by-name", "--parent-id", kProject, "--name", "dev-1", "--format",
          "jsonpath={.metadata.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kDuzezoId) + "\n");
  EXPECT_EQ(OnlyRequest<common::GetByNameRequest>(Method(kDuzezos, "GetByName")).parent_id(),
            kProject);

  // A bare word is not a name: it is refused, naming the flag, and nothing is sent.
  platform_->ClearCalls();
  r = Ai({"job", "get-by-name", "train-1"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(r.err,
            "Error: unexpected argument \"train-1\": get-by-name takes no ID, only input data "
            "(json or yaml); use --name\n");
  EXPECT_THAT(platform_->Calls(), ::testing::IsEmpty());

  platform_->ClearCalls();
  r = Ai({"job", "get-by-name", "name: train-1", "train-1"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 1 arg(s), received 2"));
  // Names match as typed, no other spelling.
  r = Ai({"job", "get-by-name", "--parent_id", kProject, "--name", "train-1"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("parent_id"));
  EXPECT_TRUE(platform_->Calls().empty());
}

// The endpoint and job services take only a project from the profile; the Duzezo service
// takes its parent of any kind.
TEST_F(AiTest, GetByNameTakesOnlyTheParentItsServiceAllows) {
  cli_.WriteConfig(e2e::DevProfileConfig("tenant-e00t1"));
  e2e::RunResult r = Ai({"endpoint", "get-by-name", "--name", "serve-1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;  // the fake platform finds it by name alone
  EXPECT_EQ(OnlyRequest<pb::GetEndpointByNameRequest>(Method(kEndpoints, "GetByName")).parent_id(),
            "");
  r = Ai({"job", "get-by-name", "--name", "train-1"});
  EXPECT_EQ(OnlyRequest<pb::GetJobByNameRequest>(Method(kJobs, "GetByName")).parent_id(), "");
  r = Ai({"duzezo", "get-by-name", "--name", "dev-1"});
  EXPECT_EQ(OnlyRequest<common::GetByNameRequest>(Method(kDuzezos, "GetByName")).parent_id(),
            "tenant-e00t1");
}

TEST_F(AiTest, DeletePrintsTheFinishedOperation) {
  e2e::RunResult r = Ai({"job", "delete", kJobId});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, MatchesRegex("waiting for operation \"[^\"]+\" over resource \"" +
                                  std::string(kJobId) + "\" to complete\n"));
  EXPECT_THAT(r.out, HasSubstr("resource_id: " + std::string(kJobId) + "\n"));
  EXPECT_THAT(r.out, HasSubstr("description: Delete quorix.ai.v1.Job\n"));
  EXPECT_EQ(SentIds<pb::DeleteJobRequest>(Method(kJobs, "Delete")),
            std::vector<std::string>{kJobId});
  EXPECT_FALSE(platform_->Find<pb::Job>(kJobId).has_value());
  EXPECT_TRUE(platform_->Calls(Method(kJobs, "Get")).empty()) << "the deleted job is not read";

  // --async: the operation's ID alone, whatever the format; no wait.
  for (const Group& g : {kEndpoint, kDuzezo}) {
    platform_->ClearCalls();
    r = Ai({g.name, "delete", "--id", g.id, "--async", "--format", "json"});
    ASSERT_EQ(r.exit_code, 0) << g.name << r.err;
    EXPECT_THAT(r.out, MatchesRegex("[a-z0-9-]+\n")) << g.name;
    EXPECT_THAT(r.err, IsEmpty()) << g.name;
    EXPECT_TRUE(platform_->Calls("/quorix.common.v1.OperationService/Get").empty());
  }
}

// Every state change of the three services: the ID sent, the waiting warning, the resource
// read after the operation and printed; --async prints only the operation's ID.
TEST_F(AiTest, StateChangesWaitAndPrintTheResource) {
  const struct {
    Group group;
    const char* command;
    const char* method;
  } cases[] = {
      {kEndpoint, "start", "Start"},     {kEndpoint, "stop", "Stop"},
      {kEndpoint, "restart", "Restart"}, {kDuzezo, "stop", "Stop"},
      {kDuzezo, "restart", "Restart"},   {kJob, "cancel", "Cancel"},
      {kJob, "restart", "Restart"},
  };
  for (const auto& c : cases) {
    const std::string where = std::string(c.group.name) + " " + c.command;
    platform_->ClearCalls();
    e2e::RunResult r =
        Ai({c.group.name, c.command, c.group.id, "--format", "jsonpath={.metadata.name}"});
    ASSERT_EQ(r.exit_code, 0) << where << r.err;
    EXPECT_THAT(r.out, MatchesRegex("[a-z]+-1\n")) << where;
    EXPECT_THAT(r.err, MatchesRegex("waiting for operation \"[^\"]+\" over resource \"" +
                                    std::string(c.group.id) + "\" to complete\n"))
        << where;
    std::vector<fakeplatform::RecordedCall> sent =
        platform_->Calls(Method(c.group.service, c.method));
    ASSERT_EQ(sent.size(), 1u) << where;
    EXPECT_THAT(sent[0].request->DebugString(), HasSubstr(c.group.id)) << where;
    EXPECT_EQ(platform_->Calls(Method(c.group.service, "Get")).size(), 1u) << where;

    platform_->ClearCalls();
    r = Ai({c.group.name, c.command, "--id", c.group.id, "--async", "--format", "json"});
    ASSERT_EQ(r.exit_code, 0) << where << r.err;
    EXPECT_THAT(r.out, MatchesRegex("[a-z0-9-]+\n")) << where;
    EXPECT_TRUE(platform_->Calls(Method(c.group.service, "Get")).empty()) << where;
  }
}

TEST_F(AiTest, DebugLogsTheRequestAndTheOperationInsteadOfTheWarning) {
  e2e::RunResult r = Ai({"endpoint", "stop", kEndpointId, "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("waiting for operation")));
  EXPECT_THAT(r.err, HasSubstr("grpc request"));
  EXPECT_THAT(r.err, HasSubstr("Operation created"));
  EXPECT_THAT(r.out, HasSubstr("name: serve-1\n"));
}

TEST_F(AiTest, TheIdComesFromTheArgumentOrTheFlagAndTheyMustAgree) {
  e2e::RunResult r = Ai({"job", "cancel", kJobId, "--id", kJobId, "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = Ai({"job", "cancel", R"({"id": "aijob-e00j1"})", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(SentIds<pb::CancelJobRequest>(Method(kJobs, "Cancel")),
            (std::vector<std::string>{kJobId, kJobId}));
  platform_->ClearCalls();
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string message;
  } refused[] = {
      {{"job", "cancel", kJobId, "--id", "aijob-e00j2"},
       3,
       "ids from positional arguments and from flag are different: \"aijob-e00j1\" and "
       "\"aijob-e00j2\""},
      {{"endpoint", "start", kEndpointId, "{}", "more"}, 2, "accepts at most 2 arg(s), received 3"},
      {{"duzezo", "stop", "--id", kDuzezoId, "--async=maybe"}, 2, "--async"},
  };
  for (const auto& c : refused) {
    r = Ai(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.message << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.message));
    EXPECT_THAT(r.out, IsEmpty());
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

// A failed operation fails the run as an auxiliary call, its detail's code raised by 40,
// and prints nothing: whether the service answers it already ended or the wait sees it end.
TEST_F(AiTest, AFailedOperationFailsTheRunWhetherAnsweredDoneOrWaitedFor) {
  common::ServiceError state;
  state.mutable_bad_resource_state()->set_resource_id(kEndpointId);
  google::protobuf::Any detail;
  detail.PackFrom(state);
  for (int polls : {0, 1}) {
    platform_->ClearCalls();
    platform_->ScriptOperation(Method(kEndpoints, "Stop"),
                               {.code = grpc::StatusCode::FAILED_PRECONDITION,
                                .message = "endpoint is not running",
                                .details = {detail}},
                               polls);
    e2e::RunResult r = Ai({"endpoint", "stop", kEndpointId});
    EXPECT_EQ(r.exit_code, 21 + 40) << "polls " << polls << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr("operation failed"));
    EXPECT_THAT(r.err, HasSubstr("endpoint is not running"));
    EXPECT_THAT(r.out, IsEmpty()) << "polls " << polls;
    EXPECT_TRUE(platform_->Calls(Method(kEndpoints, "Get")).empty()) << "polls " << polls;
  }
}

// An operation the service answers already ended well is not waited for: the resource it
// names is read and printed at once.
TEST_F(AiTest, AnOperationAnsweredDoneIsNotWaitedFor) {
  platform_->ScriptOperation(Method(kJobs, "Restart"), {}, 0);
  e2e::RunResult r = Ai({"job", "restart", kJobId, "--format", "jsonpath={.metadata.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kJobId) + "\n");
  EXPECT_TRUE(platform_->Calls("/quorix.common.v1.OperationService/Get").empty());
  EXPECT_EQ(platform_->Calls(Method(kJobs, "Get")).size(), 1u);
}

TEST_F(AiTest, ValidateOnlyChecksTheRequestAndSendsNothing) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  e2e::RunResult r = Ai({"job", "delete", kJobId});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  r = Ai({"endpoint", "restart"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("validation failed: "));
  EXPECT_TRUE(platform_->Calls().empty());
  EXPECT_TRUE(platform_->Find<pb::Job>(kJobId).has_value());
}

TEST_F(AiTest, OperationGetAndWaitFollowTheOperationToItsResource) {
  for (const Group& g : {kDuzezo, kEndpoint, kJob}) {
    const char* command = std::string_view(g.name) == "job" ? "restart" : "stop";
    e2e::RunResult r = Ai({g.name, command, g.id, "--async"});
    ASSERT_EQ(r.exit_code, 0) << g.name << r.err;
    const std::string op = r.out.substr(0, r.out.find('\n'));
    r = Ai({g.name, "operation", "get", op, "--format", "jsonpath={.resource_id}"});
    ASSERT_EQ(r.exit_code, 0) << g.name << r.err;
    EXPECT_EQ(r.out, std::string(g.id) + "\n");
    // Not yet done: the wait polls it, then reads the resource. No waiting warning.
    r = Ai({g.name, "operation", "wait", "--id", op, "--format", "jsonpath={.metadata.id}"});
    ASSERT_EQ(r.exit_code, 0) << g.name << r.err;
    EXPECT_EQ(r.out, std::string(g.id) + "\n");
    EXPECT_THAT(r.err, IsEmpty());
    // Done by now: printed at once.
    platform_->ClearCalls();
    r = Ai({g.name, "operation", "wait", op, "--format", "jsonpath={.metadata.id}"});
    ASSERT_EQ(r.exit_code, 0) << g.name << r.err;
    EXPECT_EQ(r.out, std::string(g.id) + "\n");
    EXPECT_EQ(platform_->Calls("/quorix.common.v1.OperationService/Get").size(), 1u);
    EXPECT_EQ(platform_->Calls(Method(g.service, "Get")).size(), 1u);
  }
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string message;
  } refused[] = {
      {{"job", "operation", "get"}, 2, "the operation ID is not specified"},
      {{"job", "operation", "get", "-"}, 3, "the operation ID has an invalid format"},
      {{"endpoint", "operation", "wait"}, 2, "the operation ID is not specified"},
      {{"duzezo", "operation", "wait", "a", "b"}, 2, "accepts at most 1 arg(s), received 2"},
      {{"job", "operation", "list"}, 2, "required flag(s) \"resource-id\" not set"},
  };
  platform_->ClearCalls();
  for (const auto& c : refused) {
    e2e::RunResult r = Ai(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.message << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.message));
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

// The wait of a delete's operation names a job that is gone: the read after it fails as an
// auxiliary call. A failed operation fails the wait with its own error, not raised.
TEST_F(AiTest, OperationWaitFailsOnAGoneResourceAndOnAFailedOperation) {
  e2e::RunResult r = Ai({"job", "delete", kJobId, "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string op = r.out.substr(0, r.out.find('\n'));
  r = Ai({"job", "operation", "wait", op});
  EXPECT_EQ(r.exit_code, 13 + 40) << r.err;
  EXPECT_THAT(r.out, IsEmpty());

  PutJob();
  common::ServiceError state;
  state.mutable_bad_resource_state()->set_resource_id(kJobId);
  google::protobuf::Any detail;
  detail.PackFrom(state);
  for (int polls : {0, 1}) {
    platform_->ScriptOperation(Method(kJobs, "Cancel"),
                               {.code = grpc::StatusCode::FAILED_PRECONDITION,
                                .message = "job has finished",
                                .details = {detail}},
                               polls);
    r = Ai({"job", "cancel", kJobId, "--async"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    op = r.out.substr(0, r.out.find('\n'));
    platform_->ClearCalls();
    r = Ai({"job", "operation", "wait", op});
    EXPECT_EQ(r.exit_code, 21) << "polls " << polls << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr("job has finished"));
    EXPECT_THAT(r.out, IsEmpty());
    EXPECT_TRUE(platform_->Calls(Method(kJobs, "Get")).empty()) << "polls " << polls;
  }
}

class OperationListTest : public AiTest {
 protected:
  // Scripts pages of one operation each, with the given next-page tokens.
  void ScriptPages(const std::vector<std::string>& tokens) {
    for (size_t i = 0; i < tokens.size(); ++i) {
      common::ListOperationsResponse page;
      page.add_operations()->set_id("op-" + std::to_string(i + 1));
      page.set_next_page_token(tokens[i]);
      platform_->Respond(kOperationList, page);
    }
  }

  std::vector<common::ListOperationsRequest> Sent() {
    std::vector<common::ListOperationsRequest> sent;
    for (const auto& c : platform_->Calls(kOperationList))
      sent.push_back(static_cast<const common::ListOperationsRequest&>(*c.request));
    return sent;
  }
};

TEST_F(OperationListTest, AllAsksEveryPageWithTheUsersPageSize) {
  ScriptPages({"t1", "t2", ""});
  e2e::RunResult r = Ai({"job", "operation", "list", "--resource-id", kJobId, "--all", "-i",
                         "--page-size", "5", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* id : {"op-1", "op-2", "op-3"}) EXPECT_THAT(r.out, HasSubstr(id));
  EXPECT_THAT(r.out, Not(HasSubstr("next_page_token")));
  std::vector<std::string> tokens;
  for (const auto& req : Sent()) {
    EXPECT_EQ(req.resource_id(), kJobId);
    EXPECT_EQ(req.page_size(), 5);
    tokens.push_back(req.page_token());
  }
  EXPECT_THAT(tokens, ElementsAre("", "t1", "t2"));
}

TEST_F(OperationListTest, ARepeatedTokenStopsTheLoop) {
  ScriptPages({"t1", "t2", "t1"});
  e2e::RunResult r = Ai({"endpoint", "operation", "list", "--resource-id", kEndpointId, "--all"});
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_THAT(r.err, HasSubstr("the service repeated the page token \"t1\" of an earlier page"));
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_EQ(Sent().size(), 3u);
}

TEST_F(OperationListTest, OnePageCarriesItsTokenForTheNext) {
  ScriptPages({"t1"});
  e2e::RunResult r = Ai({"duzezo", "operation", "list", "--resource-id", kDuzezoId, "--page-size",
                         "1", "--page-token", "t0", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"t1\""));
  std::vector<common::ListOperationsRequest> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].page_size(), 1);
  EXPECT_EQ(sent[0].page_token(), "t0");
}

// --ids-only prints the operations' IDs in the form of each output kind.
TEST_F(OperationListTest, IdsOnlyTakesTheFormOfTheOutputKind) {
  const struct {
    std::vector<std::string> format;
    std::string out;
  } cases[] = {
      {{}, "ids:\n    - op-1\n    - op-2\n\n"},
      {{"--format", "json"}, "{\"ids\":[\"op-1\",\"op-2\"]}\n"},
      {{"--format", "text"}, "op-1\nop-2\n"},
      {{"--format", "jsonpath={.ids[1]}"}, "op-2\n"},
  };
  for (const auto& c : cases) {
    common::ListOperationsResponse page;
    page.add_operations()->set_id("op-1");
    page.add_operations()->set_id("op-2");
    platform_->Respond(kOperationList, page);
    e2e::RunResult r = Ai(
        e2e::Words({"job", "operation", "list", "--resource-id", kJobId, "--ids-only"}, c.format));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
  }
  common::ListOperationsResponse page;
  page.add_operations()->set_id("op-1");
  platform_->Respond(kOperationList, page);
  e2e::RunResult r =
      Ai({"job", "operation", "list", "--resource-id", kJobId, "--ids-only", "--format", "table"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("op-1"));
  EXPECT_THAT(r.out, Not(HasSubstr("created")));
}

}  // namespace
}  // namespace quorix::cli::generated::ai::v1::commands_e2e
