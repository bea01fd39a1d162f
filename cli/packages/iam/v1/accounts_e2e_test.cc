// The IAM v1 profile, project, service-account, session, static-key, tenant and
// token-exchange commands in the real binary, against the fake platform: `whoami` beside
// `profile get`, the static key's token printed once and never logged, its revoke ending
// with the operation, the revoke oneof, the token exchange with masked tokens in the debug
// log, the deprecated project and tenant groups, a project update with --diff and in
// validate-only mode, the service account's create (its operation's creation time in
// the debug log), delete and edit (validate-only included), operation list --all, and
// a list whose service repeats a page token.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quorix/common/v1/operation.pb.h"
#include "quorix/common/v1/operation_service.pb.h"
#include "quorix/iam/v1/container.pb.h"
#include "quorix/iam/v1/profile_service.pb.h"
#include "quorix/iam/v1/project_service.pb.h"
#include "quorix/iam/v1/service_account.pb.h"
#include "quorix/iam/v1/service_account_service.pb.h"
#include "quorix/iam/v1/session_management_service.pb.h"
#include "quorix/iam/v1/static_key.pb.h"
#include "quorix/iam/v1/static_key_service.pb.h"
#include "quorix/iam/v1/tenant_user_account.pb.h"
#include "quorix/iam/v1/tenant_user_account_service.pb.h"
#include "quorix/iam/v1/token_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::iam::v1::accounts_e2e {
namespace {

namespace pb = ::quorix::iam::v1;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kProject[] = "project-e00iam0003";
constexpr char kProfileGet[] = "/quorix.iam.v1.ProfileService/Get";
constexpr char kProjects[] = "/quorix.iam.v1.ProjectService/";
constexpr char kServiceAccounts[] = "/quorix.iam.v1.ServiceAccountService/";
constexpr char kRevokeSession[] = "/quorix.iam.v1.SessionManagementService/Revoke";
constexpr char kStaticKeys[] = "/quorix.iam.v1.StaticKeyService/";
constexpr char kTenantUserAccounts[] = "/quorix.iam.v1.TenantUserAccountService/";
constexpr char kExchange[] = "/quorix.iam.v1.TokenExchangeService/Exchange";
constexpr char kStaticToken[] = "qsk.e00key1.Zm9yLXRoZS1jYWxsZXItb25seQ";
constexpr char kProjectWarning[] =
    "Warning: command project is deprecated and will be removed on 2026-12-16. Please use the "
    "'iam v2 project' command instead. All projects remain accessible through the new command.";

std::string Method(const char* service, const char* name) { return std::string(service) + name; }

using ::quorix::e2e::Count;

::quorix::common::v1::Operation DoneOperation(const std::string& id,
                                              const std::string& resource_id) {
  ::quorix::common::v1::Operation op;
  op.set_id(id);
  op.set_resource_id(resource_id);
  op.mutable_created_at()->set_seconds(1765900000);
  op.mutable_status();
  return op;
}

class AccountsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject)); }

  e2e::RunResult Run(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"iam"}, args), input);
  }
};

TEST_F(AccountsTest, WhoamiAndProfileGetGiveTheSameAnswer) {
  pb::GetProfileResponse profile;
  profile.mutable_service_account_profile()->mutable_info()->mutable_metadata()->set_id(
      "serviceaccount-e00me");
  platform_->Respond(kProfileGet, profile, /*times=*/3);
  e2e::RunResult get = Run({"profile", "get", "--format", "json"});
  ASSERT_EQ(get.exit_code, 0) << get.err;
  EXPECT_THAT(get.out, HasSubstr("\"id\": \"serviceaccount-e00me\""));
  for (const std::vector<std::string>& path :
       std::vector<std::vector<std::string>>{{"whoami"}, {"v1", "whoami"}}) {
    std::vector<std::string> args = path;
    args.insert(args.end(), {"--format", "json"});
    e2e::RunResult r = Run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, get.out) << path.back();
  }
  EXPECT_EQ(platform_->Calls(kProfileGet).size(), 3u);
}

