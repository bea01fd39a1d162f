// The flavour options end to end, in a quorix binary with test packages over the real
// schemas of the packages that will use them, against the fake platform: a route-table get
// exporting through a stand-in of the external program and the other commands refusing
// that format before any call; list-aggregated paging; the access-key commands, whose
// service has no Get, printing the finished operation; an update of alpha operations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quorix/common/v1/operation.pb.h"
#include "quorix/common/v1alpha1/operation.pb.h"
#include "quorix/iam/v1/access_key.pb.h"
#include "quorix/storage/v1/bucket.pb.h"
#include "quorix/storage/v1/bucket_service.pb.h"
#include "quorix/storage/v1/transfer.pb.h"
#include "quorix/storage/v1/transfer_service.pb.h"
#include "quorix/vpc/v1/route_table.pb.h"
#include "quorix/vpc/v1/route_table_service.pb.h"
#include "quorix/vpc/v1alpha1/allocation.pb.h"
#include "tests/buildtree/build_tree.h"
#include "tests/e2e/cli_runner.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::engine::flavour_options_e2e {
namespace {

using ::quorix::testing::BuildTreePath;

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kProject[] = "project-e00one0001";
constexpr char kRouteTables[] = "/quorix.vpc.v1.RouteTableService/";
constexpr char kAllocations[] = "/quorix.vpc.v1alpha1.AllocationService/";
constexpr char kAccessKeys[] = "/quorix.iam.v1.AccessKeyService/";
constexpr char kBuckets[] = "/quorix.storage.v1.BucketService/";
constexpr char kTransfers[] = "/quorix.storage.v1.TransferService/";
constexpr char kAlphaOpGet[] = "/quorix.common.v1alpha1.OperationService/Get";

// A stand-in for the export's program: it records its arguments, lists the one resource
// type in its provider schema and writes a configuration for the imported ID.
constexpr char kFakeTerraform[] = R"SH(#!/bin/sh
echo "$*" >> "$FAKE_TF_LOG"
case "$1" in
  init) exit 0;;
  providers)
    echo '{"format_version":"1.0","provider_schemas":{"registry.terraform.io/quorix/quorix":{"resource_schemas":{"quorix_vpc_v1_route_table":{}}}}}'
    exit 0;;
  plan)
    id=$(sed -n 's/.*id *= *"\(.*\)".*/\1/p' imports.tf)
    printf 'resource "quorix_vpc_v1_route_table" "exported" {\n  id = "%s"\n}\n' "$id" > generated.tf
    exit 0;;
esac
exit 99
)SH";

class FlavourOptionsTest : public ::testing::Test {
 protected:
  FlavourOptionsTest() : cli_(BuildTreePath(QUORIX_FLAVOURS_TESTBIN)) {}

  void SetUp() override {
    platform_ = fakeplatform::FakePlatform::Start({});
    ASSERT_NE(platform_, nullptr);
    cli_.WriteConfig(std::string("default: dev\nprofiles:\n    dev:\n        endpoint: api.test\n"
                                 "        parent-id: ") +
                     kProject + "\n");
    cli_.SetEnv("QUORIX_IAM_TOKEN", "v1.test-token");
    cli_.PointAt(platform_->address(), quorix::testing::TestCA().ca_path);
  }

  e2e::RunResult Run(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(args, input);
  }

  size_t CallsOf(const std::string& service, const char* method) const {
    return platform_->Calls(service + method).size();
  }

  std::unique_ptr<fakeplatform::FakePlatform> platform_;
  e2e::CliRunner cli_;
};

::quorix::vpc::v1::RouteTable MakeRouteTable(const std::string& id, const std::string& name) {
  ::quorix::vpc::v1::RouteTable t;
  t.mutable_metadata()->set_id(id);
  t.mutable_metadata()->set_parent_id(kProject);
  t.mutable_metadata()->set_name(name);
  return t;
}

class ExportTest : public FlavourOptionsTest {
 protected:
  void SetUp() override {
    FlavourOptionsTest::SetUp();
    dir_ = cli_.HomePath("fake-terraform");
    fs::create_directories(dir_);
    script_ = dir_ + "/terraform";
    std::ofstream(script_) << kFakeTerraform;
    fs::permissions(script_, fs::perms::owner_all);
    log_ = dir_ + "/calls";
    cli_.SetEnv("TERRAFORM_BIN", script_);
    cli_.SetEnv("FAKE_TF_LOG", log_);
    platform_->Put(MakeRouteTable("vpcroutetable-e00rt1", "main"));
  }

