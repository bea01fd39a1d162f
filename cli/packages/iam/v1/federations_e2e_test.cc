// The IAM v1 federation and federation-certificate commands in the real binary, against
// the fake platform: the bulk certificate update with its JSON list (patch and full
// mode, the emptied list, bad lists refused before any call), the one-call certificate
// list, the federation activated by --federation-id and the deprecated federation flags'
// warnings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "quorix/common/v1/operation.pb.h"
#include "quorix/iam/v1/federation.pb.h"
#include "quorix/iam/v1/federation_certificate.pb.h"
#include "quorix/iam/v1/federation_certificate_service.pb.h"
#include "quorix/iam/v1/federation_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::iam::v1::federations_e2e {
namespace {

namespace pb = ::quorix::iam::v1;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kProject[] = "project-e00iam0002";
constexpr char kFederation[] = "federation-e00f1";
constexpr char kCertificate[] = "federationcertificate-e00c1";
constexpr char kCertificates[] = "/quorix.iam.v1.FederationCertificateService/";
constexpr char kFederations[] = "/quorix.iam.v1.FederationService/";

std::string Method(const char* service, const char* name) { return std::string(service) + name; }

// A finished operation over `resource_id`.
::quorix::common::v1::Operation DoneOperation(const std::string& id,
                                              const std::string& resource_id) {
  ::quorix::common::v1::Operation op;
  op.set_id(id);
  op.set_resource_id(resource_id);
  op.mutable_created_at()->set_seconds(1765900000);
  op.mutable_status();
  return op;
}

class FederationsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    pb::FederationCertificate cert;
    cert.mutable_metadata()->set_id(kCertificate);
    cert.mutable_metadata()->set_parent_id(kFederation);
    cert.mutable_spec()->set_description("rotated in december");
    platform_->Put(cert);
    pb::Federation federation;
    federation.mutable_metadata()->set_id(kFederation);
    federation.mutable_metadata()->set_parent_id(kProject);
    federation.mutable_metadata()->set_name("corporate-sso");
    federation.mutable_spec()->mutable_saml_settings()->set_sso_url("https://idp.example/sso");
    platform_->Put(federation);
  }

  e2e::RunResult Run(const std::vector<std::string>& args) {
    return cli_.Run(e2e::Words({"iam"}, args));
  }

  // The X-ResetMask values of the one bulk update sent.
  std::vector<std::string> BulkResetMasks() {
    return ResetMasks(Method(kCertificates, "UpdateBulk"));
  }

  void ScriptBulk() {
    platform_->Respond(Method(kCertificates, "UpdateBulk"),
                       DoneOperation("operation-e00bulk", kCertificate));
  }
};

TEST_F(FederationsTest, UpdateBulkSendsTheJsonListAndPrintsTheCertificateItsOperationNames) {
  ScriptBulk();
  e2e::RunResult r =
      Run({"federation-certificate", "update-bulk", "--federation-id", kFederation, "--updates",
           R"([{"metadata":{"id":"federationcertificate-e00c1","name":"kept"},)"
           R"("spec":{"description":"rotated in december"}},)"
           R"({"spec":{"data":"-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----"}}])",
           "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"description\": \"rotated in december\""))
      << "the certificate, not the operation: " << r.out;
  EXPECT_THAT(r.err, HasSubstr("waiting for operation \"operation-e00bulk\" over resource "
                               "\"federationcertificate-e00c1\" to complete"));

  auto sent =
      OnlyRequest<pb::UpdateBulkFederationCertificateRequest>(Method(kCertificates, "UpdateBulk"));
  EXPECT_EQ(sent.federation_id(), kFederation);
  ASSERT_EQ(sent.updates_size(), 2);
  EXPECT_EQ(sent.updates(0).metadata().id(), kCertificate);
  EXPECT_EQ(sent.updates(0).metadata().name(), "kept");
  EXPECT_FALSE(sent.updates(1).has_metadata()) << "a new certificate";
  EXPECT_THAT(sent.updates(1).spec().data(), HasSubstr("BEGIN CERTIFICATE"));
  // Patch mode by default: the command's own mask, empty as nothing is reset.
  EXPECT_THAT(BulkResetMasks(), ::testing::ElementsAre(""));
  // Nothing was read before the call: the request names no certificate.
  auto get = OnlyRequest<pb::GetFederationCertificateRequest>(Method(kCertificates, "Get"));
  EXPECT_EQ(get.id(), kCertificate);
}

