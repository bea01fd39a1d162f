// The compute v1 commands in the real binary, against the fake platform: get (positional
// ID, --id, both), get-by-name with the profile's parent, list (one page, --all across
// pages, a repeated page token), create and delete (--async, the wait, a failed operation,
// one answered already done), the export of a get for the terraform format, the assistant's
// validate-only mode and a failed call's exit code.
#include <gmock/gmock.h>
#include <google/protobuf/util/time_util.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "quorix/common/v1/metadata.pb.h"
#include "quorix/common/v1/operation.pb.h"
#include "quorix/compute/v1/disk.pb.h"
#include "quorix/compute/v1/disk_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::generated::compute::v1::commands_e2e {
namespace {

using ::quorix::compute::v1::Disk;
using ::quorix::compute::v1::GetDiskRequest;
using ::quorix::compute::v1::ListDisksRequest;
using ::quorix::compute::v1::ListDisksResponse;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

constexpr char kGet[] = "/quorix.compute.v1.DiskService/Get";
constexpr char kGetByName[] = "/quorix.compute.v1.DiskService/GetByName";
constexpr char kList[] = "/quorix.compute.v1.DiskService/List";
constexpr char kCreate[] = "/quorix.compute.v1.DiskService/Create";
constexpr char kDelete[] = "/quorix.compute.v1.DiskService/Delete";
constexpr char kProject[] = "project-e00one0001";

Disk MakeDisk(const std::string& id, const std::string& name) {
  Disk d;
  d.mutable_metadata()->set_id(id);
  d.mutable_metadata()->set_parent_id(kProject);
  d.mutable_metadata()->set_name(name);
  d.mutable_spec()->set_size_gibibytes(8);
  return d;
}

class DiskCommandsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    for (int i = 1; i <= 5; ++i)
      platform_->Put(MakeDisk("computedisk-e00d" + std::to_string(i), "disk-" + std::to_string(i)));
  }

  e2e::RunResult Run(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"compute", "disk"}, args), input);
  }
};

