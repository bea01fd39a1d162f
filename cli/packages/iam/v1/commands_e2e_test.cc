// The IAM v1 commands in the real binary, against the fake platform: the access-key
// create, list-by-account, reads and actions (printing the operation: the service has no
// Get), the secret shown once on standard output and nowhere else, the old update, the
// deprecated group's warning, the access-permit create, the operation waits, the
// auth-public-key activate (printing the key read after the operation) and update (the
// merged request's ID, validate-only), and the hand-written `generate` beside the
// generated auth-public-key commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorix/common/v1/operation.pb.h"
#include "quorix/iam/v1/access_key.pb.h"
#include "quorix/iam/v1/access_key_service.pb.h"
#include "quorix/iam/v1/access_permit.pb.h"
#include "quorix/iam/v1/access_permit_service.pb.h"
#include "quorix/iam/v1/auth_public_key.pb.h"
#include "quorix/iam/v1/auth_public_key_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/e2e/run_on_terminal.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::iam::v1 {
namespace {

namespace pb = ::quorix::iam::v1;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kProject[] = "project-e00iam0001";
constexpr char kKeys[] = "/quorix.iam.v1.AccessKeyService/";
constexpr char kPublicKeys[] = "/quorix.iam.v1.AuthPublicKeyService/";
constexpr char kOperationGet[] = "/quorix.common.v1.OperationService/Get";
constexpr char kDeprecationWarning[] =
    "Warning: command access-key is deprecated and will be removed on 2027-02-01. Please use "
    "the 'iam v2 access-key' command instead. All existing keys remain accessible through the "
    "new command.";
constexpr char kSecret[] = "sEcReT-0nce-9f8e7d6c5b4a";

std::string Method(const char* service, const char* name) { return std::string(service) + name; }

using ::quorix::e2e::Count;

class IamV1CommandsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject)); }

  e2e::RunResult Run(const std::vector<std::string>& args) {
    return cli_.Run(e2e::Words({"iam"}, args));
  }

  // Every call went to the service's own methods or the operation service: nothing read
  // a resource after the operation.
  void ExpectOnlyCalls(const std::vector<std::string>& methods) {
    for (const fakeplatform::RecordedCall& call : platform_->Calls()) {
      EXPECT_THAT(methods, ::testing::Contains(call.method));
    }
  }
};