  std::string Log() const {
    std::ifstream in(log_);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  std::string dir_, script_, log_;
};

TEST_F(ExportTest, GetReadsTheResourceThenPrintsItsExport) {
  e2e::RunResult r =
      Run({"vpc", "route-table", "get", "vpcroutetable-e00rt1", "--format", "terraform"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "# Generated using Terraform import from \"vpcroutetable-e00rt1\"\n"
            "# May require modifications or addition of input-only and sensitive fields\n"
            "resource \"quorix_vpc_v1_route_table\" \"exported\" {\n"
            "  id = \"vpcroutetable-e00rt1\"\n"
            "}\n");
  EXPECT_EQ(CallsOf(kRouteTables, "Get"), 1u);
  EXPECT_THAT(Log(), HasSubstr("plan -generate-config-out=generated.tf"));

  // Without the format the get prints the resource and runs nothing.
  fs::remove(log_);
  r = Run({"vpc", "route-table", "get", "vpcroutetable-e00rt1", "--format",
           "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "main\n");
  EXPECT_FALSE(fs::exists(log_));
}

TEST_F(ExportTest, AnIdGivenOnlyInTheInputIsExported) {
  e2e::RunResult r = Run({"vpc", "route-table", "get", "-", "--format", "terraform"},
                         R"({"id": "vpcroutetable-e00rt1"})");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("import from \"vpcroutetable-e00rt1\""));
}

TEST_F(ExportTest, AFailedReadExportsNothing) {
  e2e::RunResult r =
      Run({"vpc", "route-table", "get", "vpcroutetable-e00none", "--format", "terraform"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_FALSE(fs::exists(log_));
}

TEST_F(ExportTest, EveryOtherCommandRefusesTheFormatBeforeAnyCall) {
  const std::vector<std::vector<std::string>> commands = {
      {"vpc", "route-table", "get-by-name", "--parent-id", kProject, "--name", "main"},
      {"vpc", "route-table", "list", "--parent-id", kProject},
      {"vpc", "route-table", "create", "--parent-id", kProject, "--name", "second", "--network-id",
       "vpcnetwork-e00n1"},
      {"vpc", "route-table", "delete", "vpcroutetable-e00rt1"},
  };
  for (std::vector<std::string> args : commands) {
    args.insert(args.end(), {"--format", "terraform"});
    platform_->ClearCalls();
    e2e::RunResult r = Run(args);
    EXPECT_EQ(r.exit_code, 2) << args[2] << r.err;
    EXPECT_THAT(r.err, HasSubstr("terraform format is not supported for this command")) << args[2];
    EXPECT_TRUE(platform_->Calls().empty()) << args[2];
    EXPECT_THAT(r.out, IsEmpty()) << args[2];
  }
  EXPECT_FALSE(fs::exists(log_));
  EXPECT_TRUE(platform_->Find<::quorix::vpc::v1::RouteTable>("vpcroutetable-e00rt1").has_value());
}

TEST_F(FlavourOptionsTest, ListAggregatedPagesAndListByNetworkMakesOneCall) {
  const std::string method = std::string(kRouteTables) + "ListAggregated";
  ::quorix::vpc::v1::ListRouteTablesResponse first, second;
  *first.add_items() = MakeRouteTable("vpcroutetable-e00rt1", "one");
  first.set_next_page_token("token-2");
  *second.add_items() = MakeRouteTable("vpcroutetable-e00rt2", "two");
  platform_->Respond(method, first);
  platform_->Respond(method, second);
  e2e::RunResult r = Run({"vpc", "route-table", "list-aggregated", "--parent-id", kProject,
                          "--page-size", "2", "--all", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("vpcroutetable-e00rt1"));
  EXPECT_THAT(r.out, HasSubstr("vpcroutetable-e00rt2"));
  EXPECT_THAT(r.out, Not(HasSubstr("token-2")));
  auto calls = platform_->Calls(method);
  ASSERT_EQ(calls.size(), 2u);
  const auto& page_2 =
      static_cast<const ::quorix::vpc::v1::ListAggregatedRouteTablesRequest&>(*calls[1].request);
  EXPECT_EQ(page_2.page_token(), "token-2");
  for (const auto& call : calls) {
    const auto& sent =
        static_cast<const ::quorix::vpc::v1::ListAggregatedRouteTablesRequest&>(*call.request);
    EXPECT_EQ(sent.page_size(), 0);  // --all resets it
  }

  r = Run({"vpc", "route-table", "list-by-network", "--network-id", "vpcnetwork-e00n1", "--all"});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_THAT(r.err, HasSubstr("unknown flag --all"));
  platform_->ClearCalls();
  r = Run({"vpc", "route-table", "list-by-network", "--network-id", "vpcnetwork-e00n1",
           "--page-size", "1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto by_network = platform_->Calls(std::string(kRouteTables) + "ListByNetwork");
  ASSERT_EQ(by_network.size(), 1u);
  EXPECT_EQ(
      static_cast<const ::quorix::vpc::v1::ListRouteTablesByNetworkRequest&>(*by_network[0].request)
          .page_size(),
      1);
}

TEST_F(FlavourOptionsTest, AccessKeyOperationsPrintTheFinishedOperation) {
  platform_->SetOperationPolls(1);
  e2e::RunResult r = Run({"iam", "access-key", "create", "--parent-id", kProject, "--name", "key-1",
                          "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\""));
  EXPECT_THAT(r.out, HasSubstr("\"finished_at\""));
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
  ASSERT_EQ(platform_->Count(::quorix::iam::v1::AccessKey::descriptor()->full_name()), 1u);

  r = Run({"iam", "access-key", "create", "--parent-id", kProject, "--name", "key-2", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string op_id = r.out.substr(0, r.out.size() - 1);
  ASSERT_FALSE(op_id.empty());

  // An update has nothing to read the key with either.
  const std::string key_id =
      static_cast<const ::quorix::common::v1::Operation&>(*platform_->Operation(op_id))
          .resource_id();
  r = Run({"iam", "access-key", "update", key_id, "--description", "rotated", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"" + key_id + "\""));
  EXPECT_EQ(platform_->Find<::quorix::iam::v1::AccessKey>(key_id)->spec().description(), "rotated");

  // The operation group's wait has no key to read either.
  r = Run({"iam", "access-key", "operation", "wait", op_id, "--format", "jsonpath={.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, op_id + "\n");
  for (const auto& call : platform_->Calls()) {
    EXPECT_FALSE(call.method.starts_with(std::string(kAccessKeys) + "GetBy")) << call.method;
  }
}

// The storage commands take the resource ID wherever the request has an --id flag: the
// positional ID reaches the request of an action as it does a get's.
TEST_F(FlavourOptionsTest, ActionsWithAnIdFlagTakeThePositionalId) {
  ::quorix::storage::v1::Bucket bucket;
  bucket.mutable_metadata()->set_id("storagebucket-e00b1");
  bucket.mutable_metadata()->set_parent_id(kProject);
  bucket.mutable_metadata()->set_name("logs");
  platform_->Put(bucket);
  for (const char* id : {"storagetransfer-e00t1", "storagetransfer-e00t2"}) {
    ::quorix::storage::v1::Transfer transfer;
    transfer.mutable_metadata()->set_id(id);
    transfer.mutable_metadata()->set_parent_id(kProject);
    platform_->Put(transfer);
  }

  e2e::RunResult r = Run({"storage", "bucket", "purge", "storagebucket-e00b1", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto purges = platform_->Calls(std::string(kBuckets) + "Purge");
  ASSERT_EQ(purges.size(), 1u);
  EXPECT_EQ(static_cast<const ::quorix::storage::v1::PurgeBucketRequest&>(*purges[0].request).id(),
            "storagebucket-e00b1");

  // The same ID twice is one ID; two different ones stop before any call.
  r = Run({"storage", "transfer", "stop", "storagetransfer-e00t1", "--id", "storagetransfer-e00t1",
           "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto stops = platform_->Calls(std::string(kTransfers) + "Stop");
  ASSERT_EQ(stops.size(), 1u);
  EXPECT_EQ(static_cast<const ::quorix::storage::v1::StopTransferRequest&>(*stops[0].request).id(),
            "storagetransfer-e00t1");
  r = Run({"storage", "transfer", "resume", "storagetransfer-e00t1", "--id",
           "storagetransfer-e00t2", "--async"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("ids from positional arguments and from flag are different"));
  EXPECT_EQ(CallsOf(kTransfers, "Resume"), 0u);

  // A command without an --id flag takes only the input.
  r = Run({"storage", "transfer", "get-iteration-history", "storagetransfer-e00t1", "{}"});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_THAT(r.err, HasSubstr("accepts at most 1 arg(s), received 2"));
  EXPECT_EQ(CallsOf(kTransfers, "GetIterationHistory"), 0u);
}

class AlphaUpdateTest : public FlavourOptionsTest {
 protected:
  void SetUp() override {
    FlavourOptionsTest::SetUp();
    ::quorix::vpc::v1alpha1::Allocation a;
    a.mutable_metadata()->set_id("vpcallocation-e00a1");
    a.mutable_metadata()->set_parent_id(kProject);
    a.mutable_metadata()->set_name("alloc-1");
    (*a.mutable_metadata()->mutable_labels())["team"] = "net";
    a.mutable_spec()->mutable_ipv4_public();
    platform_->Put(a);
  }

  bool NoV1Operations() const {
    for (const auto& call : platform_->Calls()) {
      if (call.method.starts_with("/quorix.common.v1.")) return false;
    }
    return true;
  }
};

TEST_F(AlphaUpdateTest, PatchWaitsQuietlyAndPrintsTheAllocation) {
  platform_->SetOperationPolls(1);
  e2e::RunResult r = Run({"vpc", "v1alpha1", "allocation", "update", "vpcallocation-e00a1",
                          "--name", "alloc-renamed", "--labels-add", "env=dev", "--format",
                          "jsonpath={.metadata.name} {.metadata.labels.env} "
                          "{.metadata.labels.team}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "alloc-renamed dev net\n");  // nothing drawn while waiting
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
  auto updates = platform_->Calls(std::string(kAllocations) + "Update");
  ASSERT_EQ(updates.size(), 1u);
  EXPECT_FALSE(updates[0].metadata.Get("x-resetmask").empty());
  // The reset mask goes with the Update alone: not with the polls, nor with the reads.
  auto polls = platform_->Calls(kAlphaOpGet);
  ASSERT_GE(polls.size(), 1u);
  for (const auto& poll : polls) EXPECT_THAT(poll.metadata.Get("x-resetmask"), IsEmpty());
  // One read for the labels, one for the result.
  auto gets = platform_->Calls(std::string(kAllocations) + "Get");
  EXPECT_EQ(gets.size(), 2u);
  for (const auto& get : gets) EXPECT_THAT(get.metadata.Get("x-resetmask"), IsEmpty());
  EXPECT_TRUE(NoV1Operations());
}

TEST_F(AlphaUpdateTest, AsyncPrintsTheIdAndAFailedOperationFailsTheRun) {
  e2e::RunResult r = Run({"vpc", "v1alpha1", "allocation", "update", "vpcallocation-e00a1",
                          "--name", "alloc-2", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string id = r.out.substr(0, r.out.size() - 1);
  ASSERT_FALSE(id.empty());
  std::unique_ptr<google::protobuf::Message> op = platform_->Operation(id);
  ASSERT_NE(op, nullptr);
  EXPECT_EQ(op->GetDescriptor()->full_name(), "quorix.common.v1alpha1.Operation");

  platform_->ScriptOperation(
      std::string(kAllocations) + "Update",
      {.code = grpc::StatusCode::FAILED_PRECONDITION, .message = "in use", .details = {}}, 1);
  platform_->ClearCalls();
  r = Run({"vpc", "v1alpha1", "allocation", "update", "vpcallocation-e00a1", "--name", "alloc-3",
           "--format", "json"});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_THAT(r.err, ::testing::MatchesRegex(
                         "(.|\n)*operation failed \\[id=[^,]+, code=9\\]: in use(.|\n)*"));
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_TRUE(platform_->Calls(std::string(kAllocations) + "Get").empty());
}

}  // namespace
}  // namespace quorix::cli::engine::flavour_options_e2e
