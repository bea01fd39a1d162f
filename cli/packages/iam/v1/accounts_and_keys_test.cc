// The IAM v1 profile, project, service-account, session-management, static-key, tenant,
// tenant-user-account and token-exchange commands as the engine builds them: per command
// its use line, texts and argument check, golden files of its flags, request schema and
// old-help block, the two deprecated groups, the profile's `whoami`, the static key's
// one-call issue and its revoke ending with the operation, and the oneof of the revoke.
#include <gmock/gmock.h>
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/iam/v1/recipe.h"
#include "cli/packages/iam/v1/testing/test_support.h"
#include "quorix/annotations.pb.h"
#include "quorix/iam/v1/project_service.pb.h"
#include "quorix/iam/v1/tenant_service.pb.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::iam::v1::accounts_and_keys {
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
using test_support::kEditByNameShort;
using test_support::kEditShort;
using test_support::TestData;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class AccountsAndKeysTest : public test_support::IamV1TreeTest {};

TEST_F(AccountsAndKeysTest, EachGroupHoldsItsServicesCommands) {
  struct Row {
    const char* group;
    std::vector<std::string> commands;  // as help lists them, by name
    bool operations;
  };
  const Row rows[] = {
      {"profile", {"get"}, false},
      {"project",
       {"create", "edit", "edit-by-name", "get", "get-by-name", "list", "operation", "update"},
       true},
      {"service-account",
       {"create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list", "operation",
        "update"},
       true},
      {"session-management", {"revoke"}, false},
      // No Update: no edit.
      {"static-key",
       {"delete", "find", "get", "get-by-name", "issue", "list", "operation", "revoke"},
       true},
      {"tenant", {"get", "list"}, false},
      {"tenant-user-account", {"block", "get", "list", "operation", "unblock"}, true},
      {"tenant-user-account-with-attributes", {"get", "list"}, false},
      {"token-exchange", {"exchange"}, false},
  };
  for (const Row& row : rows) {
    Command& g = Find({row.group});
    EXPECT_EQ(Names(g), row.commands) << row.group;
    EXPECT_EQ(g.Short(), "") << row.group;
    EXPECT_EQ(g.Annotation(kQuorixServiceCommand), "true") << row.group;
    EXPECT_EQ(g.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands) << row.group;
    EXPECT_EQ(g.Annotation(kNonlocalAliasesUnprocessed), "") << row.group;
    if (row.operations) {
      EXPECT_THAT(Names(Find({row.group, "operation"})), ElementsAre("get", "list", "wait"))
          << row.group;
    }
  }
  EXPECT_EQ(Find({"project", "operation"}).Short(), "Manage operations for Project service.");
  EXPECT_EQ(Find({"service-account", "operation"}).Short(),
            "Manage operations for ServiceAccount service.");
  EXPECT_EQ(Find({"static-key", "operation"}).Short(), "Manage operations for StaticKey service.");
  EXPECT_EQ(Find({"tenant-user-account", "operation"}).Short(),
            "Manage operations for TenantUserAccount service.");
}

TEST_F(AccountsAndKeysTest, ProjectAndTenantGroupsCarryTheSchemasDeprecation) {
  struct Row {
    const char* group;
    const google::protobuf::ServiceDescriptor* service;
    const char* sentence;
  };
  const Row rows[] = {
      {"project",
       ::quorix::iam::v1::GetProjectRequest::descriptor()->file()->FindServiceByName(
           "ProjectService"),
       "Command project is deprecated and will be removed on 2026-12-16. Please use the 'iam v2 "
       "project' command instead. All projects remain accessible through the new command."},
      {"tenant",
       ::quorix::iam::v1::GetTenantRequest::descriptor()->file()->FindServiceByName(
           "TenantService"),
       "Command tenant is deprecated and will be removed on 2026-12-16. Please use the 'iam v2 "
       "tenant' command instead. All tenants remain accessible through the new command."},
  };
  for (const Row& row : rows) {
    Command& group = Find({row.group});
    EXPECT_EQ(group.Annotation("deprecated"), row.sentence) << row.group;
    ASSERT_NE(row.service, nullptr);
    ASSERT_TRUE(row.service->options().HasExtension(::quorix::service_deprecation_details));
    std::string schema;
    ASSERT_TRUE(
        google::protobuf::util::MessageToJsonString(
            row.service->options().GetExtension(::quorix::service_deprecation_details), &schema)
            .ok());
    EXPECT_EQ(group.Annotation("deprecation_details"), schema) << row.group;
    for (const auto& child : group.Commands())
      EXPECT_FALSE(child->Annotation("deprecated").has_value()) << child->Name();
  }
  EXPECT_EQ(Find({"tenant"}).Annotation("deprecation_details")->size(), 284u);
  for (const char* other :
       {"profile", "service-account", "session-management", "static-key", "tenant-user-account",
        "tenant-user-account-with-attributes", "token-exchange"})
    EXPECT_FALSE(Find({other}).Annotation("deprecated").has_value()) << other;
}