TEST_F(IamV1CommandsTest, AccessKeyCreatePrintsTheFinishedOperationWithTheNewKeysId) {
  e2e::RunResult r = Run({"access-key", "create", "--account-service-account-id",
                          "serviceaccount-e00sa1", "--description", "AWS CLI", "--expires-at",
                          "2027-01-31T02:30:59.5+01:00", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The deprecated group warns once, before the command's own output.
  EXPECT_EQ(Count(r.err, kDeprecationWarning), 1u) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"accesskey-")) << "the operation, not the key";
  EXPECT_THAT(r.out, HasSubstr("\"request\": {"));

  auto sent = OnlyRequest<pb::CreateAccessKeyRequest>(Method(kKeys, "Create"));
  EXPECT_EQ(sent.spec().account().service_account().id(), "serviceaccount-e00sa1");
  EXPECT_FALSE(sent.spec().account().has_user_account());
  EXPECT_EQ(sent.spec().description(), "AWS CLI");
  EXPECT_EQ(sent.spec().expires_at().seconds(), 1801359059);  // 01:30:59Z
  EXPECT_EQ(sent.spec().expires_at().nanos(), 500000000);
  // The client fills the parent from the profile.
  EXPECT_EQ(sent.metadata().parent_id(), kProject);
  ExpectOnlyCalls({Method(kKeys, "Create"), kOperationGet});

  // Both account members: refused before anything is sent.
  platform_->ClearCalls();
  r = Run({"access-key", "create", "--account-user-account-id", "useraccount-e00u1",
           "--account-service-account-id", "serviceaccount-e00sa1"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("only one field from oneOf can be set"));
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(IamV1CommandsTest, AccessKeyListByAccountMakesOneCallAndPrintsItsPage) {
  pb::ListAccessKeysResponse page;
  page.add_items()->mutable_metadata()->set_id("accesskey-e00k1");
  page.set_next_page_token("token-2");
  platform_->Respond(Method(kKeys, "ListByAccount"), page);
  e2e::RunResult r = Run({"access-key", "list-by-account", "--account-user-account-id",
                          "useraccount-e00u1", "--page-size", "1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"token-2\""));
  EXPECT_THAT(r.out, HasSubstr("accesskey-e00k1"));
  auto sent = OnlyRequest<pb::ListAccessKeysByAccountRequest>(Method(kKeys, "ListByAccount"));
  EXPECT_EQ(sent.account().user_account().id(), "useraccount-e00u1");
  EXPECT_EQ(sent.page_size(), 1);

  // No paging modes on this list.
  r = Run({"access-key", "list-by-account", "--all"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("unknown flag --all"));
}

TEST_F(IamV1CommandsTest, AccessKeyActionsNameTheKeyThroughTheIdentityOneof) {
  struct Row {
    const char* action;
    const char* method;
    std::vector<std::string> flags;
    const char* id;
    const char* aws_id;
  };
  const Row rows[] = {
      {"activate", "Activate", {"--id-id", "accesskey-e00k1"}, "accesskey-e00k1", ""},
      {"deactivate", "Deactivate", {"--id-aws-access-key-id", "AKIAEXAMPLE"}, "", "AKIAEXAMPLE"},
      {"delete", "Delete", {"--id-id", "accesskey-e00k2"}, "accesskey-e00k2", ""},
  };
  for (const Row& row : rows) {
    platform_->ClearCalls();
    const std::string method = Method(kKeys, row.method);
    // The platform finds keys by a plain ID only; the key's identity is this service's own.
    ::quorix::common::v1::Operation op;
    op.set_id(std::string("operation-e00") + row.action);
    op.mutable_created_at()->set_seconds(1765900000);
    op.mutable_status();  // done
    platform_->Respond(method, op);
    e2e::RunResult r = Run(e2e::Words({"access-key", row.action}, row.flags));
    ASSERT_EQ(r.exit_code, 0) << row.action << ": " << r.err;
    EXPECT_EQ(Count(r.err, kDeprecationWarning), 1u) << r.err;
    EXPECT_THAT(r.out, HasSubstr("status:")) << row.action << ": the finished operation";
    std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(method);
    ASSERT_EQ(calls.size(), 1u) << method;
    // The three requests hold the key in their `id` alike.
    const google::protobuf::Message& request = *calls[0].request;
    const auto* id_field = request.GetDescriptor()->FindFieldByName("id");
    const auto& key =
        static_cast<const pb::KeyIdentity&>(request.GetReflection()->GetMessage(request, id_field));
    EXPECT_EQ(key.id(), row.id) << row.action;
    EXPECT_EQ(key.aws_access_key_id(), row.aws_id) << row.action;
    ExpectOnlyCalls({method, kOperationGet});
  }

  // An empty --id-id counts as given: with the other member it is refused.
  platform_->ClearCalls();
  e2e::RunResult r = Run({"access-key", "activate", "--id-id", "", "--id-aws-access-key-id", "A"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("only one field from oneOf can be set"));
  EXPECT_TRUE(platform_->Calls().empty());

  // --async prints the operation ID alone.
  ::quorix::common::v1::Operation started;
  started.set_id("operation-e00async");
  started.mutable_created_at()->set_seconds(1765900000);
  platform_->Respond(Method(kKeys, "Delete"), started);
  r = Run({"access-key", "delete", "--id-id", "accesskey-e00k3", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "operation-e00async\n");
  EXPECT_THAT(r.err, Not(HasSubstr("waiting for operation")));
}

TEST_F(IamV1CommandsTest, GetSecretOnceShowsTheSecretOnStandardOutputOnly) {
  pb::GetAccessKeySecretOnceResponse secret;
  secret.set_secret(kSecret);
  platform_->Respond(Method(kKeys, "GetSecretOnce"), secret);
  e2e::RunResult r =
      Run({"access-key", "get-secret-once", "accesskey-e00k1", "--format", "json", "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Count(r.out, kSecret), 1u) << r.out;
  EXPECT_THAT(r.err, HasSubstr("grpc request")) << "the debug log is on";
  EXPECT_THAT(r.err, Not(HasSubstr(kSecret)));
  auto sent = OnlyRequest<pb::GetAccessKeySecretOnceRequest>(Method(kKeys, "GetSecretOnce"));
  EXPECT_EQ(sent.id(), "accesskey-e00k1");

  // A format that fails over the response reports no part of it.
  platform_->Respond(Method(kKeys, "GetSecretOnce"), secret);
  r = Run({"access-key", "get-secret-once", "--id", "accesskey-e00k1", "--format",
           "jsonpath={.secret[0]}", "--debug"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, Not(HasSubstr(kSecret))) << r.err;

  // The positional ID and --id must agree.
  r = Run({"access-key", "get-secret-once", "accesskey-e00k1", "--id", "accesskey-e00k2"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("ids from positional arguments and from flag are different"));
}

TEST_F(IamV1CommandsTest, AccessKeyUpdateSendsTheResetMaskAndPrintsTheOperation) {
  pb::AccessKey key;
  key.mutable_metadata()->set_id("accesskey-e00k1");
  key.mutable_metadata()->set_parent_id(kProject);
  platform_->Put(key);
  e2e::RunResult r =
      Run({"access-key", "update", "accesskey-e00k1", "--description", "", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"accesskey-e00k1\""));
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(Method(kKeys, "Update"));
  ASSERT_EQ(calls.size(), 1u);
  const auto& sent = static_cast<const pb::UpdateAccessKeyRequest&>(*calls[0].request);
  EXPECT_EQ(sent.metadata().id(), "accesskey-e00k1");
  EXPECT_THAT(std::string(calls[0].metadata.First("x-resetmask")), HasSubstr("spec.description"));
  ExpectOnlyCalls({Method(kKeys, "Update"), kOperationGet});

  r = Run({"access-key", "update", "accesskey-e00k1", "--patch", "--full"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("please use '--patch=true'"));
  r = Run({"access-key", "update", "accesskey-e00k1", "--labels-add", "a=b"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("unknown flag"));
  EXPECT_THAT(r.err, HasSubstr("--labels-add"));
}

TEST_F(IamV1CommandsTest, AccessKeyReadsTakeTheirKeyFromTheirOwnFlag) {
  pb::AccessKey key;
  key.mutable_metadata()->set_id("accesskey-e00k1");
  key.mutable_metadata()->set_parent_id(kProject);
  key.mutable_status()->set_aws_access_key_id("AKIAEXAMPLE");
  platform_->Put(key);
  e2e::RunResult r = Run({"access-key", "get-by-id", "accesskey-e00k1", "--id", "accesskey-e00k1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("aws_access_key_id: AKIAEXAMPLE"));
  EXPECT_EQ(OnlyRequest<pb::GetAccessKeyByIdRequest>(Method(kKeys, "GetById")).id(),
            "accesskey-e00k1");

  // get-by-aws-id takes no ID argument: a word that looks like one does not name the key,
  // so it is refused with the flag that does, and nothing is sent.
  platform_->ClearCalls();
  r = Run({"access-key", "get-by-aws-id", "AKIAEXAMPLE"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_THAT(r.err, HasSubstr("\"AKIAEXAMPLE\": get-by-aws-id takes no ID, only input data "
                               "(json or yaml); use --aws-access-key-id\n"));
  EXPECT_TRUE(platform_->Calls().empty());
  r = Run({"access-key", "get-by-aws-id", "--aws-access-key-id", "AKIAEXAMPLE"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(
      OnlyRequest<pb::GetAccessKeyByAwsIdRequest>(Method(kKeys, "GetByAwsId")).aws_access_key_id(),
      "AKIAEXAMPLE");
}

TEST_F(IamV1CommandsTest, OperationWaitPrintsTheResourceOnlyWhereTheServiceCanReadIt) {
  pb::AccessPermit permit;
  permit.mutable_metadata()->set_id("accesspermit-e00ap1");
  permit.mutable_spec()->set_role("viewer");
  platform_->Put(permit);
  struct Row {
    const char* group;
    const char* resource_id;
    const char* printed;  // a text of the output
  };
  const Row rows[] = {
      // The access-key service has no Get: the operation itself, though it names a key.
      {"access-key", "accesskey-e00k1", "resource_id: accesskey-e00k1"},
      {"access-permit", "accesspermit-e00ap1", "role: viewer"},
  };
  for (const Row& row : rows) {
    platform_->ClearCalls();
    ::quorix::common::v1::Operation op;
    op.set_id("operation-e00w1");
    op.set_resource_id(row.resource_id);
    op.mutable_created_at()->set_seconds(1765900000);
    op.mutable_status();
    platform_->Respond(kOperationGet, op);
    e2e::RunResult r = Run({row.group, "operation", "wait", "operation-e00w1"});
    ASSERT_EQ(r.exit_code, 0) << row.group << ": " << r.err;
    EXPECT_THAT(r.out, HasSubstr(row.printed)) << row.group << ": " << r.out;
  }
  ExpectOnlyCalls({kOperationGet, "/quorix.iam.v1.AccessPermitService/Get"});
}

TEST_F(IamV1CommandsTest, TheDeprecationWarningSkipsTheGroupItselfAndNamesNoOtherGroup) {
  e2e::RunResult r = Run({"access-key"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("deprecated")));
  r = Run({"access-key", "operation"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Count(r.err, kDeprecationWarning), 1u) << r.err;
  // The v1 alias path is the same group.
  r = Run({"v1", "access-key", "operation"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Count(r.err, kDeprecationWarning), 1u) << r.err;

  r = Run({"access-permit", "list", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("deprecated")));
}

// The deprecated group's warning is a warning line of the run, yellow exactly where the
// run's other warning line (the token's) is: colour follows --color, whose default is a
// terminal, and a non-empty NO_COLOR keeps both plain.
TEST_F(IamV1CommandsTest, TheDeprecationWarningIsColouredAsTheRunsOtherWarnings) {
  constexpr char kTokenWarning[] = "token from QUORIX_IAM_TOKEN env is used";
  const auto yellow = [](std::string_view text) {
    return "\x1b[33m" + std::string(text) + "\x1b[0m";
  };
  pb::GetAccessKeySecretOnceResponse secret;
  secret.set_secret(kSecret);
  // Out of test mode, so that the token's warning is printed too.
  cli_.SetEnv("QUORIX_CLI_TEST", "0");
  struct Case {
    std::string name;
    bool terminal;
    std::vector<std::string> env;
    std::vector<std::string> flags;
    bool coloured;
  };
  const std::vector<Case> cases = {
      {"terminal", true, {}, {}, true},
      {"terminal, NO_COLOR", true, {"NO_COLOR=1"}, {}, false},
      {"terminal, NO_COLOR with --color", true, {"NO_COLOR=1"}, {"--color"}, false},
      {"terminal, --color=false", true, {}, {"--color=false"}, false},
      {"pipe", false, {}, {}, false},
      {"pipe, --color", false, {}, {"--color"}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform_->Respond(Method(kKeys, "GetSecretOnce"), secret);
    std::vector<std::string> args = {
        "iam",      "access-key", "get-secret-once",  "accesskey-e00k1",
        "--format", "json",       "--no-check-update"};
    args.insert(args.end(), c.flags.begin(), c.flags.end());
    e2e::RunResult r = c.terminal ? e2e::RunOnTerminal(cli_, args, c.env) : cli_.Run(args);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    // On a terminal both streams reach it; on pipes the warnings are standard error's.
    const std::string err = c.terminal ? r.out : r.err;
    EXPECT_EQ(Count(err, kDeprecationWarning), 1u) << err;
    EXPECT_EQ(Count(err, yellow(kDeprecationWarning)), c.coloured ? 1u : 0u) << err;
    EXPECT_EQ(Count(err, yellow(kTokenWarning)), c.coloured ? 1u : 0u) << err;
    EXPECT_EQ(Count(err, kTokenWarning), 1u) << err;
  }
}

TEST_F(IamV1CommandsTest, AccessPermitCreateFetchesThePermitItsOperationNames) {
  e2e::RunResult r = Run({"access-permit", "create", "--parent-id", "group-e00g1", "--resource-id",
                          kProject, "--role", "editor", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"role\": \"editor\""));
  auto sent =
      OnlyRequest<pb::CreateAccessPermitRequest>("/quorix.iam.v1.AccessPermitService/Create");
  EXPECT_EQ(sent.metadata().parent_id(), "group-e00g1");
  EXPECT_EQ(sent.spec().resource_id(), kProject);
  EXPECT_EQ(platform_->Calls("/quorix.iam.v1.AccessPermitService/Get").size(), 1u);
}

TEST_F(IamV1CommandsTest, AuthPublicKeyActivateReadsTheKeyAfterItsOperation) {
  pb::AuthPublicKey key;
  key.mutable_metadata()->set_id("authpublickey-e00p1");
  key.mutable_metadata()->set_parent_id(kProject);
  key.mutable_spec()->set_description("laptop");
  platform_->Put(key);
  ::quorix::common::v1::Operation op;
  op.set_id("operation-e00a1");
  op.set_resource_id("authpublickey-e00p1");
  op.mutable_created_at()->set_seconds(1765900000);
  op.mutable_status();
  platform_->Respond(Method(kPublicKeys, "Activate"), op);

  e2e::RunResult r =
      Run({"auth-public-key", "activate", "authpublickey-e00p1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"description\": \"laptop\"")) << "the key, not the operation";
  EXPECT_THAT(r.err, HasSubstr("waiting for operation \"operation-e00a1\" over resource "
                               "\"authpublickey-e00p1\" to complete"));
  EXPECT_THAT(r.err, Not(HasSubstr("deprecated")));
  EXPECT_EQ(OnlyRequest<pb::ActivateAuthPublicKeyRequest>(Method(kPublicKeys, "Activate")).id(),
            "authpublickey-e00p1");
  auto get = OnlyRequest<pb::GetAuthPublicKeyRequest>(Method(kPublicKeys, "Get"));
  EXPECT_EQ(get.id(), "authpublickey-e00p1");
}

TEST_F(IamV1CommandsTest, AuthPublicKeyUpdateFetchesTheKeyTheMergedRequestNames) {
  pb::AuthPublicKey key;
  key.mutable_metadata()->set_id("authpublickey-e00p1");
  key.mutable_metadata()->set_parent_id(kProject);
  (*key.mutable_metadata()->mutable_labels())["team"] = "core";
  platform_->Put(key);
  // The ID only in the input data: the labels start from that key's.
  e2e::RunResult r =
      Run({"auth-public-key", "update", R"({"metadata":{"id":"authpublickey-e00p1"}})",
           "--labels-add", "env=prod", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<fakeplatform::RecordedCall> gets = platform_->Calls(Method(kPublicKeys, "Get"));
  ASSERT_EQ(gets.size(), 1u);
  EXPECT_EQ(static_cast<const pb::GetAuthPublicKeyRequest&>(*gets[0].request).id(),
            "authpublickey-e00p1");
  auto sent = OnlyRequest<pb::UpdateAuthPublicKeyRequest>(Method(kPublicKeys, "Update"));
  EXPECT_EQ(sent.metadata().labels().at("team"), "core");
  EXPECT_EQ(sent.metadata().labels().at("env"), "prod");
}

TEST_F(IamV1CommandsTest, ValidateOnlyStopsUpdateAndEditBeforeAnyChange) {
  pb::AuthPublicKey key;
  key.mutable_metadata()->set_id("authpublickey-e00p1");
  key.mutable_metadata()->set_parent_id(kProject);
  platform_->Put(key);
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only":true})");

  e2e::RunResult r = Run({"auth-public-key", "update", "authpublickey-e00p1", "--parent-id",
                          kProject, "--labels-add", "env=prod"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(platform_->Calls().empty()) << "not even the current key is read";

  r = Run(
      {"access-key", "update", "accesskey-e00k1", "--parent-id", kProject, "--description", "d"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(platform_->Calls().empty());

  // The edit reads the key to show it, then validates what the editor left and sends
  // nothing.
  r = Run({"auth-public-key", "edit", "authpublickey-e00p1", "--editor", "true"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(platform_->Calls(Method(kPublicKeys, "Update")).empty());
}

TEST_F(IamV1CommandsTest, TheHandWrittenGenerateStandsBesideTheGeneratedCommands) {
  e2e::RunResult r = Run({"auth-public-key", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* cmd : {"generate", "activate", "list-by-account", "edit", "operation"})
    EXPECT_THAT(r.out, HasSubstr(cmd)) << r.out;
  r = Run({"auth-public-key", "generate", "--help"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = Run({"get-access-token", "--help"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  // The version group alone shows its help; its groups are reached through it as aliases.
  r = Run({"v1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* group :
       {"access-key", "access-permit", "auth-public-key", "federated-credentials"})
    EXPECT_THAT(r.out, HasSubstr(group)) << r.out;
}

}  // namespace
}  // namespace quorix::cli::generated::iam::v1
