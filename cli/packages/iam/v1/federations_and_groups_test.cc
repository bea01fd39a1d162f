// The IAM v1 federation-certificate, federation, group-membership, group and invitation
// commands as the engine builds them: per command its use line, texts and argument check,
// golden files of its flags, request schema and old-help block, and what each family
// does apart from the others (the bulk certificate update, the deprecated federation
// flags, the memberships' one-call lists, the invitations' sensitive fields).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/iam/v1/recipe.h"
#include "cli/packages/iam/v1/testing/test_support.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::iam::v1::federations_and_groups {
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
using ::testing::Not;

class FederationsAndGroupsTest : public test_support::IamV1TreeTest {};

TEST_F(FederationsAndGroupsTest, EachGroupHoldsItsServicesCommands) {
  struct Row {
    const char* group;
    std::vector<std::string> commands;  // as help lists them, by name
  };
  const Row rows[] = {
      {"federation-certificate",
       {"create", "delete", "edit", "get", "list-by-federation", "operation", "update",
        "update-bulk"}},
      {"federation",
       {"activate", "create", "deactivate", "delete", "edit", "edit-by-name", "get", "get-by-name",
        "list", "operation", "update"}},
      // No update, so no edit either.
      {"group-membership",
       {"create", "delete", "get", "get-with-attributes", "list-member-of", "list-members",
        "list-members-with-attributes", "operation"}},
      {"group",
       {"create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list", "operation",
        "update"}},
      {"invitation", {"create", "delete", "edit", "get", "list", "operation", "resend", "update"}},
  };
  for (const Row& row : rows) {
    Command& g = Find({row.group});
    EXPECT_EQ(Names(g), row.commands) << row.group;
    EXPECT_EQ(g.Short(), "") << row.group;
    EXPECT_EQ(g.Annotation(kQuorixServiceCommand), "true") << row.group;
    EXPECT_EQ(g.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands) << row.group;
    EXPECT_EQ(g.Annotation(kNonlocalAliasesUnprocessed), "") << row.group;
    EXPECT_FALSE(g.Annotation("deprecated").has_value()) << row.group;
    Command& op = Find({row.group, "operation"});
    EXPECT_THAT(Names(op), ElementsAre("get", "list", "wait")) << row.group;
  }
  EXPECT_EQ(Find({"federation-certificate", "operation"}).Short(),
            "Manage operations for FederationCertificate service.");
  EXPECT_EQ(Find({"group-membership", "operation"}).Short(),
            "Manage operations for GroupMembership service.");
  EXPECT_EQ(Find({"invitation", "operation"}).Short(), "Manage operations for Invitation service.");
}

std::vector<CommandRow> MethodRows() {
  return {
      {{"federation-certificate", "create"}, "create", 1, ""},
      {{"federation-certificate", "get"}, "get [id]", 2, ""},
      {{"federation-certificate", "list-by-federation"}, "list-by-federation", 1, ""},
      {{"federation-certificate", "update"}, "update [id]", 2, ""},
      {{"federation-certificate", "update-bulk"},
       "update-bulk",
       1,
       "Replaces all federation's certificates with provided in the request. Certificates "
       "which are not presented will be removed."},
      {{"federation-certificate", "delete"}, "delete [id]", 2, ""},
      {{"federation", "create"}, "create", 1, "Creates a federation."},
      {{"federation", "get"}, "get [id]", 2, "Retrieves information about a federation by ID."},
      {{"federation", "get-by-name"},
       "get-by-name",
       1,
       "Retrieves information about a federation by name and parent container."},
      {{"federation", "list"}, "list", 1, "Lists federations by parent container."},
      {{"federation", "update"}, "update [id]", 2, "Updates a federation."},
      // The request names the federation by `federation_id`: no ID argument.
      {{"federation", "activate"},
       "activate",
       1,
       "Activates an existing federation.\n"
       "By default, a newly created federation is in the active state."},
      {{"federation", "deactivate"},
       "deactivate",
       1,
       "Deactivates an existing federation.\n"
       "When a federation is inactive, all users under it cannot authenticate."},
      {{"federation", "delete"},
       "delete [id]",
       2,
       "Deletes a federation. An active federation cannot be deleted and must be deactivated "
       "first."},
      {{"group-membership", "create"}, "create", 1, ""},
      {{"group-membership", "get"}, "get [id]", 2, ""},
      {{"group-membership", "get-with-attributes"}, "get-with-attributes [id]", 2, ""},
      {{"group-membership", "delete"}, "delete [id]", 2, ""},
      {{"group-membership", "list-members"}, "list-members", 1, ""},
      {{"group-membership", "list-members-with-attributes"}, "list-members-with-attributes", 1, ""},
      {{"group-membership", "list-member-of"}, "list-member-of", 1, ""},
      {{"group", "create"}, "create", 1, ""},
      {{"group", "get"}, "get [id]", 2, ""},
      {{"group", "get-by-name"}, "get-by-name", 1, ""},
      {{"group", "list"}, "list", 1, ""},
      {{"group", "delete"}, "delete [id]", 2, ""},
      {{"group", "update"}, "update [id]", 2, ""},
      {{"invitation", "create"}, "create", 1, ""},
      {{"invitation", "get"}, "get [id]", 2, ""},
      {{"invitation", "list"}, "list", 1, ""},
      {{"invitation", "delete"}, "delete [id]", 2, ""},
      {{"invitation", "update"}, "update [id]", 2, ""},
      {{"invitation", "resend"}, "resend [id]", 2, ""},
  };
}

