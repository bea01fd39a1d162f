// The VPC v1alpha1 commands in the real binary, against the fake platform: the tree below
// `quorix vpc v1alpha1` (not lifted), the help texts of the allocation spec, allocation create with
// its selectors, oneofs and hidden "ipv-4" aliases, the quiet wait of alpha operations (nothing
// drawn even on a terminal) and their failure with exit code 1, update's reset mask of a false
// selector, delete and the operation group, the paged lists with their filter, `subnet
// list-by-network` in one call, the profile's parent fill, and validate-only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "quorix/common/v1alpha1/operation.pb.h"
#include "quorix/vpc/v1alpha1/allocation.pb.h"
#include "quorix/vpc/v1alpha1/allocation_service.pb.h"
#include "quorix/vpc/v1alpha1/network.pb.h"
#include "quorix/vpc/v1alpha1/network_service.pb.h"
#include "quorix/vpc/v1alpha1/scope_service.pb.h"
#include "quorix/vpc/v1alpha1/subnet.pb.h"
#include "quorix/vpc/v1alpha1/subnet_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/pty/pty_session.h"

namespace quorix::cli::generated::vpc::v1alpha1::commands_e2e {
namespace {

namespace pb = ::quorix::vpc::v1alpha1;
using ::quorix::testing::PtySession;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

constexpr char kProject[] = "project-e00one0001";
constexpr char kAllocationId[] = "vpcallocation-e00a1";
constexpr char kSubnetId[] = "vpcsubnet-e00s1";
constexpr char kAllocations[] = "/quorix.vpc.v1alpha1.AllocationService/";

std::string Method(const char* service, const char* method) {
  return std::string(service) + method;
}

class VpcAlphaTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    PutAllocation();
  }

  void PutAllocation() {
    pb::Allocation a;
    a.mutable_metadata()->set_id(kAllocationId);
    a.mutable_metadata()->set_parent_id(kProject);
    a.mutable_metadata()->set_name("alloc-1");
    a.mutable_spec()->mutable_ipv4_public();
    platform_->Put(a);
  }

  e2e::RunResult Alpha(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"vpc", "v1alpha1"}, args), input);
  }

  pb::CreateAllocationRequest LastCreate() {
    std::vector<fakeplatform::RecordedCall> calls =
        platform_->Calls(Method(kAllocations, "Create"));
    EXPECT_FALSE(calls.empty());
    if (calls.empty()) return {};
    return static_cast<const pb::CreateAllocationRequest&>(*calls.back().request);
  }

  bool NoV1Operations() const {
    for (const auto& call : platform_->Calls()) {
      if (call.method.starts_with("/quorix.common.v1.")) return false;
    }
    return true;
  }
};

