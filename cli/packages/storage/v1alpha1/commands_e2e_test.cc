// The deprecated storage v1alpha1 transfer commands in the real binary, against the fake
// platform: the group's warning, once per run and only where it belongs; create from flags
// with the presence booleans of empty members and credentials kept out of the --debug log;
// update sending only what its flags name; stop, resume and delete; edit with a scripted
// editor; the operation sub-group on the common v1 operation service; and a create drawing
// its progress in a terminal; get-by-name, the iteration history and the export of a get.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quorix/common/v1/operation.pb.h"
#include "quorix/storage/v1alpha1/transfer.pb.h"
#include "quorix/storage/v1alpha1/transfer_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/pty/pty_session.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::generated::storage::v1alpha1::commands_e2e {
namespace {

namespace pb = ::quorix::storage::v1alpha1;
using ::quorix::testing::PtySession;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kProject[] = "project-e00one0001";
constexpr char kTransferId[] = "storagetransfer-e00t1";
constexpr char kTransfers[] = "/quorix.storage.v1alpha1.TransferService/";
constexpr char kOperationGet[] = "/quorix.common.v1.OperationService/Get";
constexpr char kOperationList[] = "/quorix.common.v1.OperationService/List";
constexpr char kSecret[] = "sEcReT-0nce-4b5a6c7d8e9f";
constexpr char kWarning[] =
    "Warning: command transfer is deprecated and will be removed on 2026-06-01. Please use the "
    "'storage transfer' command instead. All existing transfers remain accessible through the "
    "new command.";

std::string Method(const char* name) { return std::string(kTransfers) + name; }

using ::quorix::e2e::Count;

class StorageV1alpha1TransferTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    pb::Transfer t;
    t.mutable_metadata()->set_id(kTransferId);
    t.mutable_metadata()->set_parent_id(kProject);
    t.mutable_metadata()->set_name("transfer-1");
    t.mutable_spec()->mutable_source()->set_bucket_name("from");
    t.mutable_spec()->mutable_destination()->set_bucket_name("to");
    t.mutable_spec()->mutable_infinite();
    t.mutable_spec()->set_overwrite_strategy(pb::TransferSpec::NEVER);
    platform_->Put(t);
  }

  e2e::RunResult Transfer(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"storage", "v1alpha1", "transfer"}, args), input);
  }
};

TEST_F(StorageV1alpha1TransferTest, TheWarningComesOnceBeforeEveryCommandBelowTheGroup) {
  e2e::RunResult r = Transfer({"list", "--parent-id", kProject, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Count(r.err, kWarning), 1u) << r.err;
  EXPECT_EQ(r.err.rfind(kWarning, 0), 0u) << r.err;
  EXPECT_THAT(r.out, Not(HasSubstr("deprecated")));
  EXPECT_THAT(r.out, HasSubstr(kTransferId));

  // A run that fails after the hook warns too; one that fails before it does not.
  platform_->FailWith(Method("Get"), grpc::StatusCode::PERMISSION_DENIED, "denied",
                      fakeplatform::FakePlatform::kAlways);
  r = Transfer({"get", kTransferId});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_EQ(Count(r.err, kWarning), 1u) << r.err;
  r = Transfer({"get", "--no-such-flag"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, Not(HasSubstr("deprecated")));
  r = Transfer({"get", "a", "b", "c"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, Not(HasSubstr("deprecated")));

  // The operation sub-group is not a service group: it warns, then shows its help.
  r = Transfer({"operation"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Count(r.err, kWarning), 1u) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Manage operations for Transfer service."));
}

TEST_F(StorageV1alpha1TransferTest, GroupsAndHelpShowNoWarning) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"storage", "v1alpha1"},
        std::vector<std::string>{"storage", "v1alpha1", "transfer"},
        std::vector<std::string>{"storage", "v1alpha1", "transfer", "get", "--help"}}) {
    e2e::RunResult r = cli_.Run(args);
    ASSERT_EQ(r.exit_code, 0) << args.back() << ": " << r.err;
    EXPECT_THAT(r.err, Not(HasSubstr("Warning:"))) << args.back();
  }
  e2e::RunResult r = cli_.Run({"storage", "v1alpha1"});
  EXPECT_THAT(r.out, HasSubstr("[deprecated: supported until 2026-06-01] Please use the "
                               "'storage transfer' command instead."));
  r = cli_.Run({"storage", "v1alpha1", "transfer", "get", "--help"});
  EXPECT_THAT(r.out, HasSubstr("Command transfer is deprecated and will be removed on 2026-06-01"));
  // The v1 group keeps the plain path; nothing of v1alpha1 is lifted.
  r = cli_.Run({"storage", "transfer", "get", kTransferId});
  EXPECT_THAT(r.err, Not(HasSubstr("deprecated")));
  EXPECT_TRUE(platform_->Calls(Method("Get")).empty());
  r = cli_.Run({"storage", "v1alpha1", "x"});
  EXPECT_NE(r.exit_code, 0);
  r = cli_.Run({"storage", "v1alpha1", "transfer", "x"});
  EXPECT_NE(r.exit_code, 0);
}

