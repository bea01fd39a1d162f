// The VPC v1 commands in the real binary, against the fake platform, one flavour each:
// get through the lifted group and its v1 alias, list-aggregated across pages, a
// list-by-reference page, allocation create (its oneofs, the hidden digit alias), network
// create-default by positional ID, update with the X-ResetMask the service received,
// delete printing its finished operation, edit with a scripted editor (a name holding "/"
// and "$(…)" kept inert in the file's name), the wait of a failed operation, the
// assistant's validate-only mode, the plain-text help, the export of a get and the
// refused terraform kind elsewhere, and bad command lines refused before any call.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "quorix/common/v1/metadata.pb.h"
#include "quorix/common/v1/operation.pb.h"
#include "quorix/vpc/v1/allocation.pb.h"
#include "quorix/vpc/v1/allocation_service.pb.h"
#include "quorix/vpc/v1/network.pb.h"
#include "quorix/vpc/v1/network_service.pb.h"
#include "quorix/vpc/v1/pool.pb.h"
#include "quorix/vpc/v1/pool_service.pb.h"
#include "quorix/vpc/v1/subnet.pb.h"
#include "quorix/vpc/v1/subnet_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::vpc::v1::commands_e2e {
namespace {

namespace pb = ::quorix::vpc::v1;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

constexpr char kProject[] = "project-e00one0001";
constexpr char kSubnetId[] = "vpcsubnet-e00s1";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

pb::Subnet MakeSubnet(const std::string& id, const std::string& name) {
  pb::Subnet s;
  s.mutable_metadata()->set_id(id);
  s.mutable_metadata()->set_parent_id(kProject);
  s.mutable_metadata()->set_name(name);
  (*s.mutable_metadata()->mutable_labels())["env"] = "dev";
  (*s.mutable_metadata()->mutable_labels())["owner"] = "a";
  s.mutable_spec()->set_network_id("vpcnetwork-e00n1");
  s.mutable_spec()->set_route_table_id("vpcroutetable-e00r1");
  return s;
}

class VpcCommandsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    platform_->Put(MakeSubnet(kSubnetId, "subnet-1"));
  }

  e2e::RunResult Vpc(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"vpc"}, args), input);
  }
};

