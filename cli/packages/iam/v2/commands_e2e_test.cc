// The IAM v2 commands in the real binary, against the fake platform: the version group's
// help and its place beside the lifted v1 groups, the access-key create (the request it
// shapes, the key read after the operation, the secret on standard output and never in the
// debug log), get-secret, the reads and actions by AWS access-key ID, the endings of
// delete and the actions, list-by-account's one call, the update's reset mask,
// the access-key edit, operation waits and `operation list --all`'s page size, the
// project delete's dry run as the service receives it, the project list's parent from the
// profile, the tenant list and update, and the project's export.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "quorix/common/v1/operation.pb.h"
#include "quorix/common/v1/operation_service.pb.h"
#include "quorix/iam/v2/access_key.pb.h"
#include "quorix/iam/v2/access_key_service.pb.h"
#include "quorix/iam/v2/project.pb.h"
#include "quorix/iam/v2/project_service.pb.h"
#include "quorix/iam/v2/tenant.pb.h"
#include "quorix/iam/v2/tenant_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::iam::v2 {
namespace {

namespace pb = ::quorix::iam::v2;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kProject[] = "project-e00iam0002";
constexpr char kTenant[] = "tenant-e00iam0002";
constexpr char kKeys[] = "/quorix.iam.v2.AccessKeyService/";
constexpr char kProjects[] = "/quorix.iam.v2.ProjectService/";
constexpr char kTenants[] = "/quorix.iam.v2.TenantService/";
constexpr char kOperationGet[] = "/quorix.common.v1.OperationService/Get";
constexpr char kSecret[] = "sEcReT-v2-3c4d5e6f7a8b";

std::string Method(const char* service, const char* name) { return std::string(service) + name; }

using ::quorix::e2e::Count;

// An operation the service answers already done, naming `resource_id` ("" for none).
::quorix::common::v1::Operation DoneOperation(const std::string& id,
                                              const std::string& resource_id) {
  ::quorix::common::v1::Operation op;
  op.set_id(id);
  op.set_resource_id(resource_id);
  op.mutable_created_at()->set_seconds(1765900000);
  op.mutable_status();
  return op;
}

class IamV2CommandsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject)); }

  e2e::RunResult Run(const std::vector<std::string>& args) {
    return cli_.Run(e2e::Words({"iam", "v2"}, args));
  }

  // A stored key of the project with an AWS access-key ID.
  void PutKey(const std::string& id, const std::string& description) {
    pb::AccessKey key;
    key.mutable_metadata()->set_id(id);
    key.mutable_metadata()->set_parent_id(kProject);
    key.mutable_spec()->set_description(description);
    key.mutable_status()->set_aws_access_key_id("AKIA" + id.substr(id.size() - 2));
    platform_->Put(key);
  }

  // Only these methods were called.
  void ExpectOnlyCalls(const std::vector<std::string>& methods) {
    for (const fakeplatform::RecordedCall& call : platform_->Calls())
      EXPECT_THAT(methods, ::testing::Contains(call.method));
  }
};