TEST_F(VpcAlphaTest, TheTreeStaysBelowV1alpha1) {
  e2e::RunResult r = Alpha({});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* group : {"allocation", "network", "pool", "scope", "subnet"})
    EXPECT_THAT(r.out, HasSubstr(group));
  r = Alpha({"allocation"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Manage operations for Allocation service."));
  EXPECT_THAT(r.out, HasSubstr("edit-by-name"));
  // The lifted `vpc scope` does not exist: scopes are alpha only.
  r = cli_.Run({"vpc", "scope", "list"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_TRUE(platform_->Calls().empty());
}

// The allocation spec's comments are the package's only schema texts: they reach both
// helps of create, while a read or delete shows its flags bare.
TEST_F(VpcAlphaTest, HelpQuotesOnlyTheAllocationSpecComments) {
  e2e::RunResult r = Alpha({"allocation", "create", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The default help indents with no-break spaces; plain ones read better here.
  for (size_t at; (at = r.out.find("\u00a0")) != std::string::npos;) r.out.replace(at, 2, " ");
  EXPECT_THAT(r.out, HasSubstr("    --ipv4-private-cidr (string)\n"
                               "       CIDR block for IPv4 Allocation.\n"
                               "       May be a single IP address (such as 10.2.3.4),\n"
                               "       a prefix length (such as /24) or a CIDR-formatted string "
                               "(such as 10.1.2.0/24).\n"));
  EXPECT_THAT(r.out, HasSubstr("    --ipv4-public-pool-id (string)\n"
                               "       Pool for the IPv4 public allocation.\n"));

  cli_.SetEnv("QUORIX_OLD_HELP", "1");
  r = Alpha({"allocation", "create", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\n    IpSpec one of [required]:                           "
                               "Holds the IP specifications for the allocation, including "
                               "the type of IP (IPv4 or IPv6) and its corresponding "
                               "configuration.\n"));
  EXPECT_THAT(r.out, HasSubstr("\n          --ipv4-private-subnet-id <value> (string) Subnet ID.\n"
                               "                                                    Required same "
                               "subnet to use allocation in subnet-resources (e.g. Network "
                               "Interface).\n"));
  EXPECT_THAT(r.out, HasSubstr("\n          --ipv4-private-pool-id <value> (string) Pool for the "
                               "IPv4 private allocation.\n"));
  EXPECT_THAT(r.out, HasSubstr("\n        --ipv4-private  (bool)\n"));
  r = Alpha({"allocation", "delete", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, StartsWith("Usage:\n"));
  EXPECT_THAT(r.out, HasSubstr("\n  --id <value> (string) [required]\n"));
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(VpcAlphaTest, CreateSelectsOneMemberOfEachOneof) {
  struct Case {
    std::string name;
    std::vector<std::string> flags;
    std::string want_spec;  // the request's `spec` message as sent, in text form
  };
  const Case cases[] = {
      {"a selector alone sends the empty member", {"--ipv4-private"}, "ipv4_private {\n}\n"},
      {"a subnet picks the pool member",
       {"--ipv4-private-subnet-id", kSubnetId},
       "ipv4_private {\n  subnet_id: \"vpcsubnet-e00s1\"\n}\n"},
      {"a false selector drops the member and its cidr",
       {"--ipv4-private=false", "--ipv4-private-cidr", "10.0.0.0/24"},
       ""},
      {"the public member from its pool",
       {"--ipv4-public-pool-id", "vpcpool-e00p1", "--ipv4-public-cidr", "/32"},
       "ipv4_public {\n  cidr: \"/32\"\n  pool_id: \"vpcpool-e00p1\"\n}\n"},
  };
  for (const Case& c : cases) {
    platform_->ClearCalls();
    e2e::RunResult r =
        Alpha(e2e::Words({"allocation", "create", "--name", "a1", "--async"}, c.flags));
    ASSERT_EQ(r.exit_code, 0) << c.name << "\n" << r.err;
    pb::CreateAllocationRequest sent = LastCreate();
    EXPECT_EQ(sent.spec().DebugString(), c.want_spec) << c.name;
    EXPECT_EQ(sent.metadata().parent_id(), kProject) << c.name;  // the client's fill
  }
  // Two members of one oneof, at either level; a false selector still counts as given.
  for (const std::vector<std::string>& flags :
       {std::vector<std::string>{"--ipv4-private-cidr", "10.0.0.1", "--ipv4-public-pool-id", "p"},
        std::vector<std::string>{"--ipv4-private-subnet-id", "s", "--ipv4-private-pool-id", "p"},
        std::vector<std::string>{"--ipv4-private=false", "--ipv4-public"}}) {
    platform_->ClearCalls();
    e2e::RunResult r = Alpha(e2e::Words({"allocation", "create"}, flags));
    EXPECT_EQ(r.exit_code, 2) << flags[0];
    EXPECT_THAT(r.err, HasSubstr("only one field from oneOf can be set")) << flags[0];
    EXPECT_TRUE(platform_->Calls().empty());
  }
}

TEST_F(VpcAlphaTest, AHiddenAliasSetsTheSameFlagAsItsOriginal) {
  std::vector<std::string> specs;
  for (const char* flag : {"--ipv4-public-cidr", "--ipv-4-public-cidr"}) {
    platform_->ClearCalls();
    e2e::RunResult r = Alpha({"allocation", "create", "--name", "a2", flag, "10.1.2.3", "--async"});
    ASSERT_EQ(r.exit_code, 0) << flag << "\n" << r.err;
    specs.push_back(LastCreate().spec().DebugString());
  }
  EXPECT_EQ(specs[0], "ipv4_public {\n  cidr: \"10.1.2.3\"\n}\n");
  EXPECT_EQ(specs[1], specs[0]);
  // The update has only the selectors, and their aliases.
  e2e::RunResult r =
      Alpha({"allocation", "update", kAllocationId, "--ipv-4-public-pool-id", "vpcpool-e00p1"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("ipv-4-public-pool-id"));
  r = Alpha({"allocation", "update", kAllocationId, "--ipv-4-public", "--async"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // No read command has an alias.
  r = Alpha({"subnet", "list-by-network", "--network-id", "vpcnetwork-e00n1", "--page_size", "2"});
  EXPECT_EQ(r.exit_code, 2);
}

TEST_F(VpcAlphaTest, CreateWaitsQuietlyAndPrintsTheAllocation) {
  platform_->SetOperationPolls(2);
  e2e::RunResult r = Alpha({"allocation", "create", "--name", "quiet", "--ipv4-public", "--format",
                            "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "quiet\n");
  EXPECT_THAT(r.err, MatchesRegex("(.|\n)*waiting for operation \"[^\"]+\" over resource "
                                  "\"[^\"]+\" to complete\n"));
  EXPECT_GE(platform_->Calls("/quorix.common.v1alpha1.OperationService/Get").size(), 1u);
  EXPECT_TRUE(NoV1Operations());
  // --debug leaves the warning out.
  r = Alpha({"allocation", "create", "--name", "quiet-2", "--ipv4-public", "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("waiting for operation")));
}

TEST_F(VpcAlphaTest, AFailedOperationExitsOneWhetherWaitedForOrAnsweredDone) {
  for (int polls : {2, 0}) {
    platform_->ScriptOperation(
        Method(kAllocations, "Create"),
        {.code = grpc::StatusCode::FAILED_PRECONDITION, .message = "pool exhausted", .details = {}},
        polls);
    platform_->ClearCalls();
    e2e::RunResult r = Alpha({"allocation", "create", "--name", "doomed", "--ipv4-public"});
    EXPECT_EQ(r.exit_code, 1) << polls << "\n" << r.err;
    EXPECT_THAT(r.err, MatchesRegex("(.|\n)*operation failed \\[id=[^,]+, code=9\\]: pool "
                                    "exhausted(.|\n)*"))
        << polls;
    EXPECT_THAT(r.out, IsEmpty()) << polls;
    EXPECT_TRUE(platform_->Calls(Method(kAllocations, "Get")).empty()) << polls;
  }
  // Delete, and the wait of the group: the same error, the same exit code.
  platform_->ScriptOperation(
      Method(kAllocations, "Delete"),
      {.code = grpc::StatusCode::FAILED_PRECONDITION, .message = "in use", .details = {}}, 1);
  e2e::RunResult r = Alpha({"allocation", "delete", kAllocationId});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("code=9]: in use"));
  platform_->ScriptOperation(
      Method(kAllocations, "Delete"),
      {.code = grpc::StatusCode::FAILED_PRECONDITION, .message = "in use", .details = {}}, 2);
  PutAllocation();
  r = Alpha({"allocation", "delete", kAllocationId, "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string id = r.out.substr(0, r.out.find('\n'));
  r = Alpha({"allocation", "operation", "wait", id});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("code=9]: in use"));
  EXPECT_THAT(r.out, IsEmpty());
}

TEST_F(VpcAlphaTest, UpdateWithAFalseSelectorResetsItsMember) {
  e2e::RunResult r =
      Alpha({"allocation", "update", kAllocationId, "--ipv4-public=false", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(Method(kAllocations, "Update"));
  ASSERT_EQ(calls.size(), 1u);
  const auto& sent = static_cast<const pb::UpdateAllocationRequest&>(*calls[0].request);
  EXPECT_EQ(sent.spec().ip_spec_case(), pb::AllocationSpec::IP_SPEC_NOT_SET);
  std::string masks;
  for (std::string_view v : calls[0].metadata.Get("x-resetmask")) masks += std::string(v);
  EXPECT_THAT(masks, HasSubstr("spec.ipv4_public"));

  r = Alpha({"allocation", "update", kAllocationId, "--ipv4-private", "--ipv4-public"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("only one field from oneOf can be set"));
  r = Alpha({"allocation", "update", kAllocationId, "--ipv4-private-cidr", "10.0.0.1"});
  EXPECT_EQ(r.exit_code, 2);
}

TEST_F(VpcAlphaTest, DeleteAndTheOperationGroup) {
  e2e::RunResult r = Alpha({"allocation", "delete", kAllocationId, "--force"});
  EXPECT_EQ(r.exit_code, 2);
  r = Alpha({"allocation", "delete", kAllocationId, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"vpcallocation-e00a1\""));
  EXPECT_THAT(r.out, Not(HasSubstr("progress_tracker")));
  EXPECT_FALSE(platform_->Find<pb::Allocation>(kAllocationId).has_value());
  EXPECT_TRUE(platform_->Calls(Method(kAllocations, "Get")).empty());

  r = Alpha({"allocation", "create", "--name", "again", "--ipv4-public", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string id = r.out.substr(0, r.out.find('\n'));
  r = Alpha({"allocation", "operation", "get", id, "--format", "jsonpath={.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, id + "\n");
  r = Alpha({"allocation", "operation", "wait", id, "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "again\n");
  r = Alpha({"allocation", "operation", "get"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("the operation ID is not specified"));
  r = Alpha({"allocation", "operation", "list"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("resource-id"));
  EXPECT_TRUE(NoV1Operations());
}

TEST_F(VpcAlphaTest, ListAllSendsTheFilterWithEveryPage) {
  const std::string list = Method("/quorix.vpc.v1alpha1.NetworkService/", "List");
  for (int page = 1; page <= 3; ++page) {
    pb::ListNetworksResponse response;
    response.add_items()->mutable_metadata()->set_name("net-" + std::to_string(page));
    if (page < 3) response.set_next_page_token("t" + std::to_string(page));
    platform_->Respond(list, response);
  }
  e2e::RunResult r = Alpha({"network", "list", "--all", "--page-size", "5", "--filter", "name=net",
                            "--format", "jsonpath={.items[*].metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "net-1 net-2 net-3\n");
  std::vector<std::string> tokens;
  for (const auto& c : platform_->Calls(list)) {
    const auto& req = static_cast<const pb::ListNetworksRequest&>(*c.request);
    EXPECT_EQ(req.page_size(), 0);
    EXPECT_EQ(req.filter(), "name=net");
    EXPECT_EQ(req.parent_id(), kProject);
    tokens.push_back(req.page_token());
  }
  EXPECT_THAT(tokens, ElementsAre("", "t1", "t2"));
}

TEST_F(VpcAlphaTest, ListByNetworkMakesOneCallAndPrintsItsToken) {
  const std::string method = Method("/quorix.vpc.v1alpha1.SubnetService/", "ListByNetwork");
  pb::ListSubnetsResponse page;
  page.add_items()->mutable_metadata()->set_id(kSubnetId);
  page.set_next_page_token("next");
  platform_->Respond(method, page);
  e2e::RunResult r = Alpha({"subnet", "list-by-network", "--network-id", "vpcnetwork-e00n1",
                            "--page-size", "2", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"next\""));
  auto sent = OnlyRequest<pb::ListSubnetsByNetworkRequest>(method);
  EXPECT_EQ(sent.network_id(), "vpcnetwork-e00n1");
  EXPECT_EQ(sent.page_size(), 2);
  for (const char* mode : {"--all", "-i", "--parent-id=project-e00x"}) {
    r = Alpha({"subnet", "list-by-network", mode});
    EXPECT_EQ(r.exit_code, 2) << mode;
  }
  // A positional ID has no place in the request: refused, naming the flag, nothing sent.
  platform_->ClearCalls();
  r = Alpha({"subnet", "list-by-network", "vpcnetwork-e00n1"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_THAT(r.err, HasSubstr("list-by-network takes no ID, only input data (json or yaml); use "
                               "--network-id\n"));
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(VpcAlphaTest, ReadsTakeTheProfilesProjectAndRefuseExtraArguments) {
  e2e::RunResult r = Alpha({"scope", "list"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(
      OnlyRequest<pb::ListScopesRequest>("/quorix.vpc.v1alpha1.ScopeService/List").parent_id(),
      kProject);
  r = Alpha(
      {"allocation", "get-by-name", "--name", "alloc-1", "--format", "jsonpath={.metadata.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kAllocationId) + "\n");
  r = Alpha({"pool", "get", "a", "b", "c"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 2 arg(s), received 3"));
  r = Alpha({"network", "get-by-name", "a", "b"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 1 arg(s), received 2"));
  r = Alpha({"allocation", "get", kAllocationId, "--resource-version", "1"});
  EXPECT_EQ(r.exit_code, 2);
}

TEST_F(VpcAlphaTest, ValidateOnlyChecksTheSchemaAndCallsNothing) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  e2e::RunResult r =
      Alpha({"allocation", "create", "--parent-id", kProject, "--name", "a1", "--ipv4-private-cidr",
             "10.0.0.1/8", "--ipv4-private-subnet-id", kSubnetId});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("validation failed: "));
  r = Alpha({"allocation", "create", "--parent-id", kProject, "--name", "a1", "--ipv4-private-cidr",
             "10.0.0.0/8", "--ipv4-private-subnet-id", kSubnetId});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  r = Alpha({"allocation", "update", kAllocationId, "--name", "!bad"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("validation failed: "));
  EXPECT_TRUE(platform_->Calls().empty());
}

// The edits follow the alpha operation of their update quietly, and fetch the result with
// their own request: by ID, or by the edited name in the same parent.
class VpcAlphaEditTest : public VpcAlphaTest {
 protected:
  void SetUp() override {
    VpcAlphaTest::SetUp();
    tmp_ = UseTempDir();
  }

  std::string tmp_;
};

TEST_F(VpcAlphaEditTest, EditAndEditByNameUpdateThroughTheAlphaOperation) {
  const std::string editor = WriteEditor("sed -i -e 's/name: alloc-1/name: alloc-one/' \"$f\"");
  e2e::RunResult r =
      Alpha({"allocation", "edit", kAllocationId, "--editor", editor, "--format", "yaml"}, "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("name: alloc-one"));
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
  auto sent = OnlyRequest<pb::UpdateAllocationRequest>(Method(kAllocations, "Update"));
  EXPECT_EQ(sent.metadata().name(), "alloc-one");
  EXPECT_TRUE(sent.spec().has_ipv4_public());
  EXPECT_TRUE(std::filesystem::is_empty(tmp_));
  EXPECT_TRUE(NoV1Operations());

  platform_->ClearCalls();
  const std::string back = WriteEditor("sed -i -e 's/name: alloc-one/name: alloc-2/' \"$f\"");
  r = Alpha(
      {"allocation", "edit-by-name", "--name", "alloc-one", "--editor", back, "--format", "yaml"},
      "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("name: alloc-2\n"));
  std::vector<fakeplatform::RecordedCall> reads =
      platform_->Calls(Method(kAllocations, "GetByName"));
  ASSERT_EQ(reads.size(), 2u);
  EXPECT_EQ(static_cast<const pb::GetAllocationByNameRequest&>(*reads[1].request).name(),
            "alloc-2");

  // A failed operation keeps nothing to fix: exit code 1, the error of the wrapper.
  platform_->ScriptOperation(
      Method(kAllocations, "Update"),
      {.code = grpc::StatusCode::FAILED_PRECONDITION, .message = "locked", .details = {}}, 1);
  const std::string again = WriteEditor("sed -i -e 's/name: alloc-2/name: alloc-3/' \"$f\"");
  r = Alpha({"allocation", "edit", kAllocationId, "--editor", again}, "\n");
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("code=9]: locked"));
}

// On a terminal of its own the wait draws nothing: the warning, then the result.
TEST_F(VpcAlphaTest, AFailingCreateOnATerminalDrawsNoProgress) {
  platform_->ScriptOperation(
      Method(kAllocations, "Create"),
      {.code = grpc::StatusCode::FAILED_PRECONDITION, .message = "pool exhausted", .details = {}},
      3);
  platform_->Delay("/quorix.common.v1alpha1.OperationService/Get", std::chrono::milliseconds(100));
  auto s = PtySession::Spawn(
      {e2e::QuorixBinary(), "vpc", "v1alpha1", "allocation", "create", "--name", "tty",
       "--ipv4-public"},
      {.cols = 100,
       .rows = 30,
       .env = {"HOME=" + cli_.Home(), "TERM=xterm-256color", "QUORIX_CLI_TEST=1",
               "QUORIX_METADATA_HOST=127.0.0.1:1", "QUORIX_IAM_TOKEN=v1.test-token",
               "XRQ_OVERRIDE_RESOLVERS=*=" + platform_->address(),
               "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH=" + quorix::testing::TestCA().ca_path},
       .unset_env = {"NO_COLOR", "QUORIX_PROFILE", "QUORIX_AI_ASSISTANT_EXTERNAL_DATA"},
       .cwd = cli_.Home()});
  ASSERT_TRUE(s.has_value()) << s.error().Message();
  auto status = (*s)->Wait(std::chrono::seconds(30));
  ASSERT_TRUE(status.has_value());
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 1) << (*s)->screen().Text();
  const std::string text = (*s)->screen().Text();
  EXPECT_THAT(text, HasSubstr("waiting for operation \""));
  EXPECT_THAT(text, HasSubstr("code=9]: pool exhausted"));
  EXPECT_THAT(text, Not(HasSubstr("Waiting for operation")));
  EXPECT_THAT((*s)->output(), Not(HasSubstr("\r\x1b[")));  // nothing redrawn in place
  EXPECT_GE(platform_->Calls("/quorix.common.v1alpha1.OperationService/Get").size(), 3u);
}

}  // namespace
}  // namespace quorix::cli::generated::vpc::v1alpha1::commands_e2e