TEST_F(FederationsTest, AnEmptiedListGoesOutEmptyAndInTheResetMask) {
  for (const char* empty : {"[]", ""}) {
    platform_->ClearCalls();
    ScriptBulk();
    e2e::RunResult r = Run({"federation-certificate", "update-bulk", "--federation-id", kFederation,
                            "--updates", empty, "--async"});
    ASSERT_EQ(r.exit_code, 0) << "--updates '" << empty << "': " << r.err;
    EXPECT_EQ(r.out, "operation-e00bulk\n");
    auto sent = OnlyRequest<pb::UpdateBulkFederationCertificateRequest>(
        Method(kCertificates, "UpdateBulk"));
    EXPECT_EQ(sent.updates_size(), 0);
    EXPECT_THAT(BulkResetMasks(), ::testing::ElementsAre("updates")) << empty;
  }
  // Not given at all: the flags reset nothing.
  platform_->ClearCalls();
  ScriptBulk();
  e2e::RunResult r =
      Run({"federation-certificate", "update-bulk", "--federation-id", kFederation, "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(BulkResetMasks(), ::testing::ElementsAre(""));
}

TEST_F(FederationsTest, UpdateBulkRefusesBadListsAndArgumentsBeforeAnyCall) {
  struct Row {
    std::vector<std::string> args;
    int exit_code;
    const char* err;
  };
  const Row rows[] = {
      {{"--updates", "not json"}, 2, "read protojson from --updates"},
      {{"--updates", R"({"spec":{}})"},
       2,
       "read protojson from --updates: the value is not a JSON list"},
      {{"--updates", R"([{"spec":{"nope":1}}])"}, 2, "read protojson from --updates"},
      {{"a", "b"}, 2, "accepts at most 1 arg(s), received 2"},
      {{"--id", kCertificate}, 2, "unknown flag --id"},
      {{"--diff"}, 2, "unknown flag --diff"},
      {{"--patch", "--full"}, 3, "please use '--patch=true'"},
      {{"--clear-mask", ""}, 2, "parse --clear-mask: mask path #1 is empty"},
  };
  for (const Row& row : rows) {
    e2e::RunResult r = Run(e2e::Words({"federation-certificate", "update-bulk"}, row.args));
    EXPECT_EQ(r.exit_code, row.exit_code) << row.args[0] << ": " << r.err;
    EXPECT_THAT(r.err, HasSubstr(row.err)) << row.args[0];
  }
  EXPECT_TRUE(platform_->Calls().empty());

  // One argument that reads as an ID is not the command's: it takes none, so the word is
  // refused before anything is sent.
  ScriptBulk();
  e2e::RunResult r = Run({"federation-certificate", "update-bulk", kCertificate, "--federation-id",
                          kFederation, "--async"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(r.err, std::string("Error: unexpected argument \"") + kCertificate +
                       "\": update-bulk takes no ID, only input data (json or yaml); use "
                       "--federation-id\n");
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(FederationsTest, UpdateBulkFromAFileRunsInFullModeUnlessPatchIsAsked) {
  const std::string file = cli_.HomePath("bulk.json");
  std::ofstream(file) << R"({"federation_id":"federation-e00f1",)"
                      << R"("updates":[{"metadata":{"id":"federationcertificate-e00c1"},)"
                      << R"("spec":{"description":"from a file"}}]})";
  ScriptBulk();
  e2e::RunResult r = Run({"federation-certificate", "update-bulk", "--file", file, "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent =
      OnlyRequest<pb::UpdateBulkFederationCertificateRequest>(Method(kCertificates, "UpdateBulk"));
  EXPECT_EQ(sent.federation_id(), kFederation);
  ASSERT_EQ(sent.updates_size(), 1);
  EXPECT_EQ(sent.updates(0).spec().description(), "from a file");
  // Full mode: the client's mask of what the request leaves empty, so not the ID it sets.
  std::vector<std::string> masks = BulkResetMasks();
  ASSERT_EQ(masks.size(), 1u);
  EXPECT_THAT(masks[0], Not(HasSubstr("federation_id")));

  // Patch mode: the input's own keys are in the mask.
  platform_->ClearCalls();
  ScriptBulk();
  r = Run({"federation-certificate", "update-bulk", "--file", file, "--patch", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  masks = BulkResetMasks();
  ASSERT_EQ(masks.size(), 1u);
  EXPECT_THAT(masks[0], HasSubstr("federation_id"));

  // A flag takes the place of the input's value.
  platform_->ClearCalls();
  ScriptBulk();
  r = Run({"federation-certificate", "update-bulk", "--file", file, "--updates", "[]", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(
      OnlyRequest<pb::UpdateBulkFederationCertificateRequest>(Method(kCertificates, "UpdateBulk"))
          .updates_size(),
      0);
}

TEST_F(FederationsTest, UpdateBulkInValidateOnlyModeSendsNothing) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only":true})");
  e2e::RunResult r = Run({"federation-certificate", "update-bulk", "--federation-id", kFederation,
                          "--updates", R"([{"spec":{"description":"d"}}])"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(FederationsTest, ListByFederationMakesOneCallAndPrintsItsToken) {
  pb::ListFederationCertificateResponse page;
  page.add_items()->mutable_metadata()->set_id(kCertificate);
  page.set_next_page_token("token-2");
  platform_->Respond(Method(kCertificates, "ListByFederation"), page);
  e2e::RunResult r = Run({"federation-certificate", "list-by-federation", "--federation-id",
                          kFederation, "--page-token", "token-1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"token-2\""));
  auto sent = OnlyRequest<pb::ListFederationCertificateByFederationRequest>(
      Method(kCertificates, "ListByFederation"));
  EXPECT_EQ(sent.federation_id(), kFederation);
  EXPECT_EQ(sent.page_token(), "token-1");
  EXPECT_EQ(sent.page_size(), 0);

  r = Run({"federation-certificate", "list-by-federation", "--all"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("unknown flag --all"));
}

TEST_F(FederationsTest, ActivateNamesTheFederationByItsFlagAndPrintsItAfterwards) {
  platform_->Respond(Method(kFederations, "Activate"),
                     DoneOperation("operation-e00act", kFederation));
  e2e::RunResult r =
      Run({"federation", "activate", "--federation-id", kFederation, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"name\": \"corporate-sso\"")) << "the federation: " << r.out;
  EXPECT_EQ(
      OnlyRequest<pb::ActivateFederationRequest>(Method(kFederations, "Activate")).federation_id(),
      kFederation);
  EXPECT_EQ(OnlyRequest<pb::GetFederationRequest>(Method(kFederations, "Get")).id(), kFederation);

  // A positional word is no federation ID: it is refused, naming the flag that takes one,
  // and nothing is sent.
  platform_->ClearCalls();
  r = Run({"federation", "deactivate", kFederation, "--format", "json"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(r.err, std::string("Error: unexpected argument \"") + kFederation +
                       "\": deactivate takes no ID, only input data (json or yaml); use "
                       "--federation-id\n");
  EXPECT_TRUE(platform_->Calls().empty());
}

// The deprecated fields are what the service receives from the deprecated flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
TEST_F(FederationsTest, DeprecatedFlagsWarnOnceInOneWarningAndAreStillSent) {
  e2e::RunResult r =
      Run({"federation", "create", "--name", "sso", "--active=false", "--saml-settings-sso-url",
           "https://idp.example/sso", "--saml-settings-idp-issuer", "urn:idp", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("--active flag is deprecated. 'active' field ignored. Use "
                               "'Activate/Deactivate' methods to manage federation state. A newly "
                               "created federation is always active by default.\n"));
  auto created = OnlyRequest<pb::CreateFederationRequest>(Method(kFederations, "Create"));
  EXPECT_FALSE(created.spec().active());
  EXPECT_EQ(created.spec().saml_settings().sso_url(), "https://idp.example/sso");
  EXPECT_EQ(created.spec().saml_settings().idp_issuer(), "urn:idp");
  EXPECT_EQ(created.metadata().parent_id(), kProject);
  EXPECT_THAT(r.out, HasSubstr("\"name\": \"sso\""));

  r = Run({"federation", "update", kFederation, "--active", "--status-state", "inactive",
           "--status-users-count", "3", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string lines =
      "--active flag is deprecated. 'active' field ignored. Use 'Activate/Deactivate' methods "
      "to manage federation state. A newly created federation is always active by default.\n"
      "--status-state flag is deprecated. 'status' is ignored for update requests.\n"
      "--status-users-count flag is deprecated. 'status' is ignored for update requests.";
  EXPECT_THAT(r.err, HasSubstr(lines)) << r.err;
  auto updated = OnlyRequest<pb::UpdateFederationRequest>(Method(kFederations, "Update"));
  EXPECT_TRUE(updated.spec().active());
  EXPECT_EQ(updated.status().state(), pb::FederationStatus::INACTIVE);
  EXPECT_EQ(updated.status().users_count(), 3);
  EXPECT_EQ(updated.metadata().id(), kFederation);

  // A rename alone touches neither the `spec` nor the `status` message, and warns of nothing.
  platform_->ClearCalls();
  r = Run({"federation", "update", kFederation, "--name", "renamed", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, Not(HasSubstr("deprecated")));
  updated = OnlyRequest<pb::UpdateFederationRequest>(Method(kFederations, "Update"));
  EXPECT_FALSE(updated.has_spec());
  EXPECT_FALSE(updated.has_status());
  EXPECT_EQ(updated.metadata().name(), "renamed");
}
#pragma GCC diagnostic pop

}  // namespace
}  // namespace quorix::cli::generated::iam::v1::federations_e2e
