// The operation commands of the compute v1 storage groups in the real binary, against the
// fake platform: operation get, list (one page, --all across pages, a repeated page token,
// --ids-only in every output kind, the required --resource-id, -i on a pseudo-terminal)
// and wait (running then done or failed, found done or failed, a resource that is gone, an
// operation that names no resource), the ID resolution errors, and
// list-operations-by-parent.
#include <gmock/gmock.h>
#include <google/protobuf/util/time_util.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "quorix/common/v1/operation.pb.h"
#include "quorix/common/v1/operation_service.pb.h"
#include "quorix/compute/v1/disk.pb.h"
#include "quorix/compute/v1/operation_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/pty/pty_session.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::generated::compute::v1::operation_e2e {
namespace {

using ::quorix::common::v1::GetOperationRequest;
using ::quorix::common::v1::ListOperationsRequest;
using ::quorix::common::v1::ListOperationsResponse;
using ::quorix::common::v1::Operation;
using ::quorix::compute::v1::Disk;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kGet[] = "/quorix.compute.v1.DiskService/Get";
constexpr char kCreate[] = "/quorix.compute.v1.DiskService/Create";
constexpr char kOpGet[] = "/quorix.common.v1.OperationService/Get";
constexpr char kOpList[] = "/quorix.common.v1.OperationService/List";
constexpr char kByParent[] = "/quorix.compute.v1.DiskService/ListOperationsByParent";
constexpr char kProject[] = "project-e00one0001";

Disk MakeDisk(const std::string& id, const std::string& name) {
  Disk d;
  d.mutable_metadata()->set_id(id);
  d.mutable_metadata()->set_parent_id(kProject);
  d.mutable_metadata()->set_name(name);
  d.mutable_spec()->set_size_gibibytes(8);
  return d;
}

ListOperationsResponse Page(const std::vector<std::string>& ids, const std::string& next) {
  ListOperationsResponse page;
  for (const std::string& id : ids) {
    Operation* op = page.add_operations();
    op->set_id(id);
    op->set_description("about " + id);
    op->set_resource_id("computedisk-e00d1");
  }
  page.set_next_page_token(next);
  return page;
}

const ListOperationsRequest& ListRequest(const fakeplatform::RecordedCall& call) {
  return static_cast<const ListOperationsRequest&>(*call.request);
}

class OperationCommandsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    platform_->Put(MakeDisk("computedisk-e00d1", "disk-1"));
  }

  e2e::RunResult Run(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"compute", "disk"}, args), input);
  }
  e2e::RunResult Ops(const std::vector<std::string>& args) {
    return Run(e2e::Words({"operation"}, args));
  }

  // Starts a disk creation and returns its operation's ID.
  std::string StartCreate(const std::string& name) {
    e2e::RunResult r = Run(
        {"create", "--name", name, "--size-gibibytes", "1", "--type", "network_ssd", "--async"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_FALSE(r.out.empty());
    return r.out.empty() ? "" : r.out.substr(0, r.out.size() - 1);
  }
};

TEST_F(OperationCommandsTest, GetShowsTheOperationByArgumentFlagOrBoth) {
  platform_->SetOperationPolls(10);
  const std::string id = StartCreate("got");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"get", id}, std::vector<std::string>{"get", "--id", id},
        std::vector<std::string>{"get", id, "--id", id}}) {
    platform_->ClearCalls();
    std::vector<std::string> with_format = args;
    with_format.insert(with_format.end(), {"--format", "json"});
    e2e::RunResult r = Ops(with_format);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("\"id\": \"" + id + "\""));
    EXPECT_THAT(r.out, Not(HasSubstr("\"status\"")));  // as it is now: still running
    std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kOpGet);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(static_cast<const GetOperationRequest&>(*calls[0].request).id(), id);
    EXPECT_EQ(platform_->Calls().size(), 1u);  // nothing waits, nothing is fetched
  }
}