TEST_F(IamV2CommandsTest, TheVersionGroupStandsBelowIamBesideTheLiftedV1Groups) {
  e2e::RunResult r = Run({});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* group : {"access-key", "project", "tenant"})
    EXPECT_THAT(r.out, HasSubstr(group)) << r.out;
  EXPECT_TRUE(platform_->Calls().empty());

  r = Run({"no-such-group"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("unknown command \"no-such-group\" for \"quorix iam v2\""));
  EXPECT_TRUE(platform_->Calls().empty());

  // `iam project` is the deprecated v1 group; `iam v2 project` is another, not deprecated.
  r = cli_.Run({"iam", "project", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, Not(HasSubstr("delete")));
  r = Run({"project", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("delete"));
  EXPECT_THAT(r.err, Not(HasSubstr("deprecated")));
  r = Run({"access-key", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("get-by-aws-id"));
  EXPECT_THAT(r.out, Not(HasSubstr("edit-by-name")));
}

TEST_F(IamV2CommandsTest, AccessKeyCreateShapesItsRequestAndPrintsTheKeyReadAfterIt) {
  // The key as the service reads it back: an inline secret is in its status.
  pb::AccessKey created;
  created.mutable_metadata()->set_id("accesskey-e00k9");
  created.mutable_status()->set_secret(kSecret);
  platform_->Respond(Method(kKeys, "Get"), created);
  e2e::RunResult r =
      Run({"access-key", "create", "--account-service-account-id", "serviceaccount-e00sa1",
           "--description", "AWS CLI key", "--expires-at", "2030-01-02T03:04:05Z",
           "--secret-delivery-mode", " KEEP_CASK ", "--format", "json", "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::CreateAccessKeyRequest>(Method(kKeys, "Create"));
  EXPECT_EQ(sent.spec().account().service_account().id(), "serviceaccount-e00sa1");
  EXPECT_FALSE(sent.spec().account().has_user_account());
  EXPECT_EQ(sent.spec().description(), "AWS CLI key");
  EXPECT_EQ(sent.spec().expires_at().seconds(), 1893553445);
  EXPECT_EQ(sent.spec().secret_delivery_mode(), pb::KEEP_CASK);
  EXPECT_EQ(sent.metadata().parent_id(), kProject) << "filled from the profile";
  // The key the operation names, read by its ID and printed with its secret.
  auto get = OnlyRequest<pb::GetAccessKeyRequest>(Method(kKeys, "Get"));
  EXPECT_THAT(get.id(), ::testing::StartsWith("accesskey-"));
  EXPECT_THAT(r.out, HasSubstr("\"id\": \"accesskey-e00k9\""));
  EXPECT_EQ(Count(r.out, kSecret), 1u) << r.out;
  EXPECT_THAT(r.err, HasSubstr("grpc request"));
  EXPECT_THAT(r.err, Not(HasSubstr(kSecret))) << r.err;

  // Without specification flags no specification goes out; the delivery mode is then 0.
  platform_->ClearCalls();
  r = Run({"access-key", "create", "--name", "ci", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::MatchesRegex("[a-z0-9-]+\n")) << "the operation ID alone";
  sent = OnlyRequest<pb::CreateAccessKeyRequest>(Method(kKeys, "Create"));
  EXPECT_EQ(sent.metadata().name(), "ci");
  EXPECT_FALSE(sent.has_spec());
  ExpectOnlyCalls({Method(kKeys, "Create")});
}

TEST_F(IamV2CommandsTest, AccessKeyCreateRefusesBadInputBeforeAnyCall) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--account-user-account-id", "useraccount-e00u1", "--account-service-account-id",
        "serviceaccount-e00sa1"},
       "only one field from oneOf can be set"},
      {{"--secret-delivery-mode", "foo"},
       "unexpected flag value \"foo\". Possible values: unspecified|inline|keep_cask|explicit"},
      {{"--expires-at", "2030-01-02"}, "--expires-at"},
  };
  for (const auto& c : cases) {
    e2e::RunResult r = Run(e2e::Words({"access-key", "create"}, c.args));
    EXPECT_EQ(r.exit_code, 2) << c.args[0] << ": " << r.err;
    EXPECT_THAT(r.err, HasSubstr(c.error)) << c.args[0];
    EXPECT_THAT(r.out, IsEmpty()) << c.args[0];
  }
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(IamV2CommandsTest, GetSecretShowsTheSecretOnStandardOutputOnly) {
  pb::GetAccessKeySecretResponse secret;
  secret.set_aws_access_key_id("AKIAEXAMPLE");
  secret.set_secret(kSecret);
  platform_->Respond(Method(kKeys, "GetSecret"), secret);
  e2e::RunResult r =
      Run({"access-key", "get-secret", "accesskey-e00k1", "--format", "json", "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"aws_access_key_id\": \"AKIAEXAMPLE\""));
  EXPECT_THAT(r.out, HasSubstr(std::string("\"secret\": \"") + kSecret + "\""));
  EXPECT_THAT(r.err, HasSubstr("grpc request")) << "the debug log is on";
  EXPECT_THAT(r.err, Not(HasSubstr(kSecret))) << r.err;
  EXPECT_EQ(OnlyRequest<pb::GetAccessKeySecretRequest>(Method(kKeys, "GetSecret")).id(),
            "accesskey-e00k1");

  // The positional ID and --id must agree.
  r = Run({"access-key", "get-secret", "accesskey-e00k1", "--id", "accesskey-e00k2"});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_THAT(r.err, HasSubstr("ids from positional arguments and from flag are different"));
}

TEST_F(IamV2CommandsTest, ReadsByAwsAccessKeyIdTakeItFromTheFlagOrTheInputOnly) {
  pb::AccessKey key;
  key.mutable_metadata()->set_id("accesskey-e00k1");
  key.mutable_status()->set_aws_access_key_id("AKIAEXAMPLE");
  const struct {
    std::vector<std::string> args;
    std::string sent;
  } cases[] = {
      {{"--aws-access-key-id", "AKIAEXAMPLE"}, "AKIAEXAMPLE"},
      {{R"({"aws_access_key_id":"AKIAINPUT"})"}, "AKIAINPUT"},
  };
  for (const auto& c : cases) {
    platform_->ClearCalls();
    platform_->Respond(Method(kKeys, "GetByAwsId"), key);
    e2e::RunResult r = Run(e2e::Words({"access-key", "get-by-aws-id", "--format", "json"}, c.args));
    ASSERT_EQ(r.exit_code, 0) << c.args[0] << ": " << r.err;
    EXPECT_THAT(r.out, HasSubstr("\"aws_access_key_id\": \"AKIAEXAMPLE\"")) << c.args[0];
    EXPECT_EQ(OnlyRequest<pb::GetAccessKeyByAwsIdRequest>(Method(kKeys, "GetByAwsId"))
                  .aws_access_key_id(),
              c.sent)
        << c.args[0];
  }
  // A plain word reads as a resource ID, which this request has no place for: refused.
  platform_->ClearCalls();
  e2e::RunResult r = Run({"access-key", "get-by-aws-id", "AKIAEXAMPLE"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_THAT(r.err, HasSubstr("use --aws-access-key-id\n"));
  EXPECT_TRUE(platform_->Calls().empty());
}

// delete prints the finished operation and reads nothing; the actions, and delete by AWS
// access-key ID, read the key the operation names and print it.
TEST_F(IamV2CommandsTest, OperationCommandsEndInTheKeyOrTheOperation) {
  PutKey("accesskey-e00k1", "first key");
  const struct {
    std::vector<std::string> args;
    const char* method;
    bool reads_key;
  } cases[] = {
      {{"delete", "accesskey-e00k1"}, "Delete", false},
      {{"activate", "accesskey-e00k1"}, "Activate", true},
      {{"deactivate", "--id", "accesskey-e00k1"}, "Deactivate", true},
      {{"delete-by-aws-id", "--aws-access-key-id", "AKIAk1"}, "DeleteByAwsId", true},
      {{"activate-by-aws-id", "--aws-access-key-id", "AKIAk1"}, "ActivateByAwsId", true},
      {{"deactivate-by-aws-id", "--aws-access-key-id", "AKIAk1"}, "DeactivateByAwsId", true},
  };
  for (const auto& c : cases) {
    platform_->ClearCalls();
    const std::string method = Method(kKeys, c.method);
    platform_->Respond(method, DoneOperation("operation-e00op1", "accesskey-e00k1"));
    e2e::RunResult r = Run(e2e::Words({"access-key"}, e2e::Words(c.args, {"--format", "yaml"})));
    ASSERT_EQ(r.exit_code, 0) << c.method << ": " << r.err;
    EXPECT_THAT(r.err, HasSubstr("waiting for operation \"operation-e00op1\" over resource "
                                 "\"accesskey-e00k1\" to complete"))
        << c.method;
    EXPECT_EQ(platform_->Calls(method).size(), 1u) << c.method;
    if (c.reads_key) {
      EXPECT_THAT(r.out, HasSubstr("description: first key")) << c.method << ": " << r.out;
      EXPECT_EQ(OnlyRequest<pb::GetAccessKeyRequest>(Method(kKeys, "Get")).id(), "accesskey-e00k1")
          << c.method;
    } else {
      EXPECT_THAT(r.out, HasSubstr("resource_id: accesskey-e00k1")) << c.method << ": " << r.out;
      EXPECT_TRUE(platform_->Calls(Method(kKeys, "Get")).empty()) << c.method;
    }
  }
  // Requests by AWS access-key ID carry it and nothing else.
  auto sent = static_cast<const pb::DeactivateAccessKeyByAwsIdRequest&>(
      *platform_->Calls(Method(kKeys, "DeactivateByAwsId")).at(0).request);
  EXPECT_EQ(sent.aws_access_key_id(), "AKIAk1");

  // A key that cannot be read after the operation fails the run as an auxiliary call.
  platform_->ClearCalls();
  platform_->Respond(Method(kKeys, "DeleteByAwsId"),
                     DoneOperation("operation-e00op2", "accesskey-e00gone"));
  e2e::RunResult r = Run({"access-key", "delete-by-aws-id", "--aws-access-key-id", "AKIAgone"});
  EXPECT_EQ(r.exit_code, 53) << r.err;  // the failed read's code (not found, 13) raised by 40
  EXPECT_THAT(r.out, IsEmpty());

  // --async prints the operation's ID alone and reads nothing.
  platform_->ClearCalls();
  ::quorix::common::v1::Operation started = DoneOperation("operation-e00async", "accesskey-e00k1");
  started.clear_status();
  platform_->Respond(Method(kKeys, "ActivateByAwsId"), started);
  r = Run({"access-key", "activate-by-aws-id", "--aws-access-key-id", "AKIAk1", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "operation-e00async\n");
  ExpectOnlyCalls({Method(kKeys, "ActivateByAwsId")});
}

TEST_F(IamV2CommandsTest, ListByAccountMakesOneCallWithTheAccountGiven) {
  pb::ListAccessKeysResponse page;
  page.add_items()->mutable_metadata()->set_id("accesskey-e00k1");
  page.set_next_page_token("token-2");
  platform_->Respond(Method(kKeys, "ListByAccount"), page);
  e2e::RunResult r = Run({"access-key", "list-by-account", "--account-user-account-id",
                          "useraccount-e00u1", "--page-size", "5", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"token-2\""));
  auto sent = OnlyRequest<pb::ListAccessKeysByAccountRequest>(Method(kKeys, "ListByAccount"));
  EXPECT_EQ(sent.account().user_account().id(), "useraccount-e00u1");
  EXPECT_EQ(sent.page_size(), 5);

  // Neither account flag: no account at all.
  platform_->ClearCalls();
  r = Run({"access-key", "list-by-account"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<pb::ListAccessKeysByAccountRequest>(Method(kKeys, "ListByAccount"));
  EXPECT_FALSE(sent.has_account());
  EXPECT_EQ(sent.page_size(), 0);
}

TEST_F(IamV2CommandsTest, AccessKeyUpdateSendsTheResetMaskAndPrintsTheKey) {
  pb::AccessKey key;
  key.mutable_metadata()->set_id("accesskey-e00k1");
  key.mutable_metadata()->set_parent_id(kProject);
  (*key.mutable_metadata()->mutable_labels())["team"] = "core";
  (*key.mutable_metadata()->mutable_labels())["env"] = "dev";
  key.mutable_spec()->set_description("old");
  platform_->Put(key);
  // The description cleared, one label removed and one added, against the current key.
  e2e::RunResult r =
      Run({"access-key", "update", "accesskey-e00k1", "--description", "", "--labels-remove",
           "team", "--labels-add", "owner=me", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"owner\": \"me\"")) << "the key after the update";
  EXPECT_THAT(r.out, Not(HasSubstr("old")));
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(Method(kKeys, "Update"));
  ASSERT_EQ(calls.size(), 1u);
  const auto& sent = static_cast<const pb::UpdateAccessKeyRequest&>(*calls[0].request);
  EXPECT_EQ(sent.metadata().id(), "accesskey-e00k1");
  EXPECT_THAT(sent.metadata().labels(),
              ::testing::UnorderedElementsAre(::testing::Pair("env", "dev"),
                                              ::testing::Pair("owner", "me")));
  // The emptied field and the labels, which a removal always resets.
  const std::string mask(calls[0].metadata.First("x-resetmask"));
  EXPECT_THAT(mask, HasSubstr("spec.description"));
  EXPECT_THAT(mask, HasSubstr("metadata.labels"));
  EXPECT_EQ(platform_->Calls(Method(kKeys, "Get")).size(), 2u) << "before and after";

  r = Run({"access-key", "update", "accesskey-e00k1", "--labels", "a=b", "--labels-add", "c=d"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("labels"));
  r = Run({"access-key", "update", "accesskey-e00k1", "--secret-delivery-mode", "inline"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("unknown flag"));
  EXPECT_THAT(r.err, HasSubstr("--secret-delivery-mode"));
}

// The key is edited by its ID, sent back as metadata and specification, and read again.
// Its secret never reaches the temporary file, which a failed run leaves on disk.
TEST_F(IamV2CommandsTest, AccessKeyEditSendsTheEditedKeyAndPrintsItAfterTheOperation) {
  PutKey("accesskey-e00k1", "old");
  pb::AccessKey key = *platform_->Find<pb::AccessKey>("accesskey-e00k1");
  key.mutable_status()->set_secret(kSecret);
  platform_->Put(key);
  const std::string tmp = cli_.HomePath("tmp");
  std::filesystem::create_directories(tmp);
  cli_.SetEnv("TMPDIR", tmp);
  const std::string editor = cli_.HomePath("ed.sh");
  const std::string log = cli_.HomePath("editor.log");
  std::ofstream(editor) << "#!/bin/sh\nfor f; do :; done\necho \"$f\" >> '" << log
                        << "'\ncp \"$f\" '" << log << ".seen'\n"
                        << "sed -i -e 's/description: old/description: edited/' \"$f\"\n";
  std::filesystem::permissions(editor, std::filesystem::perms::owner_all);

  e2e::RunResult r =
      cli_.Run({"iam", "v2", "access-key", "edit", "accesskey-e00k1", "--editor", editor}, "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("+  description: edited\n"));
  std::vector<fakeplatform::RecordedCall> updates = platform_->Calls(Method(kKeys, "Update"));
  ASSERT_EQ(updates.size(), 1u);
  const auto& sent = static_cast<const pb::UpdateAccessKeyRequest&>(*updates[0].request);
  EXPECT_EQ(sent.metadata().id(), "accesskey-e00k1");
  EXPECT_EQ(sent.spec().description(), "edited");
  EXPECT_EQ(platform_->Calls(Method(kKeys, "Get")).size(), 2u) << "before and after";
  EXPECT_EQ(platform_->Find<pb::AccessKey>("accesskey-e00k1")->spec().description(), "edited");
  std::ifstream in(log);
  std::string path;
  std::getline(in, path);
  EXPECT_THAT(path, ::testing::MatchesRegex(tmp + "/accesskey-e00k1-[0-9]+-edit\\.yaml"));
  EXPECT_FALSE(std::filesystem::exists(path)) << "removed once the update is accepted";
  std::ifstream seen_file(log + ".seen");
  const std::string seen((std::istreambuf_iterator<char>(seen_file)),
                         std::istreambuf_iterator<char>());
  EXPECT_THAT(seen, HasSubstr("description: old"));
  EXPECT_THAT(seen, HasSubstr("aws_access_key_id: AKIAk1"));
  EXPECT_THAT(seen, HasSubstr("secret: '**HIDDEN**'"));
  EXPECT_THAT(seen, Not(HasSubstr(kSecret)));

  // One ID at most; the positional ID and --id must agree.
  r = Run({"access-key", "edit", "accesskey-e00k1", "accesskey-e00k2"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 1 arg(s), received 2"));
}

// Unlike the resource lists, `operation list --all` asks every page with the page size
// given, in every group.
TEST_F(IamV2CommandsTest, OperationListAllAsksEveryPageWithThePageSizeGiven) {
  constexpr char kOpList[] = "/quorix.common.v1.OperationService/List";
  for (const char* group : {"access-key", "project", "tenant"}) {
    SCOPED_TRACE(group);
    platform_->ClearCalls();
    ::quorix::common::v1::ListOperationsResponse first;
    *first.add_operations() = DoneOperation("operation-e00op1", "resource-e00r1");
    first.set_next_page_token("t1");
    ::quorix::common::v1::ListOperationsResponse last;
    *last.add_operations() = DoneOperation("operation-e00op2", "resource-e00r1");
    platform_->Respond(kOpList, first);
    platform_->Respond(kOpList, last);
    e2e::RunResult r = Run({group, "operation", "list", "--resource-id", "resource-e00r1", "--all",
                            "--page-size", "1", "--format", "json"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("operation-e00op1"));
    EXPECT_THAT(r.out, HasSubstr("operation-e00op2"));
    const std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kOpList);
    ASSERT_EQ(calls.size(), 2u);
    for (const fakeplatform::RecordedCall& call : calls) {
      const auto& sent =
          static_cast<const ::quorix::common::v1::ListOperationsRequest&>(*call.request);
      EXPECT_EQ(sent.page_size(), 1);
    }
    EXPECT_EQ(static_cast<const ::quorix::common::v1::ListOperationsRequest&>(*calls[1].request)
                  .page_token(),
              "t1");
  }
}

TEST_F(IamV2CommandsTest, OperationWaitPrintsTheResourceItsOperationNames) {
  PutKey("accesskey-e00k1", "first key");
  pb::Tenant tenant;
  tenant.mutable_metadata()->set_id(kTenant);
  tenant.mutable_metadata()->set_name("main");
  platform_->Put(tenant);
  const struct {
    const char* group;
    const char* resource_id;
    const char* get;
    const char* printed;
  } cases[] = {
      {"access-key", "accesskey-e00k1", "/quorix.iam.v2.AccessKeyService/Get",
       "description: first key"},
      {"tenant", kTenant, "/quorix.iam.v2.TenantService/Get", "name: main"},
  };
  for (const auto& c : cases) {
    platform_->ClearCalls();
    platform_->Respond(kOperationGet, DoneOperation("operation-e00w1", c.resource_id));
    e2e::RunResult r = Run({c.group, "operation", "wait", "operation-e00w1"});
    ASSERT_EQ(r.exit_code, 0) << c.group << ": " << r.err;
    EXPECT_THAT(r.out, HasSubstr(c.printed)) << c.group << ": " << r.out;
    EXPECT_EQ(platform_->Calls(c.get).size(), 1u) << c.group;
  }
}

TEST_F(IamV2CommandsTest, ProjectDeleteAsksTheServiceForADryRun) {
  const struct {
    std::vector<std::string> args;
    bool dry_run;
  } cases[] = {
      {{"delete", "project-e00p1", "--dry-run"}, true},
      {{"delete", "--id", "project-e00p1"}, false},
      {{"delete", "project-e00p1", "--dry-run=false"}, false},
  };
  for (const auto& c : cases) {
    pb::Project project;
    project.mutable_metadata()->set_id("project-e00p1");
    project.mutable_metadata()->set_parent_id(kTenant);
    platform_->Put(project);
    platform_->ClearCalls();
    e2e::RunResult r = Run(e2e::Words({"project"}, e2e::Words(c.args, {"--format", "yaml"})));
    ASSERT_EQ(r.exit_code, 0) << c.args.back() << ": " << r.err;
    auto sent = OnlyRequest<pb::DeleteProjectRequest>(Method(kProjects, "Delete"));
    EXPECT_EQ(sent.id(), "project-e00p1");
    EXPECT_EQ(sent.dry_run(), c.dry_run) << c.args.back();
    // A delete prints the finished operation; it reads no project.
    EXPECT_THAT(r.out, HasSubstr("resource_id: project-e00p1"));
    EXPECT_TRUE(platform_->Calls(Method(kProjects, "Get")).empty());
  }

  // With --async only the operation's ID.
  pb::Project project;
  project.mutable_metadata()->set_id("project-e00p1");
  platform_->Put(project);
  platform_->ClearCalls();
  e2e::RunResult r = Run({"project", "delete", "project-e00p1", "--dry-run", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::MatchesRegex("[a-z0-9-]+\n"));
  EXPECT_TRUE(OnlyRequest<pb::DeleteProjectRequest>(Method(kProjects, "Delete")).dry_run());

  // The flag's name is the hyphenated one only.
  platform_->ClearCalls();
  r = Run({"project", "delete", "project-e00p1", "--dry_run"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("unknown flag"));
  EXPECT_THAT(r.err, HasSubstr("--dry_run"));
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(IamV2CommandsTest, ProjectCreateAndListUnderTheProfilesParent) {
  e2e::RunResult r = Run({"project", "create", "--name", "analytics", "--region", "eu-north1",
                          "--format", "jsonpath={.spec.region}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "eu-north1\n") << "the project read after the operation";
  auto sent = OnlyRequest<pb::CreateProjectRequest>(Method(kProjects, "Create"));
  EXPECT_EQ(sent.metadata().name(), "analytics");
  EXPECT_EQ(sent.metadata().parent_id(), kProject) << "the profile's parent";

  platform_->ClearCalls();
  r = Run({"project", "list", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"name\": \"analytics\""));
  EXPECT_EQ(OnlyRequest<pb::ListProjectsRequest>(Method(kProjects, "List")).parent_id(), kProject);

  platform_->ClearCalls();
  r = Run({"project", "get-by-name", "--parent-id", kProject, "--name", "analytics", "--format",
           "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "analytics\n");

  // In validate-only mode the required parent is checked as the call would carry it,
  // filled from the profile.
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only":true})");
  platform_->ClearCalls();
  r = Run({"project", "get-by-name", "--name", "analytics"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = Run({"project", "get-by-name"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("validation failed"));
  // The tenant's name is required the same way; its parent is not.
  r = Run({"tenant", "get-by-name"});
  EXPECT_NE(r.exit_code, 0);
  EXPECT_THAT(r.err, HasSubstr("validation failed"));
  r = Run({"tenant", "get-by-name", "--name", "main"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(IamV2CommandsTest, TenantListPagesAndTheUpdateRenamesByPrefix) {
  for (const char* name : {"alpha", "beta", "gamma"}) {
    pb::Tenant tenant;
    tenant.mutable_metadata()->set_id(std::string("tenant-e00") + name);
    tenant.mutable_metadata()->set_name(name);
    platform_->Put(tenant);
  }
  e2e::RunResult r = Run({"tenant", "list", "--page-size", "2", "--filter", "x", "--format",
                          "jsonpath={.next_page_token}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "2\n") << "one page and its token";
  auto sent = OnlyRequest<pb::ListTenantsRequest>(Method(kTenants, "List"));
  EXPECT_EQ(sent.page_size(), 2);
  EXPECT_EQ(sent.filter(), "x");

  platform_->ClearCalls();
  r = Run({"tenant", "list", "--all", "--page-size", "2", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* name : {"alpha", "beta", "gamma"}) EXPECT_THAT(r.out, HasSubstr(name));

  // The list has neither a parent nor a name prefix; the prefix is the update's.
  for (const char* flag : {"--name-prefix", "--parent-id"}) {
    r = Run({"tenant", "list", flag, "x"});
    EXPECT_EQ(r.exit_code, 2) << flag;
    EXPECT_THAT(r.err, HasSubstr(std::string("unknown flag ") + flag));
  }

  platform_->ClearCalls();
  r = Run({"tenant", "update", "tenant-e00alpha", "--name-prefix", "renamed", "--format",
           "jsonpath={.metadata.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "tenant-e00alpha\n");
  std::vector<fakeplatform::RecordedCall> updates = platform_->Calls(Method(kTenants, "Update"));
  ASSERT_EQ(updates.size(), 1u);
  const auto& update = static_cast<const pb::UpdateTenantRequest&>(*updates[0].request);
  EXPECT_EQ(update.name_prefix(), "renamed");
  EXPECT_EQ(update.metadata().id(), "tenant-e00alpha");
}

TEST_F(IamV2CommandsTest, OnlyTheProjectGetExportsForTheTerraformFormat) {
  // A stand-in for the export's program: it lists the project type in its provider schema
  // and writes a configuration for the imported ID.
  const std::string script = cli_.HomePath("terraform");
  std::ofstream(script) << R"SH(#!/bin/sh
case "$1" in
  init) exit 0;;
  providers)
    echo '{"provider_schemas":{"registry.terraform.io/quorix/quorix":{"resource_schemas":{"quorix_iam_v2_project":{}}}}}'
    exit 0;;
  plan)
    id=$(sed -n 's/.*id *= *"\(.*\)".*/\1/p' imports.tf)
    printf 'resource "quorix_iam_v2_project" "exported" {\n  id = "%s"\n}\n' "$id" > generated.tf
    exit 0;;
esac
exit 99
)SH";
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  cli_.SetEnv("TERRAFORM_BIN", script);
  pb::Project project;
  project.mutable_metadata()->set_id("project-e00p1");
  platform_->Put(project);

  e2e::RunResult r = Run({"project", "get", "project-e00p1", "--format", "terraform"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("resource \"quorix_iam_v2_project\" \"exported\" {\n"
                               "  id = \"project-e00p1\"\n}\n"));
  EXPECT_EQ(platform_->Calls(Method(kProjects, "Get")).size(), 1u);

  // The tenant's and the access key's gets refuse the format before any call.
  for (const char* group : {"tenant", "access-key"}) {
    platform_->ClearCalls();
    r = Run({group, "get", "x-e00one", "--format", "terraform"});
    EXPECT_EQ(r.exit_code, 2) << group;
    EXPECT_EQ(r.err, "Error: terraform format is not supported for this command\n") << group;
    EXPECT_TRUE(platform_->Calls().empty()) << group;
  }
}

}  // namespace
}  // namespace quorix::cli::generated::iam::v2