std::vector<CommandRow> MethodRows() {
  return {
      {{"profile", "get"}, "get", 1, "Returns the current user's profile."},
      {{"project", "create"}, "create", 1, ""},
      {{"project", "get"}, "get [id]", 2, ""},
      {{"project", "get-by-name"}, "get-by-name", 1, ""},
      {{"project", "list"}, "list", 1, ""},
      {{"project", "update"}, "update [id]", 2, ""},
      {{"service-account", "create"}, "create", 1, ""},
      {{"service-account", "get"}, "get [id]", 2, ""},
      {{"service-account", "get-by-name"}, "get-by-name", 1, ""},
      {{"service-account", "list"}, "list", 1, ""},
      {{"service-account", "update"}, "update [id]", 2, ""},
      {{"service-account", "delete"}, "delete [id]", 2, ""},
      {{"session-management", "revoke"}, "revoke", 1, "Revoke sessions/tokens."},
      {{"static-key", "issue"}, "issue [id]", 2, ""},
      {{"static-key", "list"}, "list", 1, ""},
      {{"static-key", "get"}, "get [id]", 2, ""},
      {{"static-key", "get-by-name"}, "get-by-name", 1, ""},
      {{"static-key", "delete"}, "delete [id]", 2, ""},
      {{"static-key", "find"}, "find", 1, ""},
      {{"static-key", "revoke"}, "revoke", 1, ""},
      {{"tenant", "get"}, "get [id]", 2, ""},
      {{"tenant", "list"}, "list", 1, ""},
      {{"tenant-user-account", "get"}, "get [id]", 2, ""},
      {{"tenant-user-account", "list"}, "list", 1, ""},
      {{"tenant-user-account", "block"}, "block [id]", 2, ""},
      {{"tenant-user-account", "unblock"}, "unblock [id]", 2, ""},
      {{"tenant-user-account-with-attributes", "get"}, "get [id]", 2, ""},
      {{"tenant-user-account-with-attributes", "list"}, "list", 1, ""},
      {{"token-exchange", "exchange"}, "exchange", 1, ""},
  };
}

TEST_F(AccountsAndKeysTest, MethodCommandsAsTheSchemaAndTheRecipeDescribeThem) {
  for (const CommandRow& row : MethodRows()) {
    Command& cmd = Find(row.path);
    const std::string where = cmd.CommandPath();
    test_support::ExpectMethodCommand(cmd, row);
    EXPECT_EQ(cmd.Annotation(kFlagAliases), "null") << where;
    std::vector<std::string> keys;
    for (const auto& a : cmd.Annotations()) keys.emplace_back(a.key);
    if (row.path[0] == "profile") {
      // A request without fields has no schema to show.
      EXPECT_THAT(
          keys, ElementsAre("generated_from_proto", "flag_aliases", "nonlocal_aliases_unprocessed",
                            "api_method", "quorix_help_old_template"));
      continue;
    }
    EXPECT_THAT(keys,
                ElementsAre("generated_from_proto", "flag_aliases", "nonlocal_aliases_unprocessed",
                            "api_method", "input_json_schema", "quorix_help_old_template"))
        << where;
    EXPECT_EQ(cmd.Annotation(kNonlocalAliasesUnprocessed), "") << where;
    test_support::ExpectSchemaGolden(cmd, row.path);
  }
}