TEST_F(FederationsAndGroupsTest, MethodCommandsAsTheSchemaAndTheRecipeDescribeThem) {
  for (const CommandRow& row : MethodRows()) {
    Command& cmd = Find(row.path);
    const std::string where = cmd.CommandPath();
    test_support::ExpectMethodCommand(cmd, row);

    quorix::testing::ExpectMethodAnnotationKeys(cmd);
    EXPECT_EQ(cmd.Annotation(kFlagAliases), "null") << where;
    test_support::ExpectSchemaGolden(cmd, row.path);
  }
}

TEST_F(FederationsAndGroupsTest, EditAndOperationCommandsOfEveryGroup) {
  struct Row {
    std::vector<std::string> path;
    const char* short_text;
    int max_args;  // -1: none at all
  };
  const Row edits[] = {
      {{"federation-certificate", "edit"}, kEditShort, 1},
      {{"federation", "edit"}, kEditShort, 1},
      {{"federation", "edit-by-name"}, kEditByNameShort, -1},
      {{"group", "edit"}, kEditShort, 1},
      {{"group", "edit-by-name"}, kEditByNameShort, -1},
      {{"invitation", "edit"}, kEditShort, 1},
  };
  for (const Row& row : edits) {
    Command& cmd = Find(row.path);
    EXPECT_EQ(cmd.Short(), row.short_text) << cmd.CommandPath();
    const std::string flags = quorix::testing::FlagsText(cmd);
    EXPECT_EQ(flags, Golden(TestData(), GoldenName(row.path, ".flags.txt"), flags))
        << cmd.CommandPath();
    EXPECT_TRUE(cmd.Annotations().empty()) << cmd.CommandPath();
    if (row.max_args >= 0) ExpectAtMostArgs(cmd, row.max_args);
  }
  const std::vector<std::string> one = {"x"};
  for (const char* group : {"federation", "group"}) {
    Status refused = Find({group, "edit-by-name"}).ValidateArgs(one);
    ASSERT_FALSE(refused) << group;
    EXPECT_THAT(refused.error().Message(), HasSubstr("unknown command \"x\"")) << group;
  }
  for (const char* group :
       {"federation-certificate", "federation", "group-membership", "group", "invitation"}) {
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

TEST_F(FederationsAndGroupsTest, AsyncTellsWhetherTheRunEndsInTheResourceOrTheOperation) {
  struct Row {
    std::vector<std::string> path;
    const char* usage;
  };
  const Row rows[] = {
      {{"federation-certificate", "create"}, kAsyncResource},
      {{"federation-certificate", "update"}, kAsyncResource},
      {{"federation-certificate", "update-bulk"}, kAsyncResource},
      {{"federation-certificate", "delete"}, kAsyncOperation},
      {{"federation", "activate"}, kAsyncResource},
      {{"federation", "deactivate"}, kAsyncResource},
      {{"federation", "delete"}, kAsyncOperation},
      {{"group-membership", "create"}, kAsyncResource},
      {{"group-membership", "delete"}, kAsyncOperation},
      {{"group", "update"}, kAsyncResource},
      {{"group", "delete"}, kAsyncOperation},
      {{"invitation", "create"}, kAsyncResource},
      {{"invitation", "resend"}, kAsyncResource},
      {{"invitation", "delete"}, kAsyncOperation},
  };
  for (const Row& row : rows) {
    Command& cmd = Find(row.path);
    const flags::Flag* async = cmd.Flags().Lookup("async");
    ASSERT_NE(async, nullptr) << cmd.CommandPath();
    EXPECT_EQ(async->Usage(), row.usage) << cmd.CommandPath();
  }
}

TEST_F(FederationsAndGroupsTest, TheBulkCertificateUpdateIsAnUpdateWithoutAResourceToReadFirst) {
  Command& bulk = Find({"federation-certificate", "update-bulk"});
  // The update's own flags, but neither --diff nor label edits: the request names no
  // certificate to read first.
  EXPECT_THAT(FlagNames(bulk),
              ElementsAre("patch", "full", "clear-mask", "async", "federation-id", "updates"));
  EXPECT_THAT(
      FlagNames(Find({"federation-certificate", "update"})),
      ElementsAre("patch", "full", "clear-mask", "diff", "async", "id", "parent-id", "name",
                  "resource-version", "labels", "labels-add", "labels-remove", "description"));
  EXPECT_THAT(FlagAnnotation(bulk, "updates", "json_list"), ElementsAre("true"));
  EXPECT_THAT(FlagAnnotation(bulk, "updates", "field_mask"), ElementsAre("updates"));
  // An element is a whole certificate request: its text included, immutable as it is.
  const auto element = nlohmann::json::parse(FlagAnnotation(bulk, "updates", "json_schema").at(0));
  EXPECT_EQ(element["is_list"], true);
  EXPECT_EQ(element["children"]["spec"]["children"]["data"]["tags"],
            nlohmann::json::array({"[immutable]"}));
  EXPECT_EQ(element["children"]["metadata"]["children"]["parent_id"]["tags"],
            nlohmann::json::array({"[required]"}));
  EXPECT_TRUE(element["children"]["metadata"]["children"].contains("id"));
  // Updates carry no required marks.
  for (const std::string& name : FlagNames(bulk))
    EXPECT_THAT(FlagAnnotation(bulk, name, "quorix_annotation_required_flag"), IsEmpty()) << name;
  EXPECT_EQ(bulk.Example(), "");
}

TEST_F(FederationsAndGroupsTest, DeprecatedFederationFlagsCarryTheSchemasWords) {
  const std::string active =
      R"({"description":"'active' field ignored. Use 'Activate/Deactivate' methods to manage )"
      R"(federation state. A newly created federation is always active by default."})";
  const std::string status = R"({"description":"'status' is ignored for update requests."})";
  EXPECT_THAT(FlagAnnotation(Find({"federation", "create"}), "active", "deprecation_details"),
              ElementsAre(active));
  Command& update = Find({"federation", "update"});
  EXPECT_THAT(FlagAnnotation(update, "active", "deprecation_details"), ElementsAre(active));
  for (const char* flag : {"status-state", "status-users-count", "status-certificates-count"})
    EXPECT_THAT(FlagAnnotation(update, flag, "deprecation_details"), ElementsAre(status)) << flag;
  // The status is the update's alone, and nothing else is deprecated.
  for (const char* flag : {"status-state", "status-users-count", "status-certificates-count"})
    EXPECT_EQ(Find({"federation", "create"}).Flags().Lookup(flag), nullptr) << flag;
  for (const char* flag : {"saml-settings-sso-url", "user-account-auto-creation", "name"})
    EXPECT_THAT(FlagAnnotation(update, flag, "deprecation_details"), IsEmpty()) << flag;
}

