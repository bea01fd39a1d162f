// The IAM v1 commands as the engine builds them from the schema and the recipe: the
// tree, the deprecated access-key group, per command its use line, texts and argument
// check, and golden files of every command's flags, request schema and old-help block.
#include <gmock/gmock.h>
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/request_flags.h"
#include "cli/engine/version_group.h"
#include "cli/flags/enum_flag.h"
#include "cli/packages/iam/v1/recipe.h"
#include "cli/packages/iam/v1/testing/test_support.h"
#include "quorix/annotations.pb.h"
#include "quorix/iam/v1/access_key.pb.h"
#include "quorix/iam/v1/access_key_service.pb.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::iam::v1 {
namespace {

using ::quorix::testing::ExpectAtMostArgs;
using ::quorix::testing::FlagAnnotation;
using ::quorix::testing::FlagNames;
using ::quorix::testing::Golden;
using ::quorix::testing::SourceTreePath;
using test_support::CommandRow;
using test_support::GoldenName;
using test_support::kAsyncOperation;
using test_support::kAsyncResource;
using test_support::TestData;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class IamV1Test : public test_support::IamV1TreeTest {};

TEST_F(IamV1Test, TheTreeHoldsTheGroupsAndTheirCommands) {
  EXPECT_EQ(v1_->Name(), "v1");
  EXPECT_THAT(Names(*v1_),
              ElementsAre("access-key", "access-permit", "auth-public-key", "federated-credentials",
                          "federation", "federation-certificate", "group", "group-membership",
                          "invitation", "profile", "project", "service-account",
                          "session-management", "static-key", "tenant", "tenant-user-account",
                          "tenant-user-account-with-attributes", "token-exchange"));
  // Help lists a group's commands by name, whatever the order they were attached in.
  EXPECT_THAT(
      Names(Find({"access-key"})),
      ElementsAre("activate", "create", "deactivate", "delete", "get-by-aws-id", "get-by-id",
                  "get-secret-once", "list", "list-by-account", "operation", "update"));
  EXPECT_THAT(Names(Find({"access-permit"})),
              ElementsAre("create", "delete", "get", "list", "operation"));
  EXPECT_THAT(Names(Find({"auth-public-key"})),
              ElementsAre("activate", "create", "deactivate", "delete", "edit", "get", "list",
                          "list-by-account", "operation", "update"));
  EXPECT_THAT(Names(Find({"federated-credentials"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list",
                          "operation", "update"));
  for (const char* group :
       {"access-key", "access-permit", "auth-public-key", "federated-credentials"}) {
    Command& g = Find({group});
    EXPECT_EQ(g.Annotation(kQuorixServiceCommand), "true") << group;
    EXPECT_EQ(g.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands) << group;
    EXPECT_EQ(g.Annotation(kNonlocalAliasesUnprocessed), "") << group;
    EXPECT_THAT(Names(Find({group, "operation"})), ElementsAre("get", "list", "wait")) << group;
  }
}

TEST_F(IamV1Test, OnlyTheAccessKeyAndFederatedCredentialsGroupsHaveAShort) {
  EXPECT_EQ(Find({"access-key"}).Short(), "Access keys management [deprecated].");
  EXPECT_EQ(Find({"federated-credentials"}).Short(),
            "[PUBLIC PREVIEW]\n"
            "The federated credentials feature is currently fully available with Quorix Managed "
            "Kubernetes issuers.\n"
            "Custom external credentials providers are available only for early adopters.\n"
            "Contact the support team to check whether this feature is available for your "
            "tenant.\n"
            "Alternatively, you can use them in conjunction with local JWK set storage without "
            "limitations.");
  EXPECT_EQ(Find({"access-permit"}).Short(), "");
  EXPECT_EQ(Find({"auth-public-key"}).Short(), "");
  EXPECT_EQ(Find({"access-permit", "operation"}).Short(),
            "Manage operations for AccessPermit service.");
}

TEST_F(IamV1Test, TheAccessKeyGroupIsDeprecatedAsTheSchemaSays) {
  Command& group = Find({"access-key"});
  EXPECT_EQ(group.Annotation("deprecated"),
            "Command access-key is deprecated and will be removed on 2027-02-01. Please use the "
            "'iam v2 access-key' command instead. All existing keys remain accessible through the "
            "new command.");
  // The recipe states the record because the tree is built without descriptors; it must be
  // the schema's own.
  const auto& options = ::quorix::iam::v1::GetAccessKeyByIdRequest::descriptor()
                            ->file()
                            ->FindServiceByName("AccessKeyService")
                            ->options();
  ASSERT_TRUE(options.HasExtension(::quorix::service_deprecation_details));
  std::string schema;
  ASSERT_TRUE(google::protobuf::util::MessageToJsonString(
                  options.GetExtension(::quorix::service_deprecation_details), &schema)
                  .ok());
  EXPECT_EQ(group.Annotation("deprecation_details"), schema);
  // Nothing below the group is marked itself: its warning is the group's.
  for (const auto& child : group.Commands())
    EXPECT_FALSE(child->Annotation("deprecated").has_value()) << child->Name();
  for (const char* other : {"access-permit", "auth-public-key", "federated-credentials"})
    EXPECT_FALSE(Find({other}).Annotation("deprecated").has_value()) << other;
}

std::vector<CommandRow> MethodRows() {
  return {
      {{"access-key", "create"}, "create", 1, ""},
      {{"access-key", "list"}, "list", 1, ""},
      {{"access-key", "list-by-account"}, "list-by-account", 1, ""},
      {{"access-key", "update"}, "update [id]", 2, ""},
      {{"access-key", "get-by-id"}, "get-by-id [id]", 2, ""},
      {{"access-key", "get-by-aws-id"}, "get-by-aws-id", 1, ""},
      {{"access-key", "get-secret-once"}, "get-secret-once [id]", 2, ""},
      {{"access-key", "activate"}, "activate", 1, ""},
      {{"access-key", "deactivate"}, "deactivate", 1, ""},
      {{"access-key", "delete"}, "delete", 1, ""},
      {{"access-permit", "create"},
       "create",
       1,
       "Creates access permit for provided resource with provided role.\n"
       "Subject of access permit is also a parent of access permit.\n"
       "If resource is unknown - NOT_FOUND will be thrown.\n"
       "If parent of subject is not from resource's hierarchy - NOT_FOUND will be thrown."},
      {{"access-permit", "list"}, "list", 1, "Lists access permits for provided parent."},
      {{"access-permit", "delete"}, "delete [id]", 2, "Delete access permit by id."},
      {{"access-permit", "get"}, "get [id]", 2, "Gets access permit by id."},
      {{"auth-public-key", "create"}, "create", 1, ""},
      {{"auth-public-key", "get"}, "get [id]", 2, ""},
      {{"auth-public-key", "list"}, "list", 1, ""},
      {{"auth-public-key", "list-by-account"}, "list-by-account", 1, ""},
      {{"auth-public-key", "update"}, "update [id]", 2, ""},
      {{"auth-public-key", "activate"}, "activate [id]", 2, ""},
      {{"auth-public-key", "deactivate"}, "deactivate [id]", 2, ""},
      {{"auth-public-key", "delete"}, "delete [id]", 2, ""},
      {{"federated-credentials", "get"},
       "get [id]",
       2,
       "Retrieves information about federated credentials by ID."},
      {{"federated-credentials", "get-by-name"},
       "get-by-name",
       1,
       "Retrieves information about federated credentials by name and parent container."},
      {{"federated-credentials", "list"},
       "list",
       1,
       "Lists federated credentials by parent container."},
      {{"federated-credentials", "create"}, "create", 1, "Creates federated credentials."},
      {{"federated-credentials", "update"}, "update [id]", 2, "Updates federated credentials."},
      {{"federated-credentials", "delete"}, "delete [id]", 2, "Deletes federated credentials."},
  };
}

TEST_F(IamV1Test, MethodCommandsAsTheSchemaAndTheRecipeDescribeThem) {
  for (const CommandRow& row : MethodRows()) {
    Command& cmd = Find(row.path);
    const std::string where = cmd.CommandPath();
    test_support::ExpectMethodCommand(cmd, row);

    quorix::testing::ExpectMethodAnnotationKeys(cmd);
    EXPECT_EQ(cmd.Annotation(kFlagAliases), "null") << where;
    test_support::ExpectSchemaGolden(cmd, row.path);
  }
}

TEST_F(IamV1Test, EditAndOperationCommandsOfEveryGroup) {
  const std::vector<std::vector<std::string>> paths = {
      {"auth-public-key", "edit"},
      {"federated-credentials", "edit"},
      {"federated-credentials", "edit-by-name"},
  };
  for (const auto& path : paths) {
    Command& cmd = Find(path);
    const std::string flags = quorix::testing::FlagsText(cmd);
    EXPECT_EQ(flags, Golden(TestData(), GoldenName(path, ".flags.txt"), flags))
        << cmd.CommandPath();
    EXPECT_TRUE(cmd.Annotations().empty()) << cmd.CommandPath();
  }
  ExpectAtMostArgs(Find({"auth-public-key", "edit"}), 1);
  for (const char* group :
       {"access-key", "access-permit", "auth-public-key", "federated-credentials"}) {
    for (const char* op : {"get", "list", "wait"}) {
      const std::vector<std::string> path = {group, "operation", op};
      Command& cmd = Find(path);
      const std::string flags = quorix::testing::FlagsText(cmd);
      EXPECT_EQ(flags, Golden(TestData(), GoldenName(path, ".flags.txt"), flags))
          << cmd.CommandPath();
    }
  }
}

TEST_F(IamV1Test, AsyncTellsWhetherTheRunEndsInTheResourceOrTheOperation) {
  struct Row {
    std::vector<std::string> path;
    const char* usage;
  };
  const Row rows[] = {
      // The access-key service has no Get: every operation ends in the operation itself.
      {{"access-key", "create"}, kAsyncOperation},
      {{"access-key", "update"}, kAsyncOperation},
      {{"access-key", "activate"}, kAsyncOperation},
      {{"access-key", "delete"}, kAsyncOperation},
      {{"access-permit", "create"}, kAsyncResource},
      {{"access-permit", "delete"}, kAsyncOperation},
      {{"auth-public-key", "create"}, kAsyncResource},
      {{"auth-public-key", "update"}, kAsyncResource},
      {{"auth-public-key", "activate"}, kAsyncResource},
      {{"auth-public-key", "deactivate"}, kAsyncResource},
      {{"auth-public-key", "delete"}, kAsyncOperation},
      {{"federated-credentials", "create"}, kAsyncResource},
      {{"federated-credentials", "delete"}, kAsyncOperation},
  };
  for (const Row& row : rows) {
    Command& cmd = Find(row.path);
    const flags::Flag* async = cmd.Flags().Lookup("async");
    ASSERT_NE(async, nullptr) << cmd.CommandPath();
    EXPECT_EQ(async->Usage(), row.usage) << cmd.CommandPath();
  }
}

TEST_F(IamV1Test, TheAccessKeyUpdateHasNeitherDiffNorLabelEdits) {
  // Both start from the current key, which this service cannot read.
  EXPECT_THAT(FlagNames(Find({"access-key", "update"})),
              ElementsAre("patch", "full", "clear-mask", "async", "id", "parent-id", "name",
                          "resource-version", "labels", "description"));
  EXPECT_THAT(
      FlagNames(Find({"auth-public-key", "update"})),
      ElementsAre("patch", "full", "clear-mask", "diff", "async", "id", "parent-id", "name",
                  "resource-version", "labels", "labels-add", "labels-remove", "description"));
}

TEST_F(IamV1Test, TheKeyIdentityOneofOfTheAccessKeyActions) {
  for (const char* action : {"activate", "deactivate", "delete"}) {
    Command& cmd = Find({"access-key", action});
    EXPECT_THAT(FlagNames(cmd), ElementsAre("async", "id-id", "id-aws-access-key-id")) << action;
    EXPECT_THAT(FlagAnnotation(cmd, "id-id", "quorix_annotation_mutually_exclusive_flag"),
                ElementsAre("id-aws-access-key-id"));
    EXPECT_THAT(
        FlagAnnotation(cmd, "id-aws-access-key-id", "quorix_annotation_mutually_exclusive_flag"),
        ElementsAre("id-id"));
    EXPECT_THAT(FlagAnnotation(cmd, "id-id", "quorix_annotation_required_flag"), IsEmpty());
    EXPECT_EQ(quorix::testing::HelpBlock(cmd),
              "  Id:\n"
              "    Identity one of:\n"
              "      --id-id <value> (string)\n"
              "    or:\n"
              "      --id-aws-access-key-id <value> (string)\n")
        << action;
  }
}

TEST_F(IamV1Test, TheOnlyMemberOfAOneofExcludesNothing) {
  for (const char* cmd : {"create", "update"}) {
    Command& c = Find({"federated-credentials", cmd});
    for (const char* flag : {"oidc-provider-issuer-url", "oidc-provider-jwk-set-json"}) {
      EXPECT_FALSE(quorix::testing::FlagAnnotations(c, flag).contains(
          "quorix_annotation_mutually_exclusive_flag"))
          << cmd << " --" << flag;
    }
  }
}

TEST_F(IamV1Test, RequiredMarksFollowTheSchemaOutsideUpdates) {
  struct Row {
    std::vector<std::string> path;
    std::vector<std::string> required;
  };
  const Row rows[] = {
      {{"access-key", "create"}, {"parent-id"}},
      {{"access-key", "update"}, {}},
      {{"access-key", "list"}, {}},
      {{"access-permit", "create"}, {"parent-id"}},
      {{"auth-public-key", "create"}, {"parent-id"}},
      {{"auth-public-key", "update"}, {}},
      {{"federated-credentials", "create"},
       {"parent-id", "subject-id", "oidc-provider-issuer-url"}},
      {{"federated-credentials", "update"}, {}},
      {{"federated-credentials", "get"}, {"id"}},
      {{"federated-credentials", "get-by-name"}, {"parent-id", "name"}},
      {{"federated-credentials", "list"}, {"parent-id"}},
  };
  for (const Row& row : rows) {
    Command& cmd = Find(row.path);
    std::vector<std::string> marked;
    for (const std::string& name : FlagNames(cmd)) {
      if (!FlagAnnotation(cmd, name, "quorix_annotation_required_flag").empty())
        marked.push_back(name);
    }
    EXPECT_THAT(marked, ::testing::UnorderedElementsAreArray(row.required)) << cmd.CommandPath();
  }
}

TEST_F(IamV1Test, ExamplesComeFromTheRecipe) {
  EXPECT_THAT(std::string(Find({"access-key", "create"}).Example()),
              HasSubstr("export SECRET_ACCESS_KEY=$(quorix iam access-key get-secret-once \\\n"
                        "  --id $ACCESS_KEY_ID --format json \\\n  | jq -r '.secret')\n```"));
  const std::string permit(Find({"access-permit", "create"}).Example());
  EXPECT_EQ(std::count(permit.begin(), permit.end(), '\n') + 1, 40);
  EXPECT_FALSE(permit.ends_with("\n"));
  EXPECT_EQ(Find({"access-permit", "get"}).Example(), "");
  EXPECT_THAT(std::string(Find({"auth-public-key", "list-by-account"}).Example()),
              HasSubstr("--account-service-account-id <service_account_ID> \\\n"));
  for (const char* cmd : {"get", "get-by-name", "list", "create", "update", "delete"})
    EXPECT_EQ(Find({"federated-credentials", cmd}).Example(), "") << cmd;
}

// The package names enum values without their enum's prefix. Its request flags offer no
// prefixed value today, so the rule is shown on one of its own enums.
TEST_F(IamV1Test, EnumValuesLoseTheirEnumsPrefix) {
  std::unique_ptr<engine::RequestFlags> rf =
      engine::RequestFlags::Build(*::quorix::iam::v1::AccessKeyStatus::descriptor(),
                                  *Recipe().profile, engine::FieldSelection::kAll);
  std::vector<const engine::FlagField*> enums = rf->EnumFields();
  ASSERT_EQ(enums.size(), 1u);
  EXPECT_EQ(enums[0]->enum_value->PossibleValues(),
            "unspecified|active|inactive|expired|deleting|deleted");
}

}  // namespace
}  // namespace quorix::cli::generated::iam::v1