TEST_F(AccountsAndKeysTest, EditAndOperationCommandsOfEveryGroup) {
  struct Row {
    std::vector<std::string> path;
    const char* short_text;
  };
  const Row edits[] = {
      {{"project", "edit"}, kEditShort},
      {{"project", "edit-by-name"}, kEditByNameShort},
      {{"service-account", "edit"}, kEditShort},
      {{"service-account", "edit-by-name"}, kEditByNameShort},
  };
  for (const Row& row : edits) {
    Command& cmd = Find(row.path);
    EXPECT_EQ(cmd.Short(), row.short_text) << cmd.CommandPath();
    const std::string flags = quorix::testing::FlagsText(cmd);
    EXPECT_EQ(flags, Golden(TestData(), GoldenName(row.path, ".flags.txt"), flags))
        << cmd.CommandPath();
    EXPECT_TRUE(cmd.Annotations().empty()) << cmd.CommandPath();
  }
  ExpectAtMostArgs(Find({"project", "edit"}), 1);
  for (const char* group : {"project", "service-account", "static-key", "tenant-user-account"}) {
    for (const char* op : {"get", "list", "wait"}) {
      const std::vector<std::string> path = {group, "operation", op};
      Command& cmd = Find(path);
      const std::string flags = quorix::testing::FlagsText(cmd);
      EXPECT_EQ(flags, Golden(TestData(), GoldenName(path, ".flags.txt"), flags))
          << cmd.CommandPath();
      EXPECT_TRUE(cmd.Annotations().empty()) << cmd.CommandPath();
    }
  }
}

TEST_F(AccountsAndKeysTest, AsyncTellsWhetherTheRunEndsInTheResourceOrTheOperation) {
  struct Row {
    std::vector<std::string> path;
    const char* usage;  // null: no --async at all
  };
  const Row rows[] = {
      {{"project", "create"}, kAsyncResource},
      {{"project", "update"}, kAsyncResource},
      {{"service-account", "create"}, kAsyncResource},
      {{"service-account", "update"}, kAsyncResource},
      {{"service-account", "delete"}, kAsyncOperation},
      {{"static-key", "delete"}, kAsyncOperation},
      // The revocation's operation names a key that no longer works.
      {{"static-key", "revoke"}, kAsyncOperation},
      {{"tenant-user-account", "block"}, kAsyncResource},
      {{"tenant-user-account", "unblock"}, kAsyncResource},
      // One call: the answer holds the token, and the operation is not followed.
      {{"static-key", "issue"}, nullptr},
      {{"profile", "get"}, nullptr},
      {{"token-exchange", "exchange"}, nullptr},
  };
  for (const Row& row : rows) {
    Command& cmd = Find(row.path);
    const flags::Flag* async = cmd.Flags().Lookup("async");
    if (row.usage == nullptr) {
      EXPECT_EQ(async, nullptr) << cmd.CommandPath();
      continue;
    }
    ASSERT_NE(async, nullptr) << cmd.CommandPath();
    EXPECT_EQ(async->Usage(), row.usage) << cmd.CommandPath();
  }
}

TEST_F(AccountsAndKeysTest, TheTokenExchangeIsFoundThroughTheFileItImports) {
  // Its file declares only the service; its request comes from the token file.
  Command& exchange = Find({"token-exchange", "exchange"});
  EXPECT_THAT(
      FlagNames(exchange),
      ElementsAre("grant-type", "requested-token-type", "subject-token", "subject-token-type",
                  "scopes", "audience", "actor-token", "actor-token-type", "resource"));
  EXPECT_THAT(FlagAnnotation(exchange, "scopes", "field_mask"), ElementsAre("scopes"));
  EXPECT_EQ(exchange.Flags().Lookup("actor-token-type")->Usage(),
            "Optional, token type for the impersonation/delegation (who want to "
            "impersonate/delegate). Usually it's\n"
            "urn:ietf:params:oauth:token-type:access_token.");
}

TEST_F(AccountsAndKeysTest, TheProfilesGetIsAlsoWhoamiBesideItsGroup) {
  EXPECT_EQ(Find({"profile", "get"}).Annotation(kNonlocalAliasesUnprocessed), ".. whoami");
  EXPECT_THAT(FlagNames(Find({"profile", "get"})), IsEmpty());
}

TEST_F(AccountsAndKeysTest, OneofMembersExcludeEachOtherInNameOrder) {
  Command& revoke = Find({"session-management", "revoke"});
  EXPECT_THAT(FlagNames(revoke),
              ElementsAre("service-account-id", "all-my-active", "tenant-user-account-id"));
  EXPECT_THAT(
      FlagAnnotation(revoke, "service-account-id", "quorix_annotation_mutually_exclusive_flag"),
      ElementsAre("all-my-active", "tenant-user-account-id"));
  EXPECT_THAT(FlagAnnotation(revoke, "all-my-active", "quorix_annotation_mutually_exclusive_flag"),
              ElementsAre("service-account-id", "tenant-user-account-id"));
  EXPECT_THAT(
      FlagAnnotation(revoke, "tenant-user-account-id", "quorix_annotation_mutually_exclusive_flag"),
      ElementsAre("all-my-active", "service-account-id"));
  // The schema's list keeps field order.
  const auto schema = nlohmann::json::parse(revoke.Annotation(kInputJsonSchema).value_or("{}"));
  EXPECT_EQ(schema["children"]["tenant_user_account_id"]["oneofs"],
            nlohmann::json::array({"service_account_id", "all_my_active"}));

  Command& issue = Find({"static-key", "issue"});
  EXPECT_THAT(
      FlagAnnotation(issue, "account-user-account-id", "quorix_annotation_mutually_exclusive_flag"),
      ElementsAre("account-service-account-id"));
  EXPECT_THAT(FlagAnnotation(issue, "service", "quorix_annotation_required_flag"),
              ElementsAre("true"));
  EXPECT_THAT(FlagAnnotation(issue, "parent-id", "quorix_annotation_required_flag"),
              ElementsAre("true"));
}