TEST_F(FederationsAndGroupsTest, RequiredMarksFollowTheSchemaOutsideUpdates) {
  struct Row {
    std::vector<std::string> path;
    std::vector<std::string> required;
  };
  const Row rows[] = {
      {{"federation-certificate", "create"}, {"parent-id"}},
      {{"federation-certificate", "update"}, {}},
      {{"federation-certificate", "update-bulk"}, {}},
      {{"federation-certificate", "get"}, {}},
      {{"federation", "create"}, {"parent-id"}},
      {{"federation", "update"}, {}},
      {{"federation", "get"}, {"id"}},
      {{"federation", "get-by-name"}, {"parent-id", "name"}},
      {{"federation", "list"}, {"parent-id"}},
      {{"federation", "activate"}, {"federation-id"}},
      {{"federation", "delete"}, {"id"}},
      {{"group-membership", "create"}, {"parent-id"}},
      {{"group-membership", "get"}, {"id"}},
      {{"group-membership", "list-members"}, {"parent-id"}},
      {{"group-membership", "list-member-of"}, {"subject-id"}},
      {{"group", "create"}, {"parent-id"}},
      {{"group", "update"}, {}},
      {{"group", "get-by-name"}, {"parent-id", "name"}},
      {{"group", "list"}, {"parent-id"}},
      {{"invitation", "create"}, {"parent-id"}},
      {{"invitation", "update"}, {}},
      {{"invitation", "list"}, {"parent-id"}},
      {{"invitation", "resend"}, {"id"}},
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

TEST_F(FederationsAndGroupsTest, ListsOtherThanListMakeOneCall) {
  // No paging modes: each prints one page with its token.
  for (const std::vector<std::string>& path :
       std::vector<std::vector<std::string>>{{"federation-certificate", "list-by-federation"},
                                             {"group-membership", "list-members"},
                                             {"group-membership", "list-members-with-attributes"},
                                             {"group-membership", "list-member-of"}}) {
    Command& cmd = Find(path);
    EXPECT_EQ(cmd.Flags().Lookup("all"), nullptr) << cmd.CommandPath();
    EXPECT_EQ(cmd.Flags().Lookup("interactive"), nullptr) << cmd.CommandPath();
  }
  for (const char* group : {"federation", "group", "invitation"}) {
    EXPECT_THAT(FlagNames(Find({group, "list"})),
                ElementsAre("interactive", "all", "parent-id", "page-size", "page-token", "filter"))
        << group;
  }
  // The membership's top-level flag comes before its metadata and spec.
  EXPECT_THAT(FlagNames(Find({"group-membership", "create"})),
              ElementsAre("async", "interactive", "revoke-after-hours", "parent-id", "name",
                          "resource-version", "labels", "member-id"));
}

TEST_F(FederationsAndGroupsTest, InvitationContactsAndFiltersAreSensitive) {
  // The schema annotations are made with the flags.
  Find({"invitation", "create"}).Flags();
  Find({"invitation", "list"}).Flags();
  const auto create = nlohmann::json::parse(
      Find({"invitation", "create"}).Annotation(kInputJsonSchema).value_or("{}"));
  EXPECT_EQ(create["children"]["spec"]["children"]["email"]["tags"],
            nlohmann::json::array({"[sensitive]"}));
  const auto list = nlohmann::json::parse(
      Find({"invitation", "list"}).Annotation(kInputJsonSchema).value_or("{}"));
  EXPECT_EQ(list["children"]["filter"]["tags"], nlohmann::json::array({"[sensitive]"}));
  // The only member of the contact oneof excludes nothing.
  EXPECT_THAT(FlagAnnotation(Find({"invitation", "create"}), "email",
                             "quorix_annotation_mutually_exclusive_flag"),
              IsEmpty());
  // The lifetime is a duration flag.
  EXPECT_EQ(Find({"invitation", "create"}).Flags().Lookup("expires-in")->value().Type(),
            "duration");
  EXPECT_EQ(Find({"invitation", "create"}).Flags().Lookup("no-send")->Usage(),
            "If set, no immediate sending is attempted (it is assumed that a Resend method will "
            "be called later).\n"
            " if set, no sending is attempted (it's supposed that later a Resend method is "
            "called).");
}

TEST_F(FederationsAndGroupsTest, ExamplesComeFromTheRecipe) {
  EXPECT_EQ(Find({"federation-certificate", "create"}).Example(),
            "**Create a federation certificate from a file**\n```\n"
            "quorix iam federation-certificate create --file federation-cert.json\n```");
  EXPECT_EQ(Find({"federation", "activate"}).Example(),
            "**Activate a federation**\n```\n"
            "quorix iam federation activate --federation-id <federation_ID>\n```");
  const std::string federation_create(Find({"federation", "create"}).Example());
  EXPECT_THAT(federation_create, HasSubstr("```\n\n**Create a federation**\n```\n"));
  EXPECT_THAT(federation_create, Not(::testing::EndsWith("\n")));
  // Each of the membership's two examples is 128 characters long.
  EXPECT_EQ(Find({"group-membership", "create"}).Example().size(), 128u);
  EXPECT_EQ(Find({"group-membership", "list-members"}).Example().size(), 128u);
  EXPECT_THAT(std::string(Find({"group", "get-by-name"}).Example()),
              HasSubstr("  | jq -r \".metadata.id\")\n```"));
  EXPECT_THAT(std::string(Find({"invitation", "create"}).Example()),
              HasSubstr("--email <user_email> --expires-in 24h\n"));
  for (const std::vector<std::string>& path :
       std::vector<std::vector<std::string>>{{"federation-certificate", "get"},
                                             {"federation-certificate", "update-bulk"},
                                             {"federation", "get"},
                                             {"federation", "get-by-name"},
                                             {"group-membership", "get"},
                                             {"group", "get"},
                                             {"group", "update"},
                                             {"invitation", "resend"},
                                             {"invitation", "update"}}) {
    EXPECT_EQ(Find(path).Example(), "") << Find(path).CommandPath();
  }
}

}  // namespace
}  // namespace quorix::cli::generated::iam::v1::federations_and_groups