TEST_F(StorageV1alpha1TransferTest, CreateSelectsEmptyMembersByPresenceAndMasksSecrets) {
  e2e::RunResult r = Transfer({"create",
                               "--name",
                               "copy",
                               "--overwrite-strategy",
                               "IF_NEWER",
                               "--source-endpoint",
                               "https://s3.example",
                               "--source-bucket-name",
                               "from",
                               "--source-region",
                               "eu",
                               "--source-credentials-anonymous",
                               "--destination-bucket-name",
                               "to",
                               "--destination-credentials-access-key-access-key-id",
                               "AKID",
                               "--destination-credentials-access-key-secret-access-key",
                               kSecret,
                               "--infinite",
                               "--inter-iteration-interval",
                               "1h30m",
                               "--debug",
                               "--format",
                               "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "copy\n");
  EXPECT_EQ(Count(r.err, kWarning), 1u);
  EXPECT_THAT(r.err, HasSubstr("**HIDDEN**"));
  EXPECT_THAT(r.err, Not(HasSubstr(kSecret)));
  auto sent = OnlyRequest<pb::CreateTransferRequest>(Method("Create"));
  EXPECT_EQ(sent.metadata().parent_id(), kProject);  // from the profile
  EXPECT_TRUE(sent.spec().has_infinite());
  EXPECT_TRUE(sent.spec().source().credentials().has_anonymous());
  EXPECT_EQ(sent.spec().destination().credentials().access_key().secret_access_key(), kSecret);
  EXPECT_EQ(sent.spec().overwrite_strategy(), pb::TransferSpec::IF_NEWER);
  EXPECT_EQ(sent.spec().inter_iteration_interval().seconds(), 5400);

  // A presence boolean given false selects nothing; given with another member it still
  // counts, and nothing is sent.
  platform_->ClearCalls();
  r = Transfer({"create", "--name", "c2", "--infinite=false", "--after-one-iteration",
                "--overwrite-strategy", "never", "--async"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("only one field from oneOf can be set"));
  r = Transfer({"create", "--name", "c3", "--source-credentials-anonymous",
                "--source-credentials-access-key-access-key-id", "AKID", "--async"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("only one field from oneOf can be set"));
  EXPECT_TRUE(platform_->Calls(Method("Create")).empty());
  r = Transfer(
      {"create", "--name", "c4", "--infinite=false", "--overwrite-strategy", "never", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<pb::CreateTransferRequest>(Method("Create"));
  EXPECT_EQ(sent.spec().stop_condition_case(), pb::TransferSpec::STOP_CONDITION_NOT_SET);
  // The unspecified strategy is not offered by create.
  r = Transfer({"create", "--overwrite-strategy", "overwrite_strategy_unspecified"});
  EXPECT_NE(r.exit_code, 0);
}

TEST_F(StorageV1alpha1TransferTest, UpdateSendsOnlyWhatItsFlagsName) {
  e2e::RunResult r =
      Transfer({"update", kTransferId, "--source-limiters-requests-per-second", "100", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Count(r.err, kWarning), 1u);
  auto sent = OnlyRequest<pb::UpdateTransferRequest>(Method("Update"));
  EXPECT_EQ(sent.metadata().id(), kTransferId);
  EXPECT_EQ(sent.spec().source().limiters().requests_per_second(), 100u);
  EXPECT_FALSE(sent.spec().source().has_credentials());
  EXPECT_FALSE(sent.spec().has_destination());
  EXPECT_EQ(sent.spec().stop_condition_case(), pb::TransferSpec::STOP_CONDITION_NOT_SET);

  platform_->ClearCalls();
  r = Transfer({"update", kTransferId, "--infinite", "--after-one-iteration"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("only one field from oneOf can be set"));
  r = Transfer({"update", kTransferId, "--labels", "a=b", "--labels-add", "c=d"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_TRUE(platform_->Calls(Method("Update")).empty());
  // One member for each bucket is fine; the update waits and prints the transfer.
  r = Transfer({"update", kTransferId, "--destination-credentials-anonymous",
                "--source-credentials-azure-access-key-account-name", "acct", "--format",
                "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "transfer-1\n");
  sent = OnlyRequest<pb::UpdateTransferRequest>(Method("Update"));
  EXPECT_TRUE(sent.spec().destination().credentials().has_anonymous());
  EXPECT_EQ(sent.spec().source().credentials().azure_access_key().account_name(), "acct");

  // Neither debug record of the merge and the call shows a secret.
  platform_->ClearCalls();
  r = Transfer({"update", kTransferId, "--source-credentials-access-key-access-key-id", "AKID",
                "--source-credentials-access-key-secret-access-key", kSecret, "--async",
                "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("grpc request"));
  EXPECT_THAT(r.err, HasSubstr("**HIDDEN**"));
  EXPECT_THAT(r.err, Not(HasSubstr(kSecret)));
  EXPECT_EQ(OnlyRequest<pb::UpdateTransferRequest>(Method("Update"))
                .spec()
                .source()
                .credentials()
                .access_key()
                .secret_access_key(),
            kSecret);
}

TEST_F(StorageV1alpha1TransferTest, StopAndResumePrintTheTransferDeletePrintsItsOperation) {
  for (const char* action : {"stop", "resume"}) {
    platform_->ClearCalls();
    e2e::RunResult r = Transfer({action, kTransferId, "--format", "jsonpath={.metadata.name}"});
    ASSERT_EQ(r.exit_code, 0) << action << " " << r.err;
    EXPECT_EQ(r.out, "transfer-1\n") << action;
    EXPECT_EQ(Count(r.err, kWarning), 1u) << action;
    EXPECT_THAT(r.err, HasSubstr("waiting for operation \"")) << action;
    EXPECT_EQ(platform_->Calls(Method("Get")).size(), 1u) << action;
    EXPECT_EQ(platform_->Calls(Method(action[0] == 's' ? "Stop" : "Resume")).size(), 1u);
  }
  platform_->ClearCalls();
  e2e::RunResult r = Transfer({"stop", kTransferId, "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << r.out;
  EXPECT_EQ(r.out.rfind("operation-", 0), 0u) << r.out;
  EXPECT_TRUE(platform_->Calls(Method("Get")).empty());

  r = Transfer({"delete", kTransferId, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"storagetransfer-e00t1\""));
  auto sent = OnlyRequest<pb::DeleteTransferRequest>(Method("Delete"));
  EXPECT_EQ(sent.id(), kTransferId);
  EXPECT_EQ(sent.resource_version(), 0);
  EXPECT_FALSE(platform_->Find<pb::Transfer>(kTransferId).has_value());
}

TEST_F(StorageV1alpha1TransferTest, EditSendsTheEditedTransferAsTheUpdate) {
  const std::string editor = cli_.HomePath("ed.sh");
  std::ofstream(editor) << "#!/bin/sh\nfor f; do :; done\n"
                           "sed -i 's/name: transfer-1/name: transfer-one/' \"$f\"\n";
  chmod(editor.c_str(), 0755);
  e2e::RunResult r = Transfer({"edit", kTransferId, "--editor", editor}, "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Count(r.err, kWarning), 1u);
  auto sent = OnlyRequest<pb::UpdateTransferRequest>(Method("Update"));
  EXPECT_EQ(sent.metadata().name(), "transfer-one");
  EXPECT_EQ(sent.metadata().id(), kTransferId);
  EXPECT_TRUE(sent.spec().has_infinite());

  // By name under the profile's parent; the get request has no version to edit by.
  platform_->ClearCalls();
  std::ofstream(editor) << "#!/bin/sh\nfor f; do :; done\n"
                           "sed -i 's/name: transfer-one/name: transfer-two/' \"$f\"\n";
  r = Transfer({"edit-by-name", "--name", "transfer-one", "--editor", editor}, "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<pb::UpdateTransferRequest>(Method("Update")).metadata().name(),
            "transfer-two");
  r = Transfer({"edit", kTransferId, "--resource-version", "3", "--editor", editor});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("unknown flag: --resource-version"));
  r = Transfer({"edit", "a", "b"});
  EXPECT_THAT(r.err, HasSubstr("accepts at most 1 arg(s), received 2"));
}

TEST_F(StorageV1alpha1TransferTest, OperationsAreTheCommonV1Ones) {
  e2e::RunResult r = Transfer({"operation", "list"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("resource-id"));
  EXPECT_TRUE(platform_->Calls().empty());

  ::quorix::common::v1::Operation op;
  op.set_id("operation-e00w1");
  op.set_resource_id(kTransferId);
  op.mutable_created_at()->set_seconds(1765900000);
  op.mutable_status();
  platform_->Respond(kOperationGet, op);
  r = Transfer({"operation", "wait", "operation-e00w1", "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "transfer-1\n");
  EXPECT_EQ(Count(r.err, kWarning), 1u);
  EXPECT_EQ(platform_->Calls(Method("Get")).size(), 1u);

  // An operation that names no resource is printed itself.
  op.clear_resource_id();
  platform_->Respond(kOperationGet, op);
  r = Transfer({"operation", "wait", "operation-e00w1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"id\": \"operation-e00w1\""));

  r = Transfer({"operation", "list", "--resource-id", kTransferId, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(platform_->Calls(kOperationList).size(), 1u);
  EXPECT_TRUE(platform_->Calls("/quorix.common.v1alpha1.OperationService/Get").empty());
  EXPECT_TRUE(platform_->Calls("/quorix.common.v1alpha1.OperationService/List").empty());
}

TEST_F(StorageV1alpha1TransferTest, ReadsAndTheExportOfOneTransfer) {
  // By name under the profile's parent.
  e2e::RunResult r =
      Transfer({"get-by-name", "--name", "transfer-1", "--format", "jsonpath={.metadata.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kTransferId) + "\n");
  EXPECT_EQ(OnlyRequest<::quorix::common::v1::GetByNameRequest>(Method("GetByName")).parent_id(),
            kProject);

  // The iteration history is one page with its token; the ID goes by flag.
  const std::string history = Method("GetIterationHistory");
  pb::GetIterationHistoryResponse page;
  page.add_iterations()->set_sequence_number(3);
  page.set_next_page_token("more");
  platform_->Respond(history, page);
  r = Transfer({"get-iteration-history", "--transfer-id", kTransferId, "--page-size", "3",
                "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"more\""));
  auto sent = OnlyRequest<pb::GetIterationHistoryRequest>(history);
  EXPECT_EQ(sent.transfer_id(), kTransferId);
  EXPECT_EQ(sent.page_size(), 3);

  // Only get exports; list refuses the kind.
  r = Transfer({"list", "--format", "terraform"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("Error: terraform format is not supported for this command\n"));
  EXPECT_THAT(r.out, IsEmpty());

  // A stand-in for the export's program: it lists the transfer type in its provider schema
  // and writes a configuration for the imported ID.
  const std::string script = cli_.HomePath("terraform");
  std::ofstream(script) << R"SH(#!/bin/sh
case "$1" in
  init) exit 0;;
  providers)
    echo '{"provider_schemas":{"registry.terraform.io/quorix/quorix":{"resource_schemas":{"quorix_storage_v1alpha1_transfer":{}}}}}'
    exit 0;;
  plan)
    id=$(sed -n 's/.*id *= *"\(.*\)".*/\1/p' imports.tf)
    printf 'resource "quorix_storage_v1alpha1_transfer" "exported" {\n  id = "%s"\n}\n' "$id" > generated.tf
    exit 0;;
esac
exit 99
)SH";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  cli_.SetEnv("TERRAFORM_BIN", script);
  platform_->ClearCalls();
  r = Transfer({"get", kTransferId, "--format", "terraform"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Count(r.err, kWarning), 1u);
  EXPECT_THAT(r.out, HasSubstr("resource \"quorix_storage_v1alpha1_transfer\" \"exported\" {\n"
                               "  id = \"storagetransfer-e00t1\"\n}\n"));
  EXPECT_EQ(platform_->Calls(Method("Get")).size(), 1u);
}

class StorageV1alpha1TerminalTest : public StorageV1alpha1TransferTest {
 protected:
  void Start(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {e2e::QuorixBinary(), "storage", "v1alpha1", "transfer"};
    argv.insert(argv.end(), args.begin(), args.end());
    auto s = PtySession::Spawn(
        std::move(argv),
        {.cols = 100,
         .rows = 30,
         .env = {"HOME=" + cli_.Home(), "TERM=xterm-256color", "QUORIX_CLI_TEST=1",
                 "QUORIX_METADATA_HOST=127.0.0.1:1", "QUORIX_IAM_TOKEN=v1.test-token",
                 "XRQ_OVERRIDE_RESOLVERS=*=" + platform_->address(),
                 "GRPC_DEFAULT_SSL_ROOTS_FILE_PATH=" + quorix::testing::TestCA().ca_path},
         .unset_env = {"NO_COLOR", "QUORIX_PROFILE", "QUORIX_AI_ASSISTANT_EXTERNAL_DATA"},
         .cwd = cli_.Home()});
    ASSERT_TRUE(s.has_value()) << s.error().Message();
    session_ = std::move(*s);
  }

  int Finish() {
    auto status = session_->Wait(std::chrono::seconds(30));
    EXPECT_TRUE(status.has_value()) << (status ? "" : status.error().Message());
    if (!status) return -1000;
    if (WIFSIGNALED(*status)) return -WTERMSIG(*status);
    return WEXITSTATUS(*status);
  }

  std::string Text() const { return session_->screen().Text(); }

  std::unique_ptr<PtySession> session_;
};

TEST_F(StorageV1alpha1TerminalTest, CreateDrawsItsProgress) {
  platform_->SetOperationPolls(3);
  platform_->Delay(kOperationGet, std::chrono::milliseconds(150));
  Start({"create", "--name", "drawn", "--overwrite-strategy", "always", "--after-one-iteration",
         "--format", "jsonpath={.metadata.name}"});
  ASSERT_TRUE(session_->WaitForText("Waiting for operation operation-")) << Text();
  EXPECT_EQ(Finish(), 0) << Text();
  EXPECT_EQ(Count(Text(), "Warning: command transfer is deprecated"), 1u) << Text();
  EXPECT_THAT(Text(), HasSubstr("Operation completed successfully: operation-"));
  EXPECT_THAT(Text(), ::testing::EndsWith("\ndrawn"));
}

}  // namespace
}  // namespace quorix::cli::generated::storage::v1alpha1::commands_e2e
