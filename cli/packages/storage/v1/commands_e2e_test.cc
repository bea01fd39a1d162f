// The storage v1 commands in the real binary, against the fake platform: bucket create
// (enums, a JSON list, the oneof member), update with --diff, delete with --ttl, purge
// printing its operation, undelete printing the bucket, list-with-filter, inventory create
// with its list of enum values, transfer create with an S3-compatible source whose secret
// never reaches the --debug log, stop and resume, delete with its version, the iteration
// history; and the run's guards: a done-but-failed operation fails, the terraform kind is
// refused before any mutating call, update and edit stop in validate-only mode, and the
// current resource of an update is read by the ID of the merged request.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quorix/common/v1/metadata.pb.h"
#include "quorix/common/v1/operation.pb.h"
#include "quorix/storage/v1/bucket.pb.h"
#include "quorix/storage/v1/bucket_service.pb.h"
#include "quorix/storage/v1/inventory.pb.h"
#include "quorix/storage/v1/inventory_service.pb.h"
#include "quorix/storage/v1/transfer.pb.h"
#include "quorix/storage/v1/transfer_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::storage::v1::commands_e2e {
namespace {

namespace pb = ::quorix::storage::v1;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kProject[] = "project-e00one0001";
constexpr char kBucketId[] = "storagebucket-e00b1";
constexpr char kTransferId[] = "storagetransfer-e00t1";
constexpr char kBuckets[] = "/quorix.storage.v1.BucketService/";
constexpr char kTransfers[] = "/quorix.storage.v1.TransferService/";

std::string Method(const char* service, const char* name) { return std::string(service) + name; }

pb::Bucket MakeBucket(const std::string& id, const std::string& name) {
  pb::Bucket b;
  b.mutable_metadata()->set_id(id);
  b.mutable_metadata()->set_parent_id(kProject);
  b.mutable_metadata()->set_name(name);
  (*b.mutable_metadata()->mutable_labels())["env"] = "dev";
  b.mutable_spec()->set_max_size_bytes(1024);
  b.mutable_spec()->set_versioning_policy(pb::DISABLED);
  return b;
}

class StorageCommandsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    platform_->Put(MakeBucket(kBucketId, "bucket-1"));
    pb::Transfer t;
    t.mutable_metadata()->set_id(kTransferId);
    t.mutable_metadata()->set_parent_id(kProject);
    t.mutable_metadata()->set_name("transfer-1");
    platform_->Put(t);
  }

  e2e::RunResult Storage(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"storage"}, args), input);
  }
};

