// The " [id]" rule that follows the request's `--id` flag, on test recipes over the schemas
// of the packages that will use it: IAM v1 (a string `id`, a `federation_id`, metadata in
// creates, updates and a static key's issue, an update-bulk without metadata), storage v1
// (purge, undelete, stop, resume) and managed Kubernetes v1 (upgrade, preflight check).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cli/core/command.h"
#include "cli/engine/method_command.h"
#include "cli/engine/testing/test_group.h"
#include "cli/engine/version_group.h"
#include "quorix/de8v/v1/node_group_service.pb.h"
#include "quorix/iam/v1/auth_public_key_service.pb.h"
#include "quorix/iam/v1/federation_certificate_service.pb.h"
#include "quorix/iam/v1/federation_service.pb.h"
#include "quorix/iam/v1/static_key_service.pb.h"
#include "quorix/storage/v1/bucket_service.pb.h"
#include "quorix/storage/v1/transfer_service.pb.h"
#include "vosdk/services/quorix/de8v/v1/services.h"
#include "vosdk/services/quorix/iam/v1/services.h"
#include "vosdk/services/quorix/storage/v1/services.h"

namespace quorix::cli::engine {
namespace {

using ::testing::IsSupersetOf;
using ::testing::UnorderedElementsAreArray;

constexpr PackageProfile kIdFlagProfile{.id_argument = IdArgument::kIdFlag};

using testing::MethodTable;

struct Case {
  const char* name;
  ServiceRecipe service;
  MethodTable methods;
  /// The use lines of the method commands (the group lists them sorted by name).
  std::vector<std::string> uses;
};

const Case kCases[] = {
    {"auth public keys",
     {.service = "quorix.iam.v1.AuthPublicKeyService",
      .anchor = &quorix::iam::v1::GetAuthPublicKeyRequest::descriptor},
     &vosdk::services::iam::v1::Methods,
     {"create", "get [id]", "list", "list-by-account", "update [id]", "activate [id]",
      "deactivate [id]", "delete [id]"}},
    // Activation names the federation by `federation_id`: no --id, so no [id].
    {"federations",
     {.service = "quorix.iam.v1.FederationService",
      .anchor = &quorix::iam::v1::GetFederationRequest::descriptor},
     &vosdk::services::iam::v1::Methods,
     {"create", "get [id]", "get-by-name", "list", "update [id]", "activate", "deactivate",
      "delete [id]"}},
    {"federation certificates",
     {.service = "quorix.iam.v1.FederationCertificateService",
      .anchor = &quorix::iam::v1::GetFederationCertificateRequest::descriptor},
     &vosdk::services::iam::v1::Methods,
     {"create", "get [id]", "list-by-federation", "update [id]", "update-bulk", "delete [id]"}},
    // An issue is no create: its metadata.id has a flag.
    {"static keys",
     {.service = "quorix.iam.v1.StaticKeyService",
      .anchor = &quorix::iam::v1::GetStaticKeyRequest::descriptor},
     &vosdk::services::iam::v1::Methods,
     {"issue [id]", "list", "get [id]", "get-by-name", "delete [id]", "find", "revoke"}},
    {"buckets",
     {.service = "quorix.storage.v1.BucketService",
      .anchor = &quorix::storage::v1::GetBucketRequest::descriptor},
     &vosdk::services::storage::v1::Methods,
     {"get [id]", "get-by-name", "list", "list-with-filter", "create", "update [id]", "delete [id]",
      "purge [id]", "undelete [id]"}},
    {"transfers",
     {.service = "quorix.storage.v1.TransferService",
      .anchor = &quorix::storage::v1::GetTransferRequest::descriptor},
     &vosdk::services::storage::v1::Methods,
     {"get [id]", "get-by-name", "list", "create", "update [id]", "stop [id]", "resume [id]",
      "delete [id]", "get-iteration-history"}},
    {"node groups",
     {.service = "quorix.de8v.v1.NodeGroupService",
      .anchor = &quorix::de8v::v1::GetNodeGroupRequest::descriptor},
     &vosdk::services::de8v::v1::Methods,
     {"get [id]", "get-by-name", "list", "create", "update [id]", "delete [id]", "upgrade [id]",
      "preflight-check [id]", "get-compatibility-matrix"}},
};

using Group = testing::TestGroup;

TEST(IdFlagRuleTest, UseLinesOfThePackagesThatUseIt) {
  for (const Case& c : kCases) {
    Group g(kIdFlagProfile, c.service, c.methods);
    std::vector<std::string> uses;
    for (Command* m : g.Methods()) uses.emplace_back(m->Use());
    EXPECT_THAT(uses, UnorderedElementsAreArray(c.uses)) << c.name;
  }
}

// What the use line promises is what the request offers: " [id]" exactly on the commands
// with an --id flag, whatever the flavour.
TEST(IdFlagRuleTest, AnIdArgumentExactlyWhereTheCommandHasAnIdFlag) {
  int with_id = 0;
  for (const Case& c : kCases) {
    Group g(kIdFlagProfile, c.service, c.methods);
    for (Command* m : g.Methods()) {
      const bool takes_id = m->Use().ends_with(" [id]");
      EXPECT_EQ(takes_id, m->Flags().Lookup("id") != nullptr) << c.name << ": " << m->Use();
      with_id += takes_id ? 1 : 0;
    }
  }
  EXPECT_GT(with_id, 25);
}

TEST(IdFlagRuleTest, AnIdArgumentAllowsTheIdAndTheInput) {
  Group buckets(kIdFlagProfile, kCases[4].service, kCases[4].methods);
  for (Command* m : buckets.Methods()) {
    const std::vector<std::string> two = {"storagebucket-e00b1", "{}"};
    const std::vector<std::string> three = {"storagebucket-e00b1", "{}", "x"};
    if (m->Use() == "purge [id]") {
      EXPECT_TRUE(m->ValidateArgs(two));
      Status s = m->ValidateArgs(three);
      ASSERT_FALSE(s);
      EXPECT_EQ(s.error().Message(), "accepts at most 2 arg(s), received 3");
    }
    if (m->Use() == "list-with-filter") {
      Status s = m->ValidateArgs(two);
      ASSERT_FALSE(s);
      EXPECT_EQ(s.error().Message(), "accepts at most 1 arg(s), received 2");
    }
  }
}

// The rules by name stay as they were over the same schemas: purge and activate take no ID.
TEST(IdFlagRuleTest, TheRulesByNameKeepTheirMethods) {
  const PackageProfile by_name{};
  const PackageProfile start_stop{.id_argument = IdArgument::kGetUpdateDeleteStartStop};
  Group buckets(by_name, kCases[4].service, kCases[4].methods);
  std::vector<std::string> uses;
  for (Command* m : buckets.Methods()) uses.emplace_back(m->Use());
  EXPECT_THAT(uses, IsSupersetOf({"get [id]", "update [id]", "delete [id]", "purge", "undelete"}));
  Group transfers(start_stop, kCases[5].service, kCases[5].methods);
  uses.clear();
  for (Command* m : transfers.Methods()) uses.emplace_back(m->Use());
  EXPECT_THAT(uses, IsSupersetOf({"stop [id]", "resume", "get-iteration-history"}));
}

}  // namespace
}  // namespace quorix::cli::engine