TEST_F(AccountsAndKeysTest, TokensAndUserFiltersAreSensitiveInTheSchema) {
  struct Row {
    std::vector<std::string> path;
    const char* field;
  };
  const Row rows[] = {
      {{"static-key", "find"}, "token"},
      {{"static-key", "revoke"}, "token"},
      {{"token-exchange", "exchange"}, "subject_token"},
      {{"token-exchange", "exchange"}, "actor_token"},
      {{"tenant-user-account", "list"}, "filter"},
      {{"tenant-user-account-with-attributes", "list"}, "filter"},
  };
  for (const Row& row : rows) {
    Command& cmd = Find(row.path);
    cmd.Flags();
    const auto schema = nlohmann::json::parse(cmd.Annotation(kInputJsonSchema).value_or("{}"));
    EXPECT_EQ(schema["children"][row.field]["tags"], nlohmann::json::array({"[sensitive]"}))
        << cmd.CommandPath() << " " << row.field;
  }
}

// Every page of `operation list --all` is asked with the user's --page-size, though the
// flag's text, the service's, says otherwise.
TEST_F(AccountsAndKeysTest, OperationListAllKeepsThePageSizeWhateverItsHelpSays) {
  for (const char* group : {"project", "static-key", "access-key", "group"}) {
    const flags::Flag* all = Find({group, "operation", "list"}).Flags().Lookup("all");
    ASSERT_NE(all, nullptr) << group;
    EXPECT_EQ(all->Usage(), "List all the operations. Resets --page-size.") << group;
  }
  EXPECT_EQ(Recipe().profile->operation_list_all, engine::OperationListAll::kKeepPageSize);
  for (const engine::ServiceRecipe& service : Recipe().services) {
    if (service.profile != nullptr) {
      EXPECT_EQ(service.profile->operation_list_all, engine::OperationListAll::kKeepPageSize)
          << service.service;
    }
  }
}

TEST_F(AccountsAndKeysTest, ExamplesComeFromTheRecipe) {
  EXPECT_EQ(Find({"project", "get"}).Example(),
            "**Save the parent tenant ID of the current project**\n```\n"
            "export PROJECT_ID=$(quorix config get parent-id)\n"
            "export TENANT_ID=$(quorix iam project get $PROJECT_ID --format "
            "jsonpath='{.metadata.parent_id}')\n```");
  EXPECT_EQ(Find({"static-key", "revoke"}).Example(),
            "**Revoke a static key**\n```\nquorix iam static-key revoke "
            "--token=<static_key_token>\n```");
  EXPECT_THAT(std::string(Find({"static-key", "issue"}).Example()),
              HasSubstr("```\n\n**Issue a named static key**\n```\n"));
  EXPECT_THAT(std::string(Find({"service-account", "list"}).Example()),
              HasSubstr("  | jq -r \".items[0].metadata.id\")\n```"));
  EXPECT_THAT(std::string(Find({"tenant-user-account-with-attributes", "list"}).Example()),
              HasSubstr("--arg user_email \"$USER_EMAIL\" \\\n"));
  EXPECT_EQ(Find({"tenant", "list"}).Example(),
            "**List tenants**\n```\nquorix iam tenant list\n```");
  for (const std::vector<std::string>& path :
       std::vector<std::vector<std::string>>{{"static-key", "get-by-name"},
                                             {"static-key", "find"},
                                             {"project", "list"},
                                             {"tenant", "get"},
                                             {"tenant-user-account", "list"},
                                             {"profile", "get"}}) {
    EXPECT_EQ(Find(path).Example(), "") << Find(path).CommandPath();
  }
}

}  // namespace
}  // namespace quorix::cli::generated::iam::v1::accounts_and_keys