TEST_F(StorageCommandsTest, BucketCreateSendsItsFlagsAndPrintsTheNewBucket) {
  const std::string create = Method(kBuckets, "Create");
  e2e::RunResult r = Storage({"bucket",
                              "create",
                              "--name",
                              "b2",
                              "--max-size-bytes",
                              "268435456000",
                              "--versioning-policy",
                              " ENABLED ",
                              "--default-storage-class",
                              "FILESYSTEM",
                              "--object-audit-logging",
                              "mutate_only",
                              "--labels",
                              "team=data",
                              "--lifecycle-configuration-rules",
                              R"([{"id":"r1","status":"enabled","expiration":{"days":90}}])",
                              "--filesystem-bucket-filesystem-id",
                              "computefilesystem-e00f1",
                              "--filesystem-bucket-uid",
                              "1000",
                              "--format",
                              "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "b2\n");  // the bucket, fetched after the wait
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
  auto sent = OnlyRequest<pb::CreateBucketRequest>(create);
  EXPECT_EQ(sent.metadata().parent_id(), kProject);  // the client's own fill
  EXPECT_EQ(sent.metadata().labels().at("team"), "data");
  EXPECT_EQ(sent.spec().max_size_bytes(), 268435456000);
  EXPECT_EQ(sent.spec().versioning_policy(), pb::ENABLED);
  EXPECT_EQ(sent.spec().default_storage_class(), pb::FILESYSTEM);
  EXPECT_EQ(sent.spec().object_audit_logging(), pb::BucketSpec::MUTATE_ONLY);
  ASSERT_EQ(sent.spec().lifecycle_configuration().rules_size(), 1);
  EXPECT_EQ(sent.spec().lifecycle_configuration().rules(0).status(), pb::LifecycleRule::ENABLED);
  EXPECT_EQ(sent.spec().lifecycle_configuration().rules(0).expiration().days(), 90);
  ASSERT_TRUE(sent.spec().has_filesystem_bucket());
  EXPECT_EQ(sent.spec().filesystem_bucket().filesystem_id(), "computefilesystem-e00f1");
  EXPECT_EQ(sent.spec().filesystem_bucket().uid(), 1000u);
  // Levels nobody gave stay out of the request.
  EXPECT_FALSE(sent.spec().has_cors());
  EXPECT_FALSE(sent.spec().has_bucket_policy());

  // Values outside an enum, a negative unsigned number: refused at parse, nothing sent.
  platform_->ClearCalls();
  r = Storage({"bucket", "create", "--versioning-policy", "sometimes"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("Possible values: versioning_policy_unspecified|disabled|enabled|"
                               "suspended"));
  r = Storage({"bucket", "create", "--filesystem-bucket-gid=-1"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(StorageCommandsTest, UpdateWithDiffShowsTheChangeAndAsks) {
  const std::string update = Method(kBuckets, "Update");
  // A size reset to 0 is named in the mask; the diff shows it, and an answer of yes sends it.
  e2e::RunResult r =
      Storage({"bucket", "update", kBucketId, "--max-size-bytes", "0", "--diff"}, "y\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Examine the update to be performed:"));
  EXPECT_THAT(r.out, HasSubstr("\n-  max_size_bytes: "));
  EXPECT_THAT(r.out, HasSubstr("Do you want to perform this update? [y/N]"));
  EXPECT_THAT(ResetMasks(update), ElementsAre("spec.max_size_bytes"));
  auto sent = OnlyRequest<pb::UpdateBucketRequest>(update);
  EXPECT_EQ(sent.spec().max_size_bytes(), 0);

  // No answer: cancelled, nothing sent. Nothing changed: refused before the question.
  platform_->ClearCalls();
  r = Storage({"bucket", "update", kBucketId, "--name", "renamed", "--diff"}, "");
  EXPECT_EQ(r.exit_code, 6);
  EXPECT_THAT(r.err, HasSubstr("update cancelled"));
  EXPECT_TRUE(platform_->Calls(update).empty());
  r = Storage({"bucket", "update", kBucketId, "--name", "bucket-1", "--diff"}, "y\n");
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("nothing to update"));
  EXPECT_TRUE(platform_->Calls(update).empty());
  // --labels with --labels-add: refused before the run.
  platform_->ClearCalls();
  r = Storage({"bucket", "update", kBucketId, "--labels", "a=b", "--labels-add", "c=d"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_TRUE(platform_->Calls().empty());
}

// The ID that stands only in the input document serves the labels' read of the current
// bucket, so the request keeps its labels and adds the new one.
TEST_F(StorageCommandsTest, UpdateReadsTheCurrentBucketByTheMergedRequestsId) {
  const std::string update = Method(kBuckets, "Update");
  e2e::RunResult r = Storage({"bucket", "update", "-", "--labels-add", "owner=me", "--async"},
                             R"({"metadata":{"id":"storagebucket-e00b1"}})");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<fakeplatform::RecordedCall> gets = platform_->Calls(Method(kBuckets, "Get"));
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(static_cast<const pb::GetBucketRequest&>(*gets[0].request).id(), kBucketId);
  auto sent = OnlyRequest<pb::UpdateBucketRequest>(update);
  EXPECT_EQ(sent.metadata().labels().size(), 2u);
  EXPECT_EQ(sent.metadata().labels().at("env"), "dev");
  EXPECT_EQ(sent.metadata().labels().at("owner"), "me");
}

TEST_F(StorageCommandsTest, DeleteWithTtlPrintsTheFinishedOperation) {
  const std::string del = Method(kBuckets, "Delete");
  e2e::RunResult r = Storage({"bucket", "delete", kBucketId, "--ttl", "1h30m", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"storagebucket-e00b1\""));
  EXPECT_THAT(r.out, Not(HasSubstr("bucket-1")));
  auto sent = OnlyRequest<pb::DeleteBucketRequest>(del);
  EXPECT_EQ(sent.id(), kBucketId);
  ASSERT_TRUE(sent.has_ttl());
  EXPECT_EQ(sent.ttl().seconds(), 5400);
  EXPECT_FALSE(sent.has_purge_at());
  EXPECT_TRUE(platform_->Calls(Method(kBuckets, "Get")).empty());

  platform_->ClearCalls();
  platform_->Put(MakeBucket(kBucketId, "bucket-1"));
  r = Storage({"bucket", "delete", kBucketId, "--purge-at", "2026-01-02T03:04:05Z", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<pb::DeleteBucketRequest>(del);
  ASSERT_TRUE(sent.has_purge_at());
  EXPECT_EQ(sent.purge_at().seconds(), 1767323045);

  // Both members, or a time that is not one: refused before any call.
  platform_->ClearCalls();
  r = Storage({"bucket", "delete", kBucketId, "--ttl", "0s", "--purge-at", "2026-01-02T03:04:05Z"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("only one field from oneOf can be set"));
  r = Storage({"bucket", "delete", kBucketId, "--purge-at", "yesterday"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(platform_->Calls().empty());
}

// A purge's operation names a bucket that is gone: the finished operation is printed and
// nothing fetched. An undelete prints the bucket it brings back.
TEST_F(StorageCommandsTest, PurgePrintsItsOperationAndUndeleteTheBucket) {
  e2e::RunResult r = Storage({"bucket", "purge", kBucketId, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"storagebucket-e00b1\""));
  EXPECT_THAT(r.out, Not(HasSubstr("bucket-1")));
  EXPECT_EQ(OnlyRequest<pb::PurgeBucketRequest>(Method(kBuckets, "Purge")).id(), kBucketId);
  EXPECT_TRUE(platform_->Calls(Method(kBuckets, "Get")).empty());

  platform_->ClearCalls();
  r = Storage(
      {"v1", "bucket", "undelete", "--id", kBucketId, "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "bucket-1\n");
  EXPECT_EQ(OnlyRequest<pb::UndeleteBucketRequest>(Method(kBuckets, "Undelete")).id(), kBucketId);
  EXPECT_EQ(platform_->Calls(Method(kBuckets, "Get")).size(), 1u);
  r = Storage({"bucket", "purge", "a", "b", "c"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 2 arg(s), received 3"));
}

TEST_F(StorageCommandsTest, ListWithFilterMakesOneCallWithItsFilters) {
  const std::string list = Method(kBuckets, "ListWithFilter");
  pb::ListBucketsWithFilterResponse page;
  *page.add_items() = MakeBucket(kBucketId, "bucket-1");
  page.set_next_page_token("next");
  platform_->Respond(list, page);
  e2e::RunResult r = Storage({"bucket", "list-with-filter", "--parent-id", kProject,
                              "--filters-bucket-type", "filesystem", "--filters-filesystem-id",
                              "computefilesystem-e00f1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"next\""));
  auto sent = OnlyRequest<pb::ListBucketsWithFilterRequest>(list);
  EXPECT_EQ(sent.parent_id(), kProject);
  EXPECT_EQ(sent.filters().bucket_type(), pb::BucketStatus::FILESYSTEM);
  EXPECT_EQ(sent.filters().filesystem_id(), "computefilesystem-e00f1");

  // The flag replaces the input's type and leaves its filesystem.
  platform_->ClearCalls();
  r = Storage({"bucket", "list-with-filter", "-", "--filters-bucket-type", "regular"},
              R"({"parent_id":"project-e00one0001","filters":{"bucket_type":"FILESYSTEM",)"
              R"("filesystem_id":"computefilesystem-e00f2"}})");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<pb::ListBucketsWithFilterRequest>(list);
  EXPECT_EQ(sent.filters().bucket_type(), pb::BucketStatus::REGULAR);
  EXPECT_EQ(sent.filters().filesystem_id(), "computefilesystem-e00f2");
  // No paging modes here.
  r = Storage({"bucket", "list-with-filter", "--all"});
  EXPECT_EQ(r.exit_code, 2);
}

TEST_F(StorageCommandsTest, InventoryCreateTakesTheListOfOptionalFieldsInOrder) {
  const std::string create = "/quorix.storage.v1.InventoryService/Create";
  e2e::RunResult r =
      Storage({"inventory", "create", "--parent-id", kBucketId, "--destination-bucket-id",
               "storagebucket-e00b9", "--output-format", "csv_gzip", "--schedule", "weekly",
               "--optional-fields", "last_access,tags", "--optional-fields", "checksum_algorithms",
               "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::CreateInventoryRequest>(create);
  EXPECT_EQ(sent.metadata().parent_id(), kBucketId);
  EXPECT_EQ(sent.spec().output_format(), pb::InventorySpec::CSV_GZIP);
  EXPECT_EQ(sent.spec().schedule(), pb::InventorySpec::WEEKLY);
  EXPECT_THAT(sent.spec().optional_fields(),
              ElementsAre(pb::InventorySpec::LAST_ACCESS, pb::InventorySpec::TAGS,
                          pb::InventorySpec::CHECKSUM_ALGORITHMS));
  // A create offers no zero value of a required enum.
  r = Storage({"inventory", "create", "--output-format", "output_format_unspecified"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("Possible values: csv_gzip|parquet_snappy"));
}

// An S3-compatible source with its keys: the request carries the secret, while every
// record of the debug log shows it masked.
TEST_F(StorageCommandsTest, TransferCreateKeepsItsSecretsOutOfTheDebugLog) {
  const std::string create = Method(kTransfers, "Create");
  constexpr char kSecret[] = "s3cr3t-SOURCE-key";
  constexpr char kDestinationSecret[] = "s3cr3t-DEST-key";
  e2e::RunResult r = Storage({"transfer",
                              "create",
                              "--name",
                              "t2",
                              "--source-s3-compatible-endpoint",
                              "https://s3.storage.example.com",
                              "--source-s-3-compatible-region",
                              "eu-1",
                              "--source-s3-compatible-bucket-name",
                              "from",
                              "--source-s3-compatible-access-key-access-key-id",
                              "AKID",
                              "--source-s3-compatible-access-key-secret-access-key",
                              kSecret,
                              "--destination-quorix-region",
                              "eu-north1",
                              "--destination-quorix-bucket-name",
                              "to",
                              "--destination-quorix-access-key-access-key-id",
                              "DKID",
                              "--destination-quorix-access-key-secret-access-key",
                              kDestinationSecret,
                              "--overwrite-strategy",
                              "if_newer",
                              "--after-one-iteration",
                              "--inter-iteration-interval",
                              "1h30m",
                              "--limiters-requests-per-second",
                              "18446744073709551615",
                              "--debug",
                              "--format",
                              "jsonpath={.metadata.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("grpc request"));
  EXPECT_THAT(r.err, HasSubstr("**HIDDEN**"));
  EXPECT_THAT(r.err, Not(HasSubstr(kSecret)));
  EXPECT_THAT(r.err, Not(HasSubstr(kDestinationSecret)));
  EXPECT_THAT(r.out, Not(HasSubstr(kSecret)));
  auto sent = OnlyRequest<pb::CreateTransferRequest>(create);
  const pb::TransferSpec& spec = sent.spec();
  ASSERT_TRUE(spec.source().has_s3_compatible());
  EXPECT_EQ(spec.source().s3_compatible().region(), "eu-1");  // through the "s-3" name
  EXPECT_EQ(spec.source().s3_compatible().access_key().secret_access_key(), kSecret);
  ASSERT_TRUE(spec.destination().has_quorix());
  EXPECT_EQ(spec.destination().quorix().access_key().secret_access_key(), kDestinationSecret);
  EXPECT_EQ(spec.overwrite_strategy(), pb::TransferSpec::IF_NEWER);
  EXPECT_TRUE(spec.has_after_one_iteration());
  EXPECT_EQ(spec.inter_iteration_interval().seconds(), 5400);
  EXPECT_EQ(spec.limiters().requests_per_second(), 18446744073709551615u);

  // An update merging input and flags: the merge record and the request show neither the
  // input's secret nor the flag's.
  constexpr char kInputSecret[] = "s3cr3t-INPUT-key";
  r = Storage({"transfer", "update", "-", "--source-s3-compatible-access-key-secret-access-key",
               kSecret, "--debug", "--async"},
              std::string(R"({"metadata":{"id":"storagetransfer-e00t1"},"spec":{"destination":)") +
                  R"({"quorix":{"access_key":{"access_key_id":"DKID","secret_access_key":")" +
                  kInputSecret + R"("}}}}})");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("Merge the request from input with flags"));
  EXPECT_THAT(r.err, Not(HasSubstr(kSecret)));
  EXPECT_THAT(r.err, Not(HasSubstr(kInputSecret)));
  auto updated = OnlyRequest<pb::UpdateTransferRequest>(Method(kTransfers, "Update"));
  EXPECT_EQ(updated.spec().destination().quorix().access_key().secret_access_key(), kInputSecret);
  EXPECT_EQ(updated.spec().source().s3_compatible().access_key().secret_access_key(), kSecret);

  // Two members of one oneof, at any depth, or a stop condition given as false with
  // another: refused before any call.
  for (const std::vector<std::string>& flags :
       {std::vector<std::string>{"--after-one-iteration", "--infinite"},
        std::vector<std::string>{"--after-one-iteration=false", "--infinite"},
        std::vector<std::string>{"--source-quorix-anonymous",
                                 "--source-quorix-access-key-access-key-id=k"},
        std::vector<std::string>{"--destination-quorix-region=r",
                                 "--destination-s3-compatible-endpoint=e"}}) {
    platform_->ClearCalls();
    r = Storage(e2e::Words({"transfer", "create"}, flags));
    EXPECT_EQ(r.exit_code, 2) << flags[0] << " " << flags[1];
    EXPECT_THAT(r.err, HasSubstr("only one field from oneOf can be set")) << flags[0];
    EXPECT_TRUE(platform_->Calls(create).empty());
  }
  // A flag only create has.
  r = Storage({"transfer", "update", kTransferId, "--source-s-3-compatible-region", "r"});
  EXPECT_EQ(r.exit_code, 2);
}

TEST_F(StorageCommandsTest, TransferActionsPrintTheTransferAndDeleteItsOperation) {
  for (const char* action : {"stop", "resume"}) {
    platform_->ClearCalls();
    e2e::RunResult r =
        Storage({"transfer", action, kTransferId, "--format", "jsonpath={.metadata.name}"});
    ASSERT_EQ(r.exit_code, 0) << action << " " << r.err;
    EXPECT_EQ(r.out, "transfer-1\n") << action;
    EXPECT_EQ(platform_->Calls(Method(kTransfers, "Get")).size(), 1u) << action;
  }
  platform_->ClearCalls();
  e2e::RunResult r =
      Storage({"transfer", "delete", kTransferId, "--resource-version", "7", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"storagetransfer-e00t1\""));
  auto sent = OnlyRequest<pb::DeleteTransferRequest>(Method(kTransfers, "Delete"));
  EXPECT_EQ(sent.resource_version(), 7);

  // The iteration history: one page, its token kept.
  const std::string history = Method(kTransfers, "GetIterationHistory");
  pb::GetIterationHistoryResponse page;
  page.add_iterations()->set_sequence_number(3);
  page.set_next_page_token("more");
  platform_->Respond(history, page);
  r = Storage(
      {"transfer", "get-iteration-history", "--transfer-id", kTransferId, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"more\""));
  EXPECT_EQ(OnlyRequest<pb::GetIterationHistoryRequest>(history).transfer_id(), kTransferId);
}

TEST_F(StorageCommandsTest, AnOperationAnsweredDoneButFailedFailsTheCommand) {
  const std::string create = Method(kBuckets, "Create");
  for (int polls : {0, 2}) {
    platform_->ScriptOperation(
        create, {.code = grpc::StatusCode::RESOURCE_EXHAUSTED, .message = "no room", .details = {}},
        polls);
    e2e::RunResult r = Storage({"bucket", "create", "--name", "n" + std::to_string(polls)});
    EXPECT_NE(r.exit_code, 0) << polls;
    EXPECT_THAT(r.err, HasSubstr("no room")) << polls;
    EXPECT_THAT(r.out, IsEmpty()) << polls;
  }
  // operation wait of an operation already done but failed fails with its error.
  platform_->ScriptOperation(
      create, {.code = grpc::StatusCode::FAILED_PRECONDITION, .message = "bad name", .details = {}},
      0);
  e2e::RunResult r = Storage({"bucket", "create", "--name", "doomed", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string id = r.out.substr(0, r.out.find('\n'));
  ASSERT_FALSE(id.empty());
  platform_->ClearCalls();
  r = Storage({"bucket", "operation", "wait", id});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("bad name"));
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_TRUE(platform_->Calls(Method(kBuckets, "Get")).empty());
}

TEST_F(StorageCommandsTest, TheTerraformKindIsRefusedBeforeAnyMutatingCall) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"bucket", "create", "--name", "n"},
        std::vector<std::string>{"bucket", "delete", kBucketId},
        std::vector<std::string>{"bucket", "purge", kBucketId},
        std::vector<std::string>{"bucket", "update", kBucketId, "--name", "x"},
        std::vector<std::string>{"transfer", "stop", kTransferId}}) {
    e2e::RunResult r = Storage(e2e::Words(args, {"--format", "terraform"}));
    EXPECT_EQ(r.exit_code, 2) << args[1];
    EXPECT_EQ(r.err, "Error: terraform format is not supported for this command\n") << args[1];
  }
  EXPECT_TRUE(platform_->Calls().empty());
  EXPECT_TRUE(platform_->Find<pb::Bucket>(kBucketId).has_value());
}

TEST_F(StorageCommandsTest, ValidateOnlyStopsUpdatesAndCreatesBeforeAnyCall) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  // An update that would read the current labels reads nothing.
  e2e::RunResult r = Storage(
      {"bucket", "update", kBucketId, "--parent-id", kProject, "--labels-add", "a=b", "--diff"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  // A transfer create without its required stop condition and provider.
  r = Storage({"transfer", "create", "--parent-id", kProject, "--overwrite-strategy", "never"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("validation failed: "));
  r = Storage({"bucket", "get"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("validation failed: "));
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(StorageCommandsTest, EditInValidateOnlyModeSendsNoUpdate) {
  const std::string editor = cli_.HomePath("ed.sh");
  std::ofstream(editor) << "#!/bin/sh\nfor f; do :; done\n"
                           "sed -i 's/name: bucket-1/name: bucket-one/' \"$f\"\n";
  chmod(editor.c_str(), 0755);
  const std::string tmp = cli_.HomePath("tmp");
  std::filesystem::create_directories(tmp);
  cli_.SetEnv("TMPDIR", tmp);
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  e2e::RunResult r = Storage({"bucket", "edit", kBucketId, "--editor", editor}, "\n");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(platform_->Calls(Method(kBuckets, "Update")).empty());
  EXPECT_TRUE(std::filesystem::is_empty(tmp));

  // Outside it, the edited bucket goes out as the update.
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", "");
  r = Storage({"bucket", "edit", kBucketId, "--editor", editor}, "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::UpdateBucketRequest>(Method(kBuckets, "Update"));
  EXPECT_EQ(sent.metadata().name(), "bucket-one");
}

TEST_F(StorageCommandsTest, GroupsShowTheirHelpAndRefuseUnknownWords) {
  e2e::RunResult r = Storage({"transfer"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("TransferService provides functionality"));
  EXPECT_THAT(r.out, HasSubstr("get-iteration-history"));
  r = Storage({"v1", "bucket"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("list-with-filter"));
  r = Storage({"bucket", "frobnicate"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("unknown command \"frobnicate\""));
  cli_.SetEnv("QUORIX_OLD_HELP", "1");
  r = Storage({"bucket", "delete", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Purge one of:"));
}

}  // namespace
}  // namespace quorix::cli::generated::storage::v1::commands_e2e
