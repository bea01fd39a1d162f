// The IAM v2 commands as the engine builds them from the schema and the recipe: the
// version group and its access-key, project and tenant groups, per method command its use
// line, Short, Example, argument limit, flags, request schema and old-help block (golden
// files testdata/<group>-<command>.txt), the edit and operation commands of each group,
// and beside the goldens the rules they are told by: how each operation command ends,
// the flags an update offers, required marks, the delivery-mode values and the blocks
// whose text is fixed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/iam/v2/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::iam::v2 {
namespace {

using ::quorix::testing::DescribeMethodCommand;
using ::quorix::testing::FlagAnnotations;
using ::quorix::testing::FlagNames;
using ::quorix::testing::Golden;
using ::quorix::testing::HelpBlock;
using ::quorix::testing::SourceTreePath;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

const char* const kGroups[] = {"access-key", "project", "tenant"};
constexpr char kAsyncOperation[] =
    "If set, returns operation id. Otherwise, waits for the operation to complete";
constexpr char kAsyncResource[] =
    "If set, returns operation id. Otherwise, waits for the operation to complete and returns "
    "its resource";

std::string TestData() { return SourceTreePath(QUORIX_IAM_V2_TESTDATA); }

class IamV2Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

std::vector<std::vector<std::string>> MethodCommands() {
  return {
      {"access-key", "create"},
      {"access-key", "get"},
      {"access-key", "get-secret"},
      {"access-key", "list"},
      {"access-key", "update"},
      {"access-key", "delete"},
      {"access-key", "activate"},
      {"access-key", "deactivate"},
      {"access-key", "list-by-account"},
      {"access-key", "get-by-aws-id"},
      {"access-key", "delete-by-aws-id"},
      {"access-key", "activate-by-aws-id"},
      {"access-key", "deactivate-by-aws-id"},
      {"project", "create"},
      {"project", "get"},
      {"project", "get-by-name"},
      {"project", "list"},
      {"project", "update"},
      {"project", "delete"},
      {"tenant", "get"},
      {"tenant", "get-by-name"},
      {"tenant", "list"},
      {"tenant", "update"},
  };
}

TEST_F(IamV2Test, TheVersionGroupHoldsAccessKeysProjectsAndTenants) {
  EXPECT_EQ(v1_->Name(), "v2");
  EXPECT_EQ(v1_->Short(), "");
  EXPECT_EQ(v1_->Long(), "");
  std::vector<std::string> keys;
  for (const auto& a : v1_->Annotations()) keys.emplace_back(a.key);
  EXPECT_THAT(keys, ElementsAre(kQuorixBehavior));
  EXPECT_EQ(v1_->Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_THAT(Names(*v1_), ElementsAre("access-key", "project", "tenant"));

  // Help lists a group's commands by name. The access key has no name to edit it by, and
  // the tenant service creates and deletes nothing.
  EXPECT_THAT(
      Names(Find({"access-key"})),
      ElementsAre("activate", "activate-by-aws-id", "create", "deactivate", "deactivate-by-aws-id",
                  "delete", "delete-by-aws-id", "edit", "get", "get-by-aws-id", "get-secret",
                  "list", "list-by-account", "operation", "update"));
  EXPECT_THAT(Names(Find({"project"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list",
                          "operation", "update"));
  EXPECT_THAT(Names(Find({"tenant"})), ElementsAre("edit", "edit-by-name", "get", "get-by-name",
                                                   "list", "operation", "update"));
  const std::map<std::string, std::string> operations = {
      {"access-key", "Manage operations for AccessKey service."},
      {"project", "Manage operations for Project service."},
      {"tenant", "Manage operations for Tenant service."},
  };
  for (const char* name : kGroups) {
    Command& group = Find({name});
    EXPECT_EQ(group.Short(), "") << name;
    EXPECT_EQ(group.Long(), "") << name;
    EXPECT_TRUE(group.Aliases().empty()) << name;
    EXPECT_FALSE(group.Annotation("deprecated").has_value()) << name;
    EXPECT_EQ(group.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands) << name;
    EXPECT_EQ(group.Annotation(kQuorixServiceCommand), "true") << name;
    EXPECT_EQ(group.Annotation(kNonlocalAliasesUnprocessed), "") << name;
    EXPECT_EQ(Find({name, "operation"}).Short(), operations.at(name));
    EXPECT_THAT(Names(Find({name, "operation"})), ElementsAre("get", "list", "wait")) << name;
  }
}

TEST_F(IamV2Test, EveryMethodCommandMatchesItsGoldenFile) {
  for (const std::vector<std::string>& path : MethodCommands()) {
    Command& cmd = Find(path);
    const std::string name = path[0] + "-" + path[1] + ".txt";
    quorix::testing::ExpectMethodGolden(cmd, TestData(), name);
  }
}

// The edit and operation commands of each group, in one golden file a group.
TEST_F(IamV2Test, EditAndOperationCommandsMatchTheirGoldenFiles) {
  for (const char* group : kGroups) {
    quorix::testing::ExpectEditAndOperationsGolden(*v1_, group, TestData(),
                                                   std::string(group) + "-edit-and-operations.txt");
  }
}

// The edits and the operation reads take one ID at most; the method commands' limits are
// in their golden files.
TEST_F(IamV2Test, EditAndOperationCommandsTakeAtMostOneId) {
  for (const char* group : kGroups) {
    quorix::testing::ExpectAtMostArgs(Find({group, "edit"}), 1);
    quorix::testing::ExpectAtMostArgs(Find({group, "operation", "get"}), 1);
    quorix::testing::ExpectAtMostArgs(Find({group, "operation", "wait"}), 1);
  }
  for (const char* group : {"project", "tenant"}) {
    Command& edit = Find({group, "edit-by-name"});
    const std::vector<std::string> one = {"x"};
    EXPECT_FALSE(edit.ValidateArgs(one).has_value()) << group;
    EXPECT_TRUE(edit.ValidateArgs({}).has_value()) << group;
  }
}

// A delete prints the finished operation; create, update and the actions, by resource ID
// or by AWS access-key ID, print the key read after it, and say so.
TEST_F(IamV2Test, AsyncTellsWhetherTheRunEndsInTheResourceOrTheOperation) {
  const std::map<std::vector<std::string>, const char*> rows = {
      {{"access-key", "create"}, kAsyncResource},
      {{"access-key", "update"}, kAsyncResource},
      {{"access-key", "delete"}, kAsyncOperation},
      {{"access-key", "activate"}, kAsyncResource},
      {{"access-key", "deactivate"}, kAsyncResource},
      {{"access-key", "delete-by-aws-id"}, kAsyncResource},
      {{"access-key", "activate-by-aws-id"}, kAsyncResource},
      {{"access-key", "deactivate-by-aws-id"}, kAsyncResource},
      {{"project", "create"}, kAsyncResource},
      {{"project", "update"}, kAsyncResource},
      {{"project", "delete"}, kAsyncOperation},
      {{"tenant", "update"}, kAsyncResource},
  };
  for (const auto& [path, usage] : rows) {
    Command& cmd = Find(path);
    const flags::Flag* async = cmd.Flags().Lookup("async");
    ASSERT_NE(async, nullptr) << cmd.CommandPath();
    EXPECT_EQ(async->Usage(), usage) << cmd.CommandPath();
  }
  for (const char* read : {"get", "get-secret", "get-by-aws-id", "list", "list-by-account"})
    EXPECT_EQ(Find({"access-key", read}).Flags().Lookup("async"), nullptr) << read;
}

// Account, expiry and delivery mode are set once, by create; an update changes the
// description and the metadata. A tenant update renames by a prefix of the request itself.
TEST_F(IamV2Test, UpdatesOfferOnlyWhatCanChange) {
  EXPECT_THAT(
      FlagNames(Find({"access-key", "update"})),
      ElementsAre("patch", "full", "clear-mask", "diff", "async", "id", "parent-id", "name",
                  "resource-version", "labels", "labels-add", "labels-remove", "description"));
  EXPECT_THAT(FlagNames(Find({"project", "update"})),
              ElementsAre("patch", "full", "clear-mask", "diff", "async", "id", "parent-id", "name",
                          "resource-version", "labels", "labels-add", "labels-remove", "region"));
  EXPECT_THAT(
      FlagNames(Find({"tenant", "update"})),
      ElementsAre("patch", "full", "clear-mask", "diff", "async", "name-prefix", "id", "parent-id",
                  "name", "resource-version", "labels", "labels-add", "labels-remove"));
  // The order of registration: the key settings' own flags, then the account oneof.
  EXPECT_THAT(FlagNames(Find({"access-key", "create"})),
              ElementsAre("async", "interactive", "parent-id", "name", "resource-version", "labels",
                          "expires-at", "description", "secret-delivery-mode",
                          "account-user-account-id", "account-service-account-id"));
  // Tenants are top-level: their list has no parent to list under.
  EXPECT_THAT(FlagNames(Find({"tenant", "list"})),
              ElementsAre("interactive", "all", "page-size", "page-token", "filter"));
  EXPECT_THAT(FlagNames(Find({"project", "delete"})), ElementsAre("async", "id", "dry-run"));
}

TEST_F(IamV2Test, RequiredMarksFollowTheSchemaOutsideUpdates) {
  const std::map<std::vector<std::string>, std::vector<std::string>> marked = {
      {{"access-key", "create"}, {"parent-id"}},
      {{"access-key", "list"}, {}},
      {{"access-key", "update"}, {}},
      {{"project", "create"}, {"parent-id"}},
      {{"project", "get-by-name"}, {"parent-id", "name"}},
      {{"project", "update"}, {}},
      {{"project", "delete"}, {}},
      {{"tenant", "get-by-name"}, {"name"}},
      {{"tenant", "update"}, {}},
  };
  for (const auto& [path, names] : marked) {
    Command& cmd = Find(path);
    std::vector<std::string> got;
    for (const std::string& flag : FlagNames(cmd))
      if (FlagAnnotations(cmd, flag).contains("quorix_annotation_required_flag"))
        got.push_back(flag);
    EXPECT_EQ(got, names) << cmd.CommandPath();
  }
}

// The field is not required, so the zero value stays among the values; names complete
// in number order, never files.
TEST_F(IamV2Test, TheDeliveryModeOffersItsFourValues) {
  Command& create = Find({"access-key", "create"});
  create.Flags();
  const CompletionFunc* complete = create.GetFlagCompletionFunc("secret-delivery-mode");
  ASSERT_NE(complete, nullptr);
  const Completions got = (*complete)(create, {}, "");
  EXPECT_THAT(got.items, ElementsAre("unspecified", "inline", "keep_cask", "explicit"));
  EXPECT_EQ(got.directive, 4);  // no file completion
  EXPECT_TRUE(create.Flags().Set("secret-delivery-mode", " KEEP_CASK "));
  EXPECT_EQ(create.Flags().Lookup("secret-delivery-mode")->value().String(), "keep_cask");
  EXPECT_FALSE(create.Flags().Set("secret-delivery-mode", "foo"));
}

// Blocks whose text the commands' documentation fixes line for line.
TEST_F(IamV2Test, FixedHelpBlocks) {
  EXPECT_EQ(HelpBlock(Find({"access-key", "list-by-account"})),
            "  Account:                                           Represents the parent account "
            "ID.\n"
            "    Type one of:\n"
            "      UserAccount:\n"
            "        --account-user-account-id <value> (string)\n"
            "    or:\n"
            "      ServiceAccount:\n"
            "        --account-service-account-id <value> (string)\n"
            "  --page-size <value> (int64)   Specifies the maximum number of items to return in "
            "the response.\n"
            "                                Default value: 10.\n"
            "  --page-token <value> (string) Token for pagination, allowing the retrieval of the "
            "next set of results.\n"
            "  --filter <value> (string)     A filter to narrow down the results based on "
            "specific criteria.\n");
  for (const char* action : {"delete", "activate", "deactivate"})
    EXPECT_EQ(HelpBlock(Find({"access-key", action})), "  --id <value> (string)\n") << action;
  for (const char* action :
       {"get-by-aws-id", "delete-by-aws-id", "activate-by-aws-id", "deactivate-by-aws-id"}) {
    EXPECT_EQ(HelpBlock(Find({"access-key", action})), "  --aws-access-key-id <value> (string)\n")
        << action;
  }
  EXPECT_EQ(HelpBlock(Find({"project", "delete"})),
            "  --id <value> (string) Identifier of project to delete.\n"
            "  --dry-run  (bool)     If true, performs a dry run of the deletion without actually "
            "deleting the project.\n");
  // The tenant update's own field stands after its metadata, at the top level.
  const std::string update = HelpBlock(Find({"tenant", "update"}));
  EXPECT_THAT(update, ::testing::StartsWith("  Metadata:"));
  EXPECT_THAT(update, ::testing::HasSubstr("Common resource metadata."));
  EXPECT_THAT(update, ::testing::MatchesRegex(
                          "(.|\n)*\n  --name-prefix <value> \\(string\\) +Tenant name prefix\\. A "
                          "few random characters will be added to this prefix\\.\n"));
  EXPECT_THAT(update, Not(::testing::HasSubstr("Spec:")));
  EXPECT_THAT(update, Not(::testing::HasSubstr("[required]")));
}

}  // namespace
}  // namespace quorix::cli::generated::iam::v2