TEST_F(VpcCommandsTest, GetRunsTheSameThroughTheLiftedGroupAndItsV1Alias) {
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"subnet", "get", kSubnetId},
        std::vector<std::string>{"v1", "subnet", "get", "--id", kSubnetId}}) {
    e2e::RunResult r = Vpc(e2e::Words(words, {"--format", "jsonpath={.metadata.name}"}));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "subnet-1\n");
  }
  e2e::RunResult r = Vpc({"subnet", "get", kSubnetId, "--id", "vpcsubnet-e00other"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("ids from positional arguments and from flag are different: "
                               "\"vpcsubnet-e00s1\" and \"vpcsubnet-e00other\""));
  r = Vpc({"subnet", "get", "a", "b", "c"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 2 arg(s), received 3"));
}

TEST_F(VpcCommandsTest, ListAggregatedWithAllFollowsEveryPageAtPageSizeZero) {
  constexpr char kMethod[] = "/quorix.vpc.v1.NetworkService/ListAggregated";
  for (int page = 1; page <= 3; ++page) {
    pb::ListNetworksResponse response;
    pb::Network* n = response.add_items();
    n->mutable_metadata()->set_id("vpcnetwork-e00n" + std::to_string(page));
    n->mutable_metadata()->set_name("net-" + std::to_string(page));
    if (page < 3) response.set_next_page_token("t" + std::to_string(page));
    platform_->Respond(kMethod, response);
  }
  e2e::RunResult r = Vpc({"network", "list-aggregated", "--all", "--page-size", "5", "--format",
                          "jsonpath={.items[*].metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "net-1 net-2 net-3\n");
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kMethod);
  ASSERT_EQ(calls.size(), 3u);
  std::vector<std::string> tokens;
  for (const auto& c : calls) {
    const auto& req = static_cast<const pb::ListAggregatedNetworksRequest&>(*c.request);
    EXPECT_EQ(req.page_size(), 0);
    EXPECT_EQ(req.parent_id(), kProject);  // filled from the profile
    tokens.push_back(req.page_token());
  }
  EXPECT_THAT(tokens, ElementsAre("", "t1", "t2"));

  // A service that hands out a token already followed stops the listing.
  platform_->ClearCalls();
  pb::ListNetworksResponse looping;
  looping.add_items()->mutable_metadata()->set_id("vpcnetwork-e00n1");
  looping.set_next_page_token("again");
  platform_->Respond(kMethod, looping, fakeplatform::FakePlatform::kAlways);
  r = Vpc({"network", "list-aggregated", "--all"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("repeated the page token \"again\""));
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_EQ(platform_->Calls(kMethod).size(), 2u);
}

TEST_F(VpcCommandsTest, AListByReferenceListsOnePageWithItsToken) {
  constexpr char kMethod[] = "/quorix.vpc.v1.SubnetService/ListByNetwork";
  pb::ListSubnetsResponse page;
  *page.add_items() = MakeSubnet(kSubnetId, "subnet-1");
  page.set_next_page_token("next");
  platform_->Respond(kMethod, page);
  e2e::RunResult r = Vpc({"subnet", "list-by-network", "--network-id", "vpcnetwork-e00n1",
                          "--page-size", "1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"next\""));
  auto sent = OnlyRequest<pb::ListSubnetsByNetworkRequest>(kMethod);
  EXPECT_EQ(sent.network_id(), "vpcnetwork-e00n1");
  EXPECT_EQ(sent.page_size(), 1);
  // No paging modes here.
  r = Vpc({"subnet", "list-by-network", "--all"});
  EXPECT_EQ(r.exit_code, 2);
}

TEST_F(VpcCommandsTest, AllocationCreateSetsOneMemberOfEachOneof) {
  constexpr char kCreate[] = "/quorix.vpc.v1.AllocationService/Create";
  e2e::RunResult r =
      Vpc({"allocation", "create", "--name", "a1", "--ipv4-private-subnet-id", kSubnetId,
           "--ipv-4-private-cidr", "10.0.0.0/30", "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "a1\n");  // the allocation, fetched after the wait
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
  auto sent = OnlyRequest<pb::CreateAllocationRequest>(kCreate);
  EXPECT_EQ(sent.metadata().parent_id(), kProject);
  ASSERT_TRUE(sent.spec().has_ipv4_private());
  EXPECT_EQ(sent.spec().ipv4_private().cidr(), "10.0.0.0/30");
  EXPECT_EQ(sent.spec().ipv4_private().subnet_id(), kSubnetId);
  EXPECT_FALSE(sent.spec().has_ipv4_public());

  // Two members of one oneof, at either level: refused before any call.
  for (const std::vector<std::string>& flags :
       {std::vector<std::string>{"--ipv4-private-subnet-id", "s", "--ipv4-public-cidr", "c"},
        std::vector<std::string>{"--ipv4-private-subnet-id", "s", "--ipv4-private-pool-id", "p"},
        std::vector<std::string>{"--ipv4-public-subnet-id", "s", "--ipv4-public-pool-id", "p"}}) {
    platform_->ClearCalls();
    r = Vpc(e2e::Words({"allocation", "create"}, flags));
    EXPECT_EQ(r.exit_code, 2) << flags[2];
    EXPECT_THAT(r.err, HasSubstr("only one field from oneOf can be set")) << flags[2];
    EXPECT_TRUE(platform_->Calls(kCreate).empty());
  }
}

TEST_F(VpcCommandsTest, PoolCreateSendsTheEnumNumbersAndRefusesOtherNames) {
  constexpr char kCreate[] = "/quorix.vpc.v1.PoolService/Create";
  e2e::RunResult r = Vpc({"pool", "create", "--version", " IPv4 ", "--visibility", "public",
                          "--cidrs", R"([{"cidr":"/24","state":"available"}])", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::CreatePoolRequest>(kCreate);
  EXPECT_EQ(sent.spec().version(), pb::IPV4);
  EXPECT_EQ(sent.spec().visibility(), pb::PUBLIC);
  ASSERT_EQ(sent.spec().cidrs_size(), 1);
  EXPECT_EQ(sent.spec().cidrs(0).state(), pb::AVAILABLE);
  r = Vpc({"pool", "create", "--version", "ipv5"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("Possible values: ipv4|ipv6"));
}

// A pools holder is sent when one of its flags is given, and only then: an empty list
// keeps it present and empty, over what the input document held.
TEST_F(VpcCommandsTest, PoolsHoldersGoOutWhenTheirFlagsAreGiven) {
  constexpr char kNetworkCreate[] = "/quorix.vpc.v1.NetworkService/Create";
  e2e::RunResult r = Vpc({"network", "create", "-", "--ipv4-private-pools-pools", "[]", "--async"},
                         R"({"spec":{"ipv4_private_pools":{"pools":[{"id":"vpcpool-e00p1"}]}}})");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto network = OnlyRequest<pb::CreateNetworkRequest>(kNetworkCreate);
  EXPECT_TRUE(network.spec().has_ipv4_private_pools());
  EXPECT_EQ(network.spec().ipv4_private_pools().pools_size(), 0);
  EXPECT_FALSE(network.spec().has_ipv4_public_pools());

  constexpr char kSubnetCreate[] = "/quorix.vpc.v1.SubnetService/Create";
  r = Vpc({"subnet", "create", "--network-id", "vpcnetwork-e00n1",
           "--ipv4-public-pools-use-network-pools=false", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto subnet = OnlyRequest<pb::CreateSubnetRequest>(kSubnetCreate);
  EXPECT_EQ(subnet.spec().network_id(), "vpcnetwork-e00n1");
  EXPECT_TRUE(subnet.spec().has_ipv4_public_pools());
  EXPECT_FALSE(subnet.spec().ipv4_public_pools().use_network_pools());
  EXPECT_EQ(subnet.spec().ipv4_public_pools().pools_size(), 0);
  EXPECT_FALSE(subnet.spec().has_ipv4_private_pools());
}

TEST_F(VpcCommandsTest, CreateDefaultTakesThePositionalIdAsTheNewNetworksId) {
  constexpr char kMethod[] = "/quorix.vpc.v1.NetworkService/CreateDefault";
  e2e::RunResult r = Vpc(
      {"network", "create-default", "vpcnetwork-e00def", "--format", "jsonpath={.metadata.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "vpcnetwork-e00def\n");  // the network, fetched after the wait
  auto sent = OnlyRequest<pb::CreateDefaultNetworkRequest>(kMethod);
  EXPECT_EQ(sent.metadata().id(), "vpcnetwork-e00def");
  EXPECT_EQ(sent.metadata().parent_id(), kProject);  // the client's own fill

  platform_->ClearCalls();
  r = Vpc({"network", "create-default", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, Not(HasSubstr("\n\n")));
  EXPECT_THAT(r.out, Not(HasSubstr(":")));  // the operation's ID alone
  EXPECT_EQ(OnlyRequest<pb::CreateDefaultNetworkRequest>(kMethod).metadata().id(), "");
  r = Vpc({"network", "create-default", "-i"});
  EXPECT_EQ(r.exit_code, 2);
}

TEST_F(VpcCommandsTest, UpdateSendsTheResetMaskOfItsMode) {
  constexpr char kUpdate[] = "/quorix.vpc.v1.SubnetService/Update";
  constexpr char kGet[] = "/quorix.vpc.v1.SubnetService/Get";
  // Patch mode with a new name: the entry is there and empty.
  e2e::RunResult r = Vpc({"subnet", "update", kSubnetId, "--name", "renamed", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(ResetMasks(kUpdate), ElementsAre(""));
  auto sent = OnlyRequest<pb::UpdateSubnetRequest>(kUpdate);
  EXPECT_EQ(sent.metadata().id(), kSubnetId);
  EXPECT_FALSE(sent.has_spec());

  // The route table removed by its empty text; an owner label removed from the current ones.
  platform_->ClearCalls();
  r = Vpc({"subnet", "update", kSubnetId, "--route-table-id", "", "--labels-remove", "owner",
           "--format", "jsonpath={.metadata.labels}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> masks = ResetMasks(kUpdate);
  ASSERT_EQ(masks.size(), 1u);
  EXPECT_THAT(masks[0], HasSubstr("spec.route_table_id"));
  EXPECT_THAT(masks[0], HasSubstr("metadata.labels"));
  sent = OnlyRequest<pb::UpdateSubnetRequest>(kUpdate);
  EXPECT_EQ(sent.spec().route_table_id(), "");
  EXPECT_EQ(sent.metadata().labels().size(), 1u);
  EXPECT_EQ(sent.metadata().labels().at("env"), "dev");
  // One read of the current labels, one after the wait.
  EXPECT_EQ(platform_->Calls(kGet).size(), 2u);

  // Input without --patch: full mode, and the client's mask of the whole request.
  platform_->ClearCalls();
  r = Vpc({"subnet", "update", "-", "--async"},
          R"({"metadata":{"id":"vpcsubnet-e00s1","name":"full"},"spec":{"network_id":"n"}})");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Everything the request leaves empty, and nothing it sets.
  EXPECT_THAT(ResetMasks(kUpdate),
              ElementsAre("metadata.(created_at,labels,parent_id,resource_version,updated_at),"
                          "spec.(ipv4_private_pools,ipv4_public_pools,route_table_id)"));
}

TEST_F(VpcCommandsTest, DeletePrintsTheFinishedOperation) {
  e2e::RunResult r = Vpc({"subnet", "delete", kSubnetId, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"vpcsubnet-e00s1\""));
  EXPECT_THAT(r.out, Not(HasSubstr("subnet-1")));
  EXPECT_FALSE(platform_->Find<pb::Subnet>(kSubnetId).has_value());
  EXPECT_TRUE(platform_->Calls("/quorix.vpc.v1.SubnetService/Get").empty());
}

TEST_F(VpcCommandsTest, AFailedOperationFailsTheCommandAndItsWait) {
  constexpr char kCreate[] = "/quorix.vpc.v1.NetworkService/Create";
  // Answered already done but failed, and failing while waited for: both fail the create.
  for (int polls : {0, 2}) {
    platform_->ScriptOperation(
        kCreate,
        {.code = grpc::StatusCode::RESOURCE_EXHAUSTED, .message = "no room", .details = {}}, polls);
    e2e::RunResult r = Vpc({"network", "create", "--name", "n" + std::to_string(polls)});
    EXPECT_NE(r.exit_code, 0) << polls;
    EXPECT_THAT(r.err, HasSubstr("no room")) << polls;
    EXPECT_THAT(r.out, IsEmpty()) << polls;
  }
  // operation wait of an operation that failed: its own error, nothing fetched.
  platform_->ScriptOperation(
      kCreate,
      {.code = grpc::StatusCode::FAILED_PRECONDITION, .message = "bad pools", .details = {}}, 2);
  e2e::RunResult r = Vpc({"network", "create", "--name", "doomed", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string id = r.out.substr(0, r.out.find('\n'));
  ASSERT_FALSE(id.empty());
  platform_->ClearCalls();
  r = Vpc({"network", "operation", "wait", id});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_THAT(r.err, HasSubstr("bad pools"));
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_TRUE(platform_->Calls("/quorix.vpc.v1.NetworkService/Get").empty());

  r = Vpc({"network", "operation", "get"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("the operation ID is not specified"));
}

// Bad command lines end before any call, with the exit code of their kind.
TEST_F(VpcCommandsTest, BadCommandLinesAreRefusedBeforeAnyCall) {
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string message;
  };
  const Case cases[] = {
      {{"allocation", "list", "a", "b"}, 2, "accepts at most 1 arg(s), received 2"},
      {{"network", "create-default", "a", "b", "c"}, 2, "accepts at most 2 arg(s), received 3"},
      {{"pool", "update", "vpcpool-e00p1", "--source-pool-id", "p"}, 2, "source-pool-id"},
      {{"allocation", "update", "vpcallocation-e00a1", "--ipv4-private-cidr", "c"},
       2,
       "ipv4-private-cidr"},
      {{"subnet", "update", kSubnetId, "--clear-mask", " "},
       2,
       "parse --clear-mask: mask path #1 is empty"},
      {{"subnet", "update", kSubnetId, "--patch=true", "--full=true"},
       3,
       "please use '--patch=true' to update only set fields or '--full=true' for a complete "
       "resource update"},
      {{"network", "create", "--ipv4-private-pools-pools", R"({"id":"vpcpool-e00p1"})"},
       2,
       "read protojson from --ipv4-private-pools-pools: the value is not a JSON list"},
      {{"network", "update", "vpcnetwork-e00n1", "--ipv4-public-pools-pools", "[{"},
       2,
       "read protojson from --ipv4-public-pools-pools"},
      // A name given where an ID would stand: the request has no place for an ID.
      {{"network", "get-by-name", "net1"},
       3,
       "Error: unexpected argument \"net1\": get-by-name takes no ID, only input data (json or "
       "yaml); use --name\n"},
  };
  for (const Case& c : cases) {
    e2e::RunResult r = Vpc(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << c.args[1] << " " << c.args.back() << "\n" << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.message)) << c.args[1];
  }
  // The labels and either relative labels flag exclude each other.
  e2e::RunResult r = Vpc({"subnet", "update", kSubnetId, "--labels", "a=b", "--labels-add", "c=d"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("labels"));
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(VpcCommandsTest, ValidateOnlyChecksTheSchemasRulesAndCallsNothing) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  // The rules see the parent ID that the call would carry: the profile's, in the request
  // (get-by-name) or in its metadata (create), so what a real run accepts validates.
  e2e::RunResult r = Vpc({"subnet", "get-by-name", "--name", "subnet-1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = Vpc({"network", "create", "--name", "net1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  // A rule the request still breaks is reported.
  r = Vpc({"subnet", "get-by-name"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("validation failed: "));
  EXPECT_THAT(r.err, HasSubstr("name"));
  EXPECT_THAT(r.err, Not(HasSubstr("parent_id")));
  // A pool's delete requires its ID, a subnet's does not.
  r = Vpc({"pool", "delete"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("validation failed: "));
  r = Vpc({"subnet", "delete"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = Vpc({"allocation", "create", "--parent-id", kProject, "--name", "a1",
           "--ipv4-public-subnet-id", kSubnetId, "-i"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_TRUE(platform_->Calls().empty());

  // A profile without a parent leaves nothing to fill: the create breaks its rule, as its
  // real run would be refused by the service.
  cli_.WriteConfig("default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n");
  r = Vpc({"network", "create", "--name", "net1"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("metadata.parent_id: value is required"));
  r = Vpc({"network", "create", "--name", "net1", "--parent-id", kProject});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(VpcCommandsTest, HelpAndFormatsOfTheCommands) {
  // A group alone shows its help.
  e2e::RunResult r = Vpc({"pool"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("PoolService provides operations for managing pools."));
  EXPECT_THAT(r.out, HasSubstr("list-by-source-pool"));
  // The plain-text help carries the command's own flag block.
  cli_.SetEnv("QUORIX_OLD_HELP", "1");
  r = Vpc({"allocation", "get", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\n  --id <value> (string) [required] ID of the allocation.\n"));
  // Only a get exports; every other command refuses the kind before any call.
  r = Vpc({"network", "create", "--name", "n", "--format", "terraform"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "Error: terraform format is not supported for this command\n");
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(VpcCommandsTest, GetExportsTheSubnetForTheTerraformFormat) {
  // A stand-in for the export's program: it lists the subnet type in its provider schema
  // and writes a configuration for the imported ID.
  const std::string script = cli_.HomePath("terraform");
  std::ofstream(script) << R"SH(#!/bin/sh
case "$1" in
  init) exit 0;;
  providers)
    echo '{"provider_schemas":{"registry.terraform.io/quorix/quorix":{"resource_schemas":{"quorix_vpc_v1_subnet":{}}}}}'
    exit 0;;
  plan)
    id=$(sed -n 's/.*id *= *"\(.*\)".*/\1/p' imports.tf)
    printf 'resource "quorix_vpc_v1_subnet" "exported" {\n  id = "%s"\n}\n' "$id" > generated.tf
    exit 0;;
esac
exit 99
)SH";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  cli_.SetEnv("TERRAFORM_BIN", script);
  e2e::RunResult r = Vpc({"subnet", "get", kSubnetId, "--format", "terraform"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("resource \"quorix_vpc_v1_subnet\" \"exported\" {\n"
                               "  id = \"vpcsubnet-e00s1\"\n}\n"));
  EXPECT_EQ(platform_->Calls("/quorix.vpc.v1.SubnetService/Get").size(), 1u);
}

class VpcEditTest : public VpcCommandsTest {
 protected:
  void SetUp() override {
    VpcCommandsTest::SetUp();
    tmp_ = UseTempDir();
    log_ = cli_.HomePath("editor.log");
  }

  // An editor script: the file is its last argument; it logs the file's path and mode.
  std::string WriteEditor(const std::string& body) {
    return FakePlatformTest::WriteEditor("echo \"$(stat -c %a \"$f\") $f\" >> '" + log_ + "'\n" +
                                         body);
  }

  std::string tmp_;
  std::string log_;
};

TEST_F(VpcEditTest, AnEditSendsTheEditedResourceAsAFullUpdate) {
  constexpr char kUpdate[] = "/quorix.vpc.v1.SubnetService/Update";
  const std::string editor =
      WriteEditor("sed -i -e 's/name: subnet-1/name: subnet-one/' -e '/owner: a/d' \"$f\"");
  e2e::RunResult r = Vpc({"subnet", "edit", kSubnetId, "--editor", editor}, "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("+  name: subnet-one\n"));
  EXPECT_THAT(r.out, HasSubstr("Do you want to perform this update? [Y/n]"));
  auto sent = OnlyRequest<pb::UpdateSubnetRequest>(kUpdate);
  EXPECT_EQ(sent.metadata().name(), "subnet-one");
  EXPECT_FALSE(sent.metadata().labels().contains("owner"));
  // The file was private, named from the ID, and is gone.
  const std::string log = ReadAll(log_);
  EXPECT_THAT(log, StartsWith("600 " + tmp_ + "/vpcsubnet-e00s1-"));
  EXPECT_THAT(log, HasSubstr("-edit.yaml\n"));
  EXPECT_TRUE(std::filesystem::is_empty(tmp_));
}

TEST_F(VpcEditTest, ANameThatLooksLikeAPathOrACommandStaysInert) {
  // Found by name, with no ID: the name gives the file's prefix.
  pb::Subnet odd = MakeSubnet("", "../$(touch pwned)/x");
  platform_->Respond("/quorix.vpc.v1.SubnetService/GetByName", odd);
  const std::string editor = WriteEditor("true");
  e2e::RunResult r = Vpc({"subnet", "edit-by-name", "--name", "whatever", "--editor", editor}, "");
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("nothing to update"));
  EXPECT_THAT(r.err, HasSubstr("A copy of your changes has been stored to"));
  const std::string log = ReadAll(log_);
  ASSERT_THAT(log, StartsWith("600 " + tmp_ + "/"));
  const std::string file = log.substr(4, log.find('\n') - 4);
  EXPECT_EQ(std::filesystem::path(file).parent_path(), std::filesystem::path(tmp_));
  EXPECT_FALSE(std::filesystem::exists(cli_.HomePath("pwned")));
  EXPECT_FALSE(std::filesystem::exists(tmp_ + "/pwned"));
  EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace quorix::cli::generated::vpc::v1::commands_e2e