TEST_F(AccountsTest, StaticKeyIssuePrintsTheTokenOnceAndNeverLogsIt) {
  pb::IssueStaticKeyResponse issued;
  issued.set_token(kStaticToken);
  // An operation that is not done: issue does not follow it.
  issued.mutable_operation()->set_id("operation-e00issue");
  issued.mutable_operation()->set_resource_id("statickey-e00key1");
  platform_->Respond(Method(kStaticKeys, "Issue"), issued);
  e2e::RunResult r =
      Run({"static-key", "issue", "statickey-e00key1", "--account-service-account-id",
           "serviceaccount-e00sa1", "--service", "ai_vellux", "--expires-at",
           "2027-01-31T00:00:00Z", "--format", "json", "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Count(r.out, kStaticToken), 1u) << r.out;
  EXPECT_THAT(r.err, Not(HasSubstr(kStaticToken)));
  EXPECT_THAT(r.err, Not(HasSubstr("Zm9yLXRoZS1jYWxsZXItb25seQ")));
  EXPECT_THAT(r.err, HasSubstr("grpc request")) << "the debug log was written";
  auto sent = OnlyRequest<pb::IssueStaticKeyRequest>(Method(kStaticKeys, "Issue"));
  EXPECT_EQ(sent.metadata().id(), "statickey-e00key1");
  EXPECT_EQ(sent.metadata().parent_id(), kProject) << "filled from the profile";
  EXPECT_EQ(sent.spec().service(), pb::StaticKeySpec::AI_VELLUX);
  EXPECT_EQ(sent.spec().account().service_account().id(), "serviceaccount-e00sa1");
  EXPECT_EQ(sent.spec().expiresat().seconds(), 1801353600);
  // Only the issue: the operation is not waited for, the key not read.
  EXPECT_EQ(platform_->Calls().size(), 1u);

  // Bad input is refused before anything is sent.
  platform_->ClearCalls();
  r = Run({"static-key", "issue", "--account-user-account-id", "useraccount-e00u1",
           "--account-service-account-id", "serviceaccount-e00sa1", "--service", "kolvar"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("only one field from oneOf can be set"));
  r = Run({"static-key", "issue", "--service", "client_service_unspecified"});
  EXPECT_NE(r.exit_code, 0);
  r = Run({"static-key", "issue", "--service", "unspecified"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(AccountsTest, StaticKeyRevokeEndsWithTheOperationAndTakesTheTokenOnlyByName) {
  pb::StaticKey key;
  key.mutable_metadata()->set_id("statickey-e00key1");
  key.mutable_metadata()->set_parent_id("serviceaccount-e00sa1");
  platform_->Put(key);
  e2e::RunResult r =
      Run({"static-key", "revoke", "--token", kStaticToken, "--format", "json", "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"created_at\"")) << "the operation is printed";
  EXPECT_THAT(r.out, Not(HasSubstr("serviceaccount-e00sa1"))) << "not the key";
  EXPECT_THAT(r.err, Not(HasSubstr(kStaticToken)));
  EXPECT_EQ(OnlyRequest<pb::RevokeStaticKeyRequest>(Method(kStaticKeys, "Revoke")).token(),
            kStaticToken);
  EXPECT_TRUE(platform_->Calls(Method(kStaticKeys, "Get")).empty());

  // --async prints the operation's ID alone.
  platform_->ClearCalls();
  r = Run({"static-key", "revoke", "--token", kStaticToken, "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, Not(HasSubstr("{")));
  EXPECT_FALSE(r.out.empty());

  // A positional word is not a token: it is refused before anything is sent, and, the
  // command taking a secret, never repeated.
  platform_->ClearCalls();
  r = Run({"static-key", "revoke", "statickey-e00key1", "--async"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(r.err,
            "Error: unexpected argument (its text is not shown): revoke takes no ID, only input "
            "data (json or yaml); use --token\n");
  EXPECT_THAT(platform_->Calls(), ::testing::IsEmpty());
}

TEST_F(AccountsTest, SessionRevokeSendsTheOneMemberGiven) {
  struct Row {
    std::vector<std::string> flags;
    pb::RevokeSessionRequest::RevokeCase member;
  };
  const Row rows[] = {
      {{"--service-account-id", "serviceaccount-e00sa1"},
       pb::RevokeSessionRequest::kServiceAccountId},
      // Given false, the member is still the one chosen.
      {{"--all-my-active=false"}, pb::RevokeSessionRequest::kAllMyActive},
      {{"--tenant-user-account-id", "tenantuseraccount-e00u1"},
       pb::RevokeSessionRequest::kTenantUserAccountId},
      {{}, pb::RevokeSessionRequest::REVOKE_NOT_SET},
  };
  for (const Row& row : rows) {
    platform_->ClearCalls();
    std::vector<std::string> args = {"session-management", "revoke"};
    args.insert(args.end(), row.flags.begin(), row.flags.end());
    e2e::RunResult r = Run(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    auto sent = OnlyRequest<pb::RevokeSessionRequest>(kRevokeSession);
    EXPECT_EQ(sent.revoke_case(), row.member);
    if (row.member == pb::RevokeSessionRequest::kAllMyActive) {
      EXPECT_FALSE(sent.all_my_active());
    }
  }
  platform_->ClearCalls();
  e2e::RunResult r = Run({"session-management", "revoke", "--service-account-id",
                          "serviceaccount-e00sa1", "--all-my-active"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("only one field from oneOf can be set"));
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(AccountsTest, TokenExchangeMasksTheTokensItLogs) {
  constexpr char kSubject[] = "eyJhbGciOiJSUzI1NiJ9.eyJzdWIiOiJzZXJ2aWNlYWNjb3VudCJ9.c2lnbmF0dXJl";
  constexpr char kActor[] = "actor-token-plain-text-4711";
  constexpr char kIssued[] = "v1.issued-access-token-0123456789";
  pb::CreateTokenResponse answer;
  answer.set_access_token(kIssued);
  answer.set_token_type("Bearer");
  platform_->Respond(kExchange, answer);
  e2e::RunResult r = Run({"token-exchange", "exchange", "--grant-type",
                          "urn:ietf:params:oauth:grant-type:token-exchange", "--subject-token",
                          kSubject, "--actor-token", kActor, "--scopes", "a,b", "--scopes", "c",
                          "--format", "json", "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr(kIssued)) << "the answer is the command's output";
  EXPECT_THAT(r.err, HasSubstr("grpc request"));
  EXPECT_THAT(r.err, Not(HasSubstr(kSubject)));
  EXPECT_THAT(r.err, Not(HasSubstr("c2lnbmF0dXJl"))) << "the signature is masked";
  EXPECT_THAT(r.err, Not(HasSubstr(kActor)));
  EXPECT_THAT(r.err, Not(HasSubstr(kIssued)));
  auto sent = OnlyRequest<pb::ExchangeTokenRequest>(kExchange);
  EXPECT_EQ(sent.subject_token(), kSubject);
  EXPECT_EQ(sent.actor_token(), kActor);
  EXPECT_THAT(sent.scopes(), ::testing::ElementsAre("a", "b", "c"));

  // Nothing is demanded on this side.
  platform_->ClearCalls();
  r = Run({"token-exchange", "exchange"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<pb::ExchangeTokenRequest>(kExchange).ByteSizeLong(), 0u);
}

class ProjectTest : public AccountsTest {
 protected:
  static constexpr char kChild[] = "project-e00child";

  void SetUp() override {
    AccountsTest::SetUp();
    pb::Container project;
    project.mutable_metadata()->set_id(kChild);
    project.mutable_metadata()->set_parent_id("tenant-e00t1");
    project.mutable_metadata()->set_name("old-name");
    project.mutable_spec()->set_region("eu-north1");
    platform_->Put(project);
  }
};

TEST_F(ProjectTest, GetWarnsOfTheDeprecatedGroupAndTheGroupAloneDoesNot) {
  e2e::RunResult r = Run({"project", "get", kChild, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"name\": \"old-name\""));
  EXPECT_EQ(Count(r.err, kProjectWarning), 1u) << r.err;
  r = Run({"project"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("deprecated")));
  EXPECT_THAT(r.out, HasSubstr("edit-by-name"));
}

TEST_F(ProjectTest, UpdateWithDiffShowsTheChangeAndAsks) {
  e2e::RunResult r = Run({"project", "update", kChild, "--name", "new-name", "--diff"}, "y\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Examine the update to be performed:\n"));
  EXPECT_THAT(r.out, HasSubstr("-  name: old-name\n"));
  EXPECT_THAT(r.out, HasSubstr("+  name: new-name\n"));
  EXPECT_THAT(r.out, HasSubstr("Do you want to perform this update? [y/N]"));
  auto sent = OnlyRequest<pb::UpdateProjectRequest>(Method(kProjects, "Update"));
  EXPECT_EQ(sent.metadata().name(), "new-name");
  EXPECT_EQ(platform_->Find<pb::Container>(kChild)->metadata().name(), "new-name");

  // Refused: nothing is sent.
  platform_->ClearCalls();
  r = Run({"project", "update", kChild, "--name", "other", "--diff"}, "n\n");
  EXPECT_EQ(r.exit_code, 6) << r.err;
  EXPECT_THAT(r.err, HasSubstr("update cancelled"));
  EXPECT_TRUE(platform_->Calls(Method(kProjects, "Update")).empty());
}

TEST_F(ProjectTest, ValidateOnlyHoldsInUpdate) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  e2e::RunResult r =
      Run({"project", "update", kChild, "--name", "new-name", "--parent-id", "tenant-e00t1"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  // The request is checked as sent: a patch without its parent breaks the schema's rule.
  r = Run({"project", "update", kChild, "--name", "new-name"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("metadata.parent_id: value is required"));
  EXPECT_TRUE(platform_->Calls(Method(kProjects, "Update")).empty());
  EXPECT_EQ(platform_->Find<pb::Container>(kChild)->metadata().name(), "old-name");
}

class ServiceAccountTest : public AccountsTest {
 protected:
  static constexpr char kAccount[] = "serviceaccount-e00sa9";

  void SetUp() override {
    AccountsTest::SetUp();
    pb::ServiceAccount account;
    account.mutable_metadata()->set_id(kAccount);
    account.mutable_metadata()->set_parent_id(kProject);
    account.mutable_metadata()->set_name("robot");
    account.mutable_spec()->set_description("before");
    platform_->Put(account);
    tmp_ = UseTempDir();
  }

  // An editor script that runs `body` on the file it is given last ($f).
  std::string WriteEditor(const std::string& body) {
    return FakePlatformTest::WriteEditor(body, "editor.sh");
  }

  bool TempDirEmpty() const { return std::filesystem::is_empty(tmp_); }

  std::string tmp_;
};

TEST_F(ServiceAccountTest, CreateFillsTheParentAndDeletePrintsTheOperation) {
  e2e::RunResult r = Run(
      {"service-account", "create", "--name", "ci", "--description", "builds", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"description\": \"builds\"")) << "the new account";
  auto sent = OnlyRequest<pb::CreateServiceAccountRequest>(Method(kServiceAccounts, "Create"));
  EXPECT_EQ(sent.metadata().parent_id(), kProject);

  r = Run({"service-account", "delete", kAccount, "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, Not(HasSubstr("{")));
  EXPECT_FALSE(r.out.empty());
  pb::ServiceAccount again;
  again.mutable_metadata()->set_id("serviceaccount-e00sa8");
  platform_->Put(again);
  platform_->ClearCalls();
  r = Run({"service-account", "delete", "serviceaccount-e00sa8", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"serviceaccount-e00sa8\"")) << "the operation";
  EXPECT_TRUE(platform_->Calls(Method(kServiceAccounts, "Get")).empty());
}

TEST_F(ServiceAccountTest, CreateLogsTheOperationsCreationTimeAsPlainTimeText) {
  // 2026-01-01T00:00:00.5Z, and the same instant without a fraction.
  for (const auto& [nanos, text] : {std::pair{500000000, "2026-01-01 00:00:00.5 +0000 UTC"},
                                    std::pair{0, "2026-01-01 00:00:00 +0000 UTC"}}) {
    ::quorix::common::v1::Operation op = DoneOperation("operation-e00op1", kAccount);
    op.mutable_created_at()->set_seconds(1767225600);
    op.mutable_created_at()->set_nanos(nanos);
    platform_->Respond(Method(kServiceAccounts, "Create"), op);
    e2e::RunResult r = Run({"service-account", "create", "--name", "ci", "--debug"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("msg=\"Operation created\" id=operation-e00op1 created_at=\"" +
                                 std::string(text) + "\" resource_id=" + kAccount + "\n"));
  }
}

TEST_F(ServiceAccountTest, EditSendsTheEditedAccountAndValidateOnlySendsNothing) {
  const std::string editor =
      WriteEditor("sed -i 's/description: before/description: after/' \"$f\"");
  e2e::RunResult r = Run({"service-account", "edit", kAccount, "--editor", editor}, "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("+  description: after\n"));
  auto sent = OnlyRequest<pb::UpdateServiceAccountRequest>(Method(kServiceAccounts, "Update"));
  EXPECT_EQ(sent.spec().description(), "after");
  EXPECT_EQ(sent.metadata().name(), "robot");
  EXPECT_TRUE(TempDirEmpty());

  platform_->ClearCalls();
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  const std::string again = WriteEditor("sed -i 's/description: after/description: third/' \"$f\"");
  r = Run({"service-account", "edit", kAccount, "--editor", again});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_TRUE(platform_->Calls(Method(kServiceAccounts, "Update")).empty());
  EXPECT_EQ(platform_->Find<pb::ServiceAccount>(kAccount)->spec().description(), "after");
  EXPECT_TRUE(TempDirEmpty());
}

TEST_F(AccountsTest, ListAllStopsWhenTheServiceRepeatsAPageToken) {
  pb::ListServiceAccountResponse page;
  page.add_items()->mutable_metadata()->set_id("serviceaccount-e00sa1");
  page.set_next_page_token("again");
  platform_->Respond(Method(kServiceAccounts, "List"), page, /*times=*/5);
  e2e::RunResult r = Run({"service-account", "list", "--all", "--page-size", "5"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("the service repeated the page token \"again\""));
  EXPECT_THAT(r.out, IsEmpty());
  std::vector<fakeplatform::RecordedCall> calls =
      platform_->Calls(Method(kServiceAccounts, "List"));
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls)
    EXPECT_EQ(static_cast<const pb::ListServiceAccountRequest&>(*call.request).page_size(), 0);
}

TEST_F(AccountsTest, OperationListAllAsksEveryPageWithThePageSizeGiven) {
  constexpr char kOpList[] = "/quorix.common.v1.OperationService/List";
  ::quorix::common::v1::ListOperationsResponse first;
  *first.add_operations() = DoneOperation("operation-e00op1", "statickey-e00key1");
  first.set_next_page_token("t1");
  ::quorix::common::v1::ListOperationsResponse last;
  *last.add_operations() = DoneOperation("operation-e00op2", "statickey-e00key1");
  platform_->Respond(kOpList, first);
  platform_->Respond(kOpList, last);
  e2e::RunResult r = Run({"static-key", "operation", "list", "--resource-id", "statickey-e00key1",
                          "--all", "--page-size", "5", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("operation-e00op1"));
  EXPECT_THAT(r.out, HasSubstr("operation-e00op2"));
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kOpList);
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls) {
    const auto& sent =
        static_cast<const ::quorix::common::v1::ListOperationsRequest&>(*call.request);
    EXPECT_EQ(sent.page_size(), 5) << "unlike the resource lists, --all keeps --page-size";
  }
  // One page keeps the size asked for.
  platform_->ClearCalls();
  r = Run({"static-key", "operation", "list", "--resource-id", "statickey-e00key1", "--page-size",
           "5"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(platform_->Calls(kOpList).size(), 1u);
  EXPECT_EQ(static_cast<const ::quorix::common::v1::ListOperationsRequest&>(
                *platform_->Calls(kOpList)[0].request)
                .page_size(),
            5);
}

TEST_F(AccountsTest, TenantListWarnsAndUserListsKeepTheirFilterOutOfTheLog) {
  e2e::RunResult r = Run({"tenant", "list", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Count(r.err,
                  "Warning: command tenant is deprecated and will be removed on 2026-12-16. "
                  "Please use the 'iam v2 tenant' command instead. All tenants remain accessible "
                  "through the new command."),
            1u)
      << r.err;
  constexpr char kFilter[] = "email = 'someone@example.com'";
  for (const char* group : {"tenant-user-account", "tenant-user-account-with-attributes"}) {
    platform_->ClearCalls();
    r = Run({group, "list", "--filter", kFilter, "--debug"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.err, HasSubstr("**HIDDEN**")) << group;
    EXPECT_THAT(r.err, Not(HasSubstr("someone@example.com"))) << group;
    ASSERT_EQ(platform_->Calls().size(), 1u) << group;
    const auto& sent = *platform_->Calls()[0].request;
    EXPECT_EQ(
        sent.GetReflection()->GetString(sent, sent.GetDescriptor()->FindFieldByName("filter")),
        kFilter);
    EXPECT_EQ(
        sent.GetReflection()->GetString(sent, sent.GetDescriptor()->FindFieldByName("parent_id")),
        kProject)
        << "filled from the profile";
  }
}

TEST_F(AccountsTest, TenantUserAccountBlockPrintsTheAccountReadAfterTheOperation) {
  pb::TenantUserAccount account;
  account.mutable_metadata()->set_id("tenantuseraccount-e00u1");
  account.mutable_metadata()->set_parent_id("tenant-e00t1");
  platform_->Put(account);
  platform_->Respond(Method(kTenantUserAccounts, "Block"),
                     DoneOperation("operation-e00block", "tenantuseraccount-e00u1"));
  e2e::RunResult r =
      Run({"tenant-user-account", "block", "tenantuseraccount-e00u1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"parent_id\": \"tenant-e00t1\"")) << "the account";
  EXPECT_EQ(
      OnlyRequest<pb::BlockTenantUserAccountRequest>(Method(kTenantUserAccounts, "Block")).id(),
      "tenantuseraccount-e00u1");
  EXPECT_EQ(platform_->Calls(Method(kTenantUserAccounts, "Get")).size(), 1u);
}

}  // namespace
}  // namespace quorix::cli::generated::iam::v1::accounts_e2e