TEST_F(DiskCommandsTest, GetReadsTheDiskByPositionalIdOrFlag) {
  e2e::RunResult r = Run({"get", "computedisk-e00d2", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"name\": \"disk-2\""));
  EXPECT_THAT(r.out, ::testing::EndsWith("}\n"));

  r = Run({"get", "--id", "computedisk-e00d3", "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "disk-3\n");

  r = Run({"get", "computedisk-e00d3", "--id", "computedisk-e00d3", "--format", "yaml"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("name: disk-3\n"));

  // v1 stays as an alias of the lifted group.
  r = cli_.Run({"compute", "v1", "disk", "get", "computedisk-e00d1", "--format",
                "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "disk-1\n");
}

TEST_F(DiskCommandsTest, DifferentIdsFailBeforeAnyCall) {
  e2e::RunResult r = Run({"get", "computedisk-e00d1", "--id", "computedisk-e00d2"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("ids from positional arguments and from flag are different: "
                               "\"computedisk-e00d1\" and \"computedisk-e00d2\""));
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_TRUE(platform_->Calls(kGet).empty());

  r = Run({"get", "a", "b", "c"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 2 arg(s), received 3"));
}

TEST_F(DiskCommandsTest, FlagsOverrideTheInputAndAnEmptyFlagClearsIt) {
  // The positional ID sets --id, which wins over the document's ID.
  e2e::RunResult r = Run({"get", "computedisk-e00d1", R"({"id": "computedisk-e00d4"})", "--format",
                          "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "disk-1\n");

  // The document from standard input.
  r = Run({"get", "-", "--format", "jsonpath={.metadata.name}"}, "id: computedisk-e00d5\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "disk-5\n");

  // --id set to its default puts "id" in the reset mask: the document's ID is cleared.
  platform_->ClearCalls();
  r = Run({"get", "--id=", R"({"id": "computedisk-e00d4"})"});
  EXPECT_NE(r.exit_code, 0);
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kGet);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(static_cast<const GetDiskRequest&>(*calls[0].request).id(), "");
}

TEST_F(DiskCommandsTest, DebugLogsTheRequestAndTheMergeOnlyWhenBothInputsAreGiven) {
  e2e::RunResult r = Run({"get", "computedisk-e00d1", "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("grpc request"));
  EXPECT_THAT(r.err, ::testing::Not(HasSubstr("Merge the request from input with flags")));

  r = Run({"get", "computedisk-e00d1", R"({"id": "computedisk-e00d2"})", "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Merge the request from input with flags"));
  EXPECT_THAT(r.err, HasSubstr("Mask<>"));
}

TEST_F(DiskCommandsTest, GetByNameTakesTheParentFromTheProfile) {
  e2e::RunResult r =
      Run({"get-by-name", "--name", "disk-4", "--format", "jsonpath={.metadata.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "computedisk-e00d4\n");
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kGetByName);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(
      static_cast<const ::quorix::common::v1::GetByNameRequest&>(*calls[0].request).parent_id(),
      kProject);

  r = Run({"get-by-name", "x", "y"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 1 arg(s), received 2"));
}

TEST_F(DiskCommandsTest, ListPrintsOnePageWithItsTokenOrEveryPageMerged) {
  e2e::RunResult r = Run({"list", "--page-size", "2", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"2\""));
  EXPECT_THAT(r.out, HasSubstr("disk-2"));
  EXPECT_THAT(r.out, ::testing::Not(HasSubstr("disk-3")));
  ASSERT_EQ(platform_->Calls(kList).size(), 1u);
  EXPECT_EQ(static_cast<const ListDisksRequest&>(*platform_->Calls(kList)[0].request).page_size(),
            2);

  platform_->ClearCalls();
  r = Run({"list", "--all", "--page-size", "2", "--format", "jsonpath={.items[*].metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "disk-1 disk-2 disk-3 disk-4 disk-5\n");
  // --all resets the page size: the service's own page size (100) gives one page.
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kList);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(static_cast<const ListDisksRequest&>(*calls[0].request).page_size(), 0);
  EXPECT_EQ(static_cast<const ListDisksRequest&>(*calls[0].request).parent_id(), kProject);
}

// Names of wide characters (CJK, emoji, an emoji made by VS16) and of combining marks:
// the table's borders line up in terminal columns, not in code points or bytes.
TEST_F(DiskCommandsTest, ATableOfWideNamesKeepsItsBordersInLine) {
  platform_->Put(MakeDisk("computedisk-e00w1", "生产环境数据盘备份"));
  platform_->Put(MakeDisk("computedisk-e00w2", "backup-\U0001F680"));
  platform_->Put(MakeDisk("computedisk-e00w3", "cafe\u0301-\u2764\ufe0f"));
  e2e::RunResult r = Run({"list", "--format", "table(metadata.name,spec.size_gibibytes)"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out,
            "┌────────────────────┬─────────────────────┐\n"
            "│ METADATA.NAME      │ SPEC.SIZE_GIBIBYTES │\n"
            "├────────────────────┼─────────────────────┤\n"
            "│ disk-1             │ 8                   │\n"
            "│ disk-2             │ 8                   │\n"
            "│ disk-3             │ 8                   │\n"
            "│ disk-4             │ 8                   │\n"
            "│ disk-5             │ 8                   │\n"
            "│ 生产环境数据盘备份 │ 8                   │\n"
            "│ backup-\U0001F680          │ 8                   │\n"
            "│ cafe\u0301-\u2764\ufe0f            │ 8                   │\n"
            "└────────────────────┴─────────────────────┘\n"
            "\n");
}

TEST_F(DiskCommandsTest, AllFollowsEveryPageAndStopsWhenATokenRepeats) {
  ListDisksResponse first, second;
  *first.add_items() = MakeDisk("computedisk-e00a1", "a1");
  first.set_next_page_token("t1");
  *second.add_items() = MakeDisk("computedisk-e00a2", "a2");
  second.set_next_page_token("");
  platform_->Respond(kList, first);
  platform_->Respond(kList, second);
  e2e::RunResult r = Run({"list", "--all", "--format", "jsonpath={.items[*].metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "a1 a2\n");
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kList);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(static_cast<const ListDisksRequest&>(*calls[1].request).page_token(), "t1");

  // A service that hands the same token out again would keep the loop going for ever.
  platform_->ClearCalls();
  ListDisksResponse looping = first;
  platform_->Respond(kList, looping, 3);
  r = Run({"list", "--all"});
  EXPECT_EQ(r.exit_code, 5) << r.err;
  EXPECT_THAT(r.err, HasSubstr("the service repeated the page token \"t1\""));
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_EQ(platform_->Calls(kList).size(), 2u);
}

TEST_F(DiskCommandsTest, DeprecatedFilterWarnsAndIsStillSent) {
  e2e::RunResult r = Run({"list", "--filter", "x", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("--filter flag is deprecated and will be removed on 2025-06-16. "
                               "It is not implemented, filtering could be done on client side.\n"));
  // The field is deprecated in the schema: read it through reflection.
  const google::protobuf::Message& sent = *platform_->Calls(kList)[0].request;
  EXPECT_EQ(sent.GetReflection()->GetString(sent, sent.GetDescriptor()->FindFieldByName("filter")),
            "x");
}

TEST_F(DiskCommandsTest, ValidateOnlyChecksTheRequestAndCallsNothing) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  e2e::RunResult r = Run({"get-by-name", "--parent-id", kProject});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("validation failed: validation error:"));
  EXPECT_THAT(r.err, HasSubstr("name"));
  EXPECT_THAT(r.out, IsEmpty());

  r = Run({"get-by-name", "--parent-id", kProject, "--name", "disk-1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  r = Run({"list", "--all"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(DiskCommandsTest, AFailedCallEndsWithItsStatusExitCode) {
  e2e::RunResult r = Run({"get", "computedisk-e00missing"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("Error: "));
  EXPECT_THAT(r.out, IsEmpty());

  platform_->FailWith(kGet, grpc::StatusCode::PERMISSION_DENIED, "not yours", 5);
  r = Run({"get", "computedisk-e00d1"});
  EXPECT_EQ(r.exit_code, 15) << r.err;
  EXPECT_THAT(r.err, HasSubstr("not yours"));
}

TEST_F(DiskCommandsTest, CreateAsyncPrintsTheBareOperationId) {
  e2e::RunResult r = Run({"create", "--name", "new-disk", "--size-gibibytes", "10", "--type",
                          "network_ssd", "--async", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::MatchesRegex("[^\n{]+\n"));
  EXPECT_THAT(r.err, ::testing::Not(HasSubstr("waiting for operation")));
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kCreate);
  ASSERT_EQ(calls.size(), 1u);
  const auto& sent =
      static_cast<const ::quorix::compute::v1::CreateDiskRequest&>(*calls[0].request);
  EXPECT_EQ(sent.metadata().parent_id(), kProject);  // the client's fill from the profile
  EXPECT_EQ(sent.spec().size_gibibytes(), 10);
  EXPECT_NE(platform_->Operation(r.out.substr(0, r.out.size() - 1)), nullptr);
}

TEST_F(DiskCommandsTest, CreateWaitsForTheOperationThenPrintsTheNewDisk) {
  platform_->SetOperationPolls(2);
  e2e::RunResult r = Run({"create", "--name", "new-disk", "--size-gibibytes", "10", "--type",
                          "network_ssd", "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "new-disk\n");  // no progress display without a terminal
  EXPECT_THAT(r.err, ::testing::MatchesRegex(
                         "(.|\n)*waiting for operation \"[^\"]+\" over resource \"[^\"]+\" to "
                         "complete(.|\n)*"));
  EXPECT_EQ(platform_->Calls(kGet).size(), 1u);

  // --debug logs the operation in place of the warning.
  r = Run({"create", "--name", "other", "--size-gibibytes", "1", "--type", "network_ssd", "--debug",
           "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "other\n");
  EXPECT_THAT(r.err, HasSubstr("Operation created"));
  EXPECT_THAT(r.err, ::testing::Not(HasSubstr("waiting for operation")));
}

TEST_F(DiskCommandsTest, CreateFetchesTheResourceThatTheOperationNamesOnlyOnceDone) {
  // The service names the new disk in the final operation only, not in its first answer.
  ::quorix::common::v1::Operation running;
  running.set_id("op-late");
  *running.mutable_created_at() = google::protobuf::util::TimeUtil::GetCurrentTime();
  platform_->Respond(kCreate, running);
  ::quorix::common::v1::Operation done = running;
  done.set_resource_id("computedisk-e00d3");
  *done.mutable_finished_at() = done.created_at();
  done.mutable_status()->set_code(0);
  platform_->Respond("/quorix.common.v1.OperationService/Get", done);
  e2e::RunResult r = Run({"create", "--name", "x", "--size-gibibytes", "1", "--type", "network_ssd",
                          "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "disk-3\n");
  EXPECT_EQ(platform_->Calls(kGet).size(), 1u);
}

TEST_F(DiskCommandsTest, AFailedOperationFailsTheRunWhetherWaitedForOrAnsweredDone) {
  std::vector<int> codes;
  for (int polls : {1, 0}) {
    platform_->ScriptOperation(
        kCreate,
        {.code = grpc::StatusCode::FAILED_PRECONDITION, .message = "no room", .details = {}},
        polls);
    platform_->ClearCalls();
    e2e::RunResult r = Run({"create", "--name", "x", "--size-gibibytes", "1", "--type",
                            "network_ssd", "--format", "json"});
    // A failed operation without service-error details ends with exit code 1 on both paths.
    EXPECT_EQ(r.exit_code, 1) << polls;
    codes.push_back(r.exit_code);
    EXPECT_THAT(r.err, HasSubstr("operation failed")) << polls;
    EXPECT_THAT(r.err, HasSubstr("no room")) << polls;
    EXPECT_THAT(r.out, IsEmpty()) << polls;
    EXPECT_TRUE(platform_->Calls(kGet).empty()) << polls;
  }
  ASSERT_EQ(codes.size(), 2u);
  EXPECT_EQ(codes[0], codes[1]);
}

TEST_F(DiskCommandsTest, TheTerraformFormatIsRefusedBeforeAnyCall) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"create", "--name", "x", "--format", "terraform"},
        std::vector<std::string>{"delete", "disk-e00one", "--format", "terraform"}}) {
    platform_->ClearCalls();
    e2e::RunResult r = Run(args);
    EXPECT_EQ(r.exit_code, 2) << args[0];
    EXPECT_EQ(r.err, "Error: terraform format is not supported for this command\n") << args[0];
    EXPECT_TRUE(platform_->Calls().empty()) << args[0];
  }
}

TEST_F(DiskCommandsTest, GetExportsTheDiskForTheTerraformFormat) {
  // A stand-in for the export's program: it lists the disk type in its provider schema and
  // writes a configuration for the imported ID.
  const std::string script = cli_.HomePath("terraform");
  std::ofstream(script) << R"SH(#!/bin/sh
case "$1" in
  init) exit 0;;
  providers)
    echo '{"provider_schemas":{"registry.terraform.io/quorix/quorix":{"resource_schemas":{"quorix_compute_v1_disk":{}}}}}'
    exit 0;;
  plan)
    id=$(sed -n 's/.*id *= *"\(.*\)".*/\1/p' imports.tf)
    printf 'resource "quorix_compute_v1_disk" "exported" {\n  id = "%s"\n}\n' "$id" > generated.tf
    exit 0;;
esac
exit 99
)SH";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  // A relative path is the folder's the run started in (the home), though terraform runs in
  // a workspace of its own.
  for (const std::string& program : {script, std::string("./terraform")}) {
    SCOPED_TRACE(program);
    platform_->ClearCalls();
    cli_.SetEnv("TERRAFORM_BIN", program);
    e2e::RunResult r = Run({"get", "computedisk-e00d1", "--format", "terraform"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("resource \"quorix_compute_v1_disk\" \"exported\" {\n"
                                 "  id = \"computedisk-e00d1\"\n}\n"));
    EXPECT_EQ(platform_->Calls(kGet).size(), 1u);
  }

  // Reads without an export name refuse the format before any call.
  platform_->ClearCalls();
  e2e::RunResult r =
      cli_.Run({"compute", "image", "get", "computeimage-e00i1", "--format", "terraform"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "Error: terraform format is not supported for this command\n");
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(DiskCommandsTest, CreateInValidateOnlyModeCallsNothing) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  e2e::RunResult r = Run({"create", "--name", "x", "--size-gibibytes", "1"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("validation failed: validation error:"));
  EXPECT_THAT(r.err, HasSubstr("spec.type: value is required"));
  // The parent comes from the profile, as in the call.
  r = Run({"create", "--name", "x", "--size-gibibytes", "1", "--type", "network_ssd"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = Run({"create", "--parent-id", kProject, "--name", "x", "--size-gibibytes", "1", "--type",
           "network_ssd", "-i"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(DiskCommandsTest, DeleteWaitsAndPrintsTheFinalOperation) {
  e2e::RunResult r = Run({"delete", "computedisk-e00d1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"computedisk-e00d1\""));
  EXPECT_THAT(r.out, HasSubstr("\"finished_at\""));  // the last polled state
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
  EXPECT_EQ(static_cast<const ::quorix::compute::v1::DeleteDiskRequest&>(
                *platform_->Calls(kDelete).at(0).request)
                .id(),
            "computedisk-e00d1");
  EXPECT_TRUE(platform_->Calls(kGet).empty());
  EXPECT_FALSE(platform_->Find<Disk>("computedisk-e00d1").has_value());

  r = Run({"delete", "--id", "computedisk-e00d2", "--async", "--format", "yaml"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::MatchesRegex("[^\n:]+\n"));

  r = Run({"delete", "--async", "true"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("use --flag=true for boolean flags"));
}

TEST_F(DiskCommandsTest, TheOldHelpShowsTheRequestFlagsThoughNothingRequiresThem) {
  cli_.SetEnv("QUORIX_OLD_HELP", "1");
  e2e::RunResult r = Run({"get-by-name", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::StartsWith(
                         "Retrieves information about a disk by its parent and name.\n\nUsage:\n"));
  EXPECT_THAT(r.out, HasSubstr("\n  --parent-id <value> (string) [required]\n"
                               "  --name <value> (string) [required]\n"));
  EXPECT_THAT(r.out, HasSubstr("**Save a disk ID by name**"));
  EXPECT_TRUE(platform_->Calls().empty());
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1::commands_e2e