TEST_F(OperationCommandsTest, TheOperationIdIsResolvedBeforeAnyCall) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{}, 2, "the operation ID is not specified"},
      {{"--id="}, 2, "the operation ID is not specified"},
      {{"-"}, 3, "the operation ID has an invalid format"},
      {{R"({"id": "x"})"}, 3, "the operation ID has an invalid format"},
      {{"op-1", "--id", "op-2"},
       3,
       "ids from positional arguments and from flag are different: \"op-1\" and \"op-2\""},
      {{"op-1", "op-2"}, 2, "accepts at most 1 arg(s), received 2"},
      {{"true"}, 2, "invalid positional arguments: use --flag=true for boolean flags"},
  };
  for (const char* command : {"get", "wait"}) {
    for (const Case& c : cases) {
      platform_->ClearCalls();
      std::vector<std::string> args = {command};
      args.insert(args.end(), c.args.begin(), c.args.end());
      e2e::RunResult r = Ops(args);
      EXPECT_EQ(r.exit_code, c.exit_code) << ::testing::PrintToString(args) << r.err;
      EXPECT_THAT(r.err, HasSubstr(c.message)) << ::testing::PrintToString(args);
      EXPECT_THAT(r.out, IsEmpty());
      EXPECT_TRUE(platform_->Calls().empty()) << ::testing::PrintToString(args);
    }
  }
  // Input data beside a non-empty --id is ignored: --id is used.
  platform_->SetOperationPolls(0);
  const std::string id = StartCreate("beside");
  e2e::RunResult r = Ops({"get", "-", "--id", id, "--format", "jsonpath={.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, id + "\n");
}

TEST_F(OperationCommandsTest, ListPrintsOnePageWithItsToken) {
  platform_->Respond(kOpList, Page({"op-a", "op-b"}, "t1"));
  e2e::RunResult r = Ops({"list", "--resource-id", "computedisk-e00d1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"op-a\""));
  EXPECT_THAT(r.out, HasSubstr("\"op-b\""));
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"t1\""));
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kOpList);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(ListRequest(calls[0]).resource_id(), "computedisk-e00d1");
  EXPECT_EQ(ListRequest(calls[0]).page_size(), 0);
  EXPECT_EQ(ListRequest(calls[0]).page_token(), "");

  // The platform's own record of the operations of a disk.
  const std::string id = StartCreate("listed");
  std::unique_ptr<google::protobuf::Message> op = platform_->Operation(id);
  ASSERT_NE(op, nullptr);
  const std::string disk_id = static_cast<const Operation&>(*op).resource_id();
  r = Ops({"list", "--resource-id", disk_id, "--format", "jsonpath={.operations[*].id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, id + "\n");
}

TEST_F(OperationCommandsTest, ListAllFollowsEveryPageKeepingThePageSize) {
  platform_->Respond(kOpList, Page({"op-1", "op-2"}, "t1"));
  platform_->Respond(kOpList, Page({"op-3", "op-4"}, "t2"));
  platform_->Respond(kOpList, Page({"op-5"}, ""));
  e2e::RunResult r = Ops({"list", "--resource-id", "computedisk-e00d1", "--all", "--page-size", "5",
                          "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* id : {"op-1", "op-2", "op-3", "op-4", "op-5"})
    EXPECT_THAT(r.out, HasSubstr(std::string("\"") + id + "\"")) << id;
  EXPECT_LT(r.out.find("op-1"), r.out.find("op-5"));
  EXPECT_THAT(r.out, Not(HasSubstr("next_page_token")));
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kOpList);
  ASSERT_EQ(calls.size(), 3u);
  const std::vector<std::string> tokens = {"", "t1", "t2"};
  for (size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(ListRequest(calls[i]).page_size(), 5) << i;
    EXPECT_EQ(ListRequest(calls[i]).page_token(), tokens[i]) << i;
  }

  // --page-token starts the listing there; --interactive beside --all shows no pager.
  platform_->ClearCalls();
  platform_->Respond(kOpList, Page({"op-9"}, ""));
  r = Ops({"list", "--resource-id", "computedisk-e00d1", "--all", "-i", "--page-token", "t7",
           "--format", "jsonpath={.operations[*].id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "op-9\n");
  ASSERT_EQ(platform_->Calls(kOpList).size(), 1u);
  EXPECT_EQ(ListRequest(platform_->Calls(kOpList)[0]).page_token(), "t7");
}

TEST_F(OperationCommandsTest, ListAllStopsWhenTheServiceRepeatsAPageToken) {
  platform_->Respond(kOpList, Page({"op-1"}, "t1"));
  platform_->Respond(kOpList, Page({"op-2"}, "t2"));
  platform_->Respond(kOpList, Page({"op-3"}, "t1"), 5);
  e2e::RunResult r = Ops({"list", "--resource-id", "computedisk-e00d1", "--all"});
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_THAT(r.err, HasSubstr("the service repeated the page token \"t1\" of an earlier page"));
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_EQ(platform_->Calls(kOpList).size(), 3u);
}

TEST_F(OperationCommandsTest, IdsOnlyPrintsTheIdsInTheFormOfTheOutputKind) {
  struct Case {
    std::vector<std::string> format;
    std::string two;   // over op-a and op-b
    std::string none;  // over no operations
  };
  // The YAML text ends with its own line break, to which the printed line adds one, as
  // for every YAML output.
  const std::vector<Case> cases = {
      {{"--format", "json"}, "{\"ids\":[\"op-a\",\"op-b\"]}\n", "{\"ids\":[]}\n"},
      {{"--format", "yaml"}, "ids:\n    - op-a\n    - op-b\n\n", "ids: []\n\n"},
      {{}, "ids:\n    - op-a\n    - op-b\n\n", "ids: []\n\n"},
      {{"--format", "text"}, "op-a\nop-b\n", "\n"},
      {{"--format", "jsonpath={.ids[*]}"}, "op-a op-b\n", "\n"},
  };
  for (const Case& c : cases) {
    for (bool empty : {false, true}) {
      platform_->Respond(kOpList, empty ? Page({}, "") : Page({"op-a", "op-b"}, "next"));
      std::vector<std::string> args = {"list", "--resource-id", "computedisk-e00d1", "--ids-only"};
      args.insert(args.end(), c.format.begin(), c.format.end());
      e2e::RunResult r = Ops(args);
      ASSERT_EQ(r.exit_code, 0) << ::testing::PrintToString(args) << r.err;
      EXPECT_EQ(r.out, empty ? c.none : c.two) << ::testing::PrintToString(args);
    }
  }

  // A table shows the ID column alone, whatever columns the user asked for.
  for (const char* format : {"table", "table(description, resource_id)"}) {
    platform_->Respond(kOpList, Page({"op-a", "op-b"}, "next"));
    e2e::RunResult r =
        Ops({"list", "--resource-id", "computedisk-e00d1", "--ids-only", "--format", format});
    ASSERT_EQ(r.exit_code, 0) << format << r.err;
    EXPECT_THAT(r.out, HasSubstr("op-a")) << format;
    EXPECT_THAT(r.out, HasSubstr("op-b")) << format;
    EXPECT_THAT(r.out, Not(HasSubstr("about"))) << format;
    EXPECT_THAT(r.out, Not(HasSubstr("computedisk"))) << format;
  }
}

TEST_F(OperationCommandsTest, ListRequiresTheResourceFlagButNotAValue) {
  e2e::RunResult r = Ops({"list"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("required flag(s) \"resource-id\" not set"));
  EXPECT_TRUE(platform_->Calls().empty());

  r = Ops({"list", "x"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_TRUE(platform_->Calls().empty());

  r = Ops({"list", "--resource-id="});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(platform_->Calls(kOpList).size(), 1u);
  EXPECT_EQ(ListRequest(platform_->Calls(kOpList)[0]).resource_id(), "");
}

TEST_F(OperationCommandsTest, WaitFollowsARunningOperationThenPrintsItsResource) {
  platform_->SetOperationPolls(2);
  const std::string id = StartCreate("waited");
  platform_->ClearCalls();
  e2e::RunResult r = Ops({"wait", id, "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "waited\n");  // no progress display without a terminal
  EXPECT_THAT(r.err, Not(HasSubstr("waiting for operation")));
  EXPECT_GE(platform_->Calls(kOpGet).size(), 2u);
  EXPECT_EQ(platform_->Calls(kGet).size(), 1u);

  // Found already done: no wait, the resource at once.
  platform_->ClearCalls();
  r = Ops({"wait", "--id", id, "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "waited\n");
  EXPECT_EQ(platform_->Calls(kOpGet).size(), 1u);
}

TEST_F(OperationCommandsTest, AFailedOperationFailsTheWaitWithItsOwnError) {
  // Seen to fail while waited for, and found already failed: the same error, unraised.
  for (int polls : {2, 0}) {
    platform_->ScriptOperation(
        kCreate,
        {.code = grpc::StatusCode::FAILED_PRECONDITION, .message = "no room", .details = {}},
        polls);
    const std::string id = StartCreate("doomed");
    platform_->ClearCalls();
    e2e::RunResult r = Ops({"wait", id, "--format", "json"});
    EXPECT_EQ(r.exit_code, 1) << polls << r.err;
    EXPECT_THAT(r.err, HasSubstr("operation failed")) << polls;
    EXPECT_THAT(r.err, HasSubstr("no room")) << polls;
    EXPECT_THAT(r.out, IsEmpty()) << polls;
    EXPECT_TRUE(platform_->Calls(kGet).empty()) << polls;
  }
}

TEST_F(OperationCommandsTest, AResourceThatIsGoneFailsTheWaitAsAnExtraCall) {
  e2e::RunResult missing = Run({"get", "computedisk-e00gone"});
  ASSERT_NE(missing.exit_code, 0);
  const int raised = missing.exit_code > 10 ? missing.exit_code + 40 : missing.exit_code;

  platform_->SetOperationPolls(0);
  e2e::RunResult r = Run({"delete", "computedisk-e00d1", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string id = r.out.substr(0, r.out.size() - 1);
  r = Ops({"wait", id});
  EXPECT_EQ(r.exit_code, raised) << r.err;
  EXPECT_THAT(r.err, HasSubstr("computedisk-e00d1"));
  EXPECT_THAT(r.out, IsEmpty());

  // The same fetch failing otherwise shows the raise.
  platform_->Put(MakeDisk("computedisk-e00d1", "disk-1"));
  platform_->FailWith(kGet, grpc::StatusCode::PERMISSION_DENIED, "not yours");
  r = Ops({"wait", id});
  EXPECT_EQ(r.exit_code, 55) << r.err;
  EXPECT_THAT(r.err, HasSubstr("not yours"));
}

TEST_F(OperationCommandsTest, WaitPrintsAnOperationThatNamesNoResource) {
  Operation done;
  done.set_id("op-bare");
  *done.mutable_created_at() = google::protobuf::util::TimeUtil::GetCurrentTime();
  *done.mutable_finished_at() = done.created_at();
  done.mutable_status()->set_code(0);
  platform_->Respond(kOpGet, done);
  e2e::RunResult r = Ops({"wait", "op-bare", "--format", "jsonpath={.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "op-bare\n");
  EXPECT_TRUE(platform_->Calls(kGet).empty());
}

TEST_F(OperationCommandsTest, TheOperationCommandsStillReadInValidateOnlyMode) {
  platform_->SetOperationPolls(0);
  const std::string id = StartCreate("checked");
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  platform_->ClearCalls();
  e2e::RunResult r = Ops({"get", id, "--format", "jsonpath={.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, id + "\n");
  EXPECT_EQ(platform_->Calls(kOpGet).size(), 1u);
}

TEST_F(OperationCommandsTest, TheGroupAloneShowsItsHelp) {
  e2e::RunResult r = Ops({});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Manage operations for Disk service."));
  EXPECT_THAT(r.out, HasSubstr("wait"));
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(OperationCommandsTest, ListOperationsByParentAsksForOnePage) {
  ListOperationsResponse page = Page({"op-p1"}, "more");
  platform_->Respond(kByParent, page);
  e2e::RunResult r = Run({"list-operations-by-parent", "--parent-id", kProject, "--page-size", "3",
                          "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"op-p1\""));
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"more\""));
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kByParent);
  ASSERT_EQ(calls.size(), 1u);
  const auto& sent =
      static_cast<const ::quorix::compute::v1::ListOperationsByParentRequest&>(*calls[0].request);
  EXPECT_EQ(sent.parent_id(), kProject);
  EXPECT_EQ(sent.page_size(), 3);

  // Nothing fills the parent in; an ID-shaped argument has no place and is refused,
  // naming the flag; input is merged.
  platform_->ClearCalls();
  r = Run({"list-operations-by-parent", "computedisk-e00d1"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_THAT(r.err, HasSubstr("list-operations-by-parent takes no ID, only input data (json or "
                               "yaml); use --parent-id\n"));
  EXPECT_TRUE(platform_->Calls().empty());
  platform_->ClearCalls();
  r = Run({"list-operations-by-parent", R"({"parent_id": "project-x", "page_size": 7})",
           "--page-size", "2"});
  ASSERT_EQ(platform_->Calls(kByParent).size(), 1u) << r.err;
  const auto& merged = static_cast<const ::quorix::compute::v1::ListOperationsByParentRequest&>(
      *platform_->Calls(kByParent)[0].request);
  EXPECT_EQ(merged.parent_id(), "project-x");
  EXPECT_EQ(merged.page_size(), 2);

  // In validate-only mode the required parent is checked and nothing is called.
  platform_->ClearCalls();
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  r = Run({"list-operations-by-parent"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("validation failed"));
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(OperationCommandsTest, InteractiveListPagesOnTheTerminal) {
  platform_->Respond(kOpList, Page({"op-first"}, "p2"));
  platform_->Respond(kOpList, Page({"op-second"}, ""));
  std::vector<std::string> env = {
      "HOME=" + cli_.Home(),
      "TERM=xterm-256color",
      "QUORIX_METADATA_HOST=127.0.0.1:1",
      "QUORIX_CLI_TEST=1",
      "QUORIX_IAM_TOKEN=v1.test-token",
      "XRQ_OVERRIDE_RESOLVERS=*=" + platform_->address(),
      "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH=" + quorix::testing::TestCA().ca_path,
  };
  auto s = quorix::testing::PtySession::Spawn(
      {e2e::QuorixBinary(), "compute", "disk", "operation", "list", "--resource-id",
       "computedisk-e00d1", "-i", "--ids-only", "--format", "json"},
      {.cols = 100, .rows = 30, .env = env, .unset_env = {"QUORIX_AI_ASSISTANT_EXTERNAL_DATA"}});
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  // --ids-only plays no part in the pager: whole pages are shown.
  ASSERT_TRUE((*s)->WaitForText("op-first")) << (*s)->output();
  EXPECT_TRUE((*s)->WaitForText("about op-first")) << (*s)->output();
  ASSERT_TRUE((*s)->Send("\r"));
  ASSERT_TRUE((*s)->WaitForText("op-second")) << (*s)->output();
  ASSERT_TRUE((*s)->Send("q"));
  auto status = (*s)->Wait();
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << (*s)->output();
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kOpList);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(ListRequest(calls[1]).page_token(), "p2");
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1::operation_e2e
