// The quotas v1 commands as the engine builds them from the schema and the recipe: the
// version group and its quota-allowance group, per method command its use line, Short,
// argument limit, flags, request schema and old-help block (golden files
// testdata/quota-allowance-<command>.txt), the edit and operation commands, and beside the
// goldens the rules they are told by: how each operation command ends, the flags an update
// offers and the optional limit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/quotas/v1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::quotas::v1 {
namespace {

using ::quorix::testing::DescribeMethodCommand;
using ::quorix::testing::FlagAnnotations;
using ::quorix::testing::FlagNames;
using ::quorix::testing::Golden;
using ::quorix::testing::SourceTreePath;
using ::testing::ElementsAre;

constexpr char kAsyncOperation[] =
    "If set, returns operation id. Otherwise, waits for the operation to complete";
constexpr char kAsyncResource[] =
    "If set, returns operation id. Otherwise, waits for the operation to complete and returns "
    "its resource";

std::string TestData() { return SourceTreePath(QUORIX_QUOTAS_V1_TESTDATA); }

class QuotasV1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

TEST_F(QuotasV1Test, TheVersionGroupHoldsTheQuotaAllowanceGroup) {
  EXPECT_EQ(v1_->Name(), "v1");
  EXPECT_EQ(v1_->Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_THAT(Names(*v1_), ElementsAre("quota-allowance"));
  Command& group = Find({"quota-allowance"});
  EXPECT_EQ(group.Short(),
            "Manages quota allowances for tenants and projects, including listing, retrieval, and "
            "lifecycle operations.");
  EXPECT_EQ(group.Long(), "");
  EXPECT_TRUE(group.Aliases().empty());
  EXPECT_EQ(group.Annotation(kQuorixServiceCommand), "true");
  EXPECT_EQ(group.Annotation(kNonlocalAliasesUnprocessed), "");
  EXPECT_THAT(Names(group), ElementsAre("create", "delete", "edit", "edit-by-name", "get",
                                        "get-by-name", "list", "operation", "update"));
  EXPECT_EQ(Find({"quota-allowance", "operation"}).Short(),
            "Manage operations for QuotaAllowance service.");
  EXPECT_THAT(Names(Find({"quota-allowance", "operation"})), ElementsAre("get", "list", "wait"));
}

TEST_F(QuotasV1Test, EveryMethodCommandMatchesItsGoldenFile) {
  for (const char* name : {"list", "get", "get-by-name", "create", "update", "delete"}) {
    Command& cmd = Find({"quota-allowance", name});
    const std::string file = std::string("quota-allowance-") + name + ".txt";
    quorix::testing::ExpectDescriptionGolden(cmd, TestData(), file);
  }
}

TEST_F(QuotasV1Test, EditAndOperationCommandsMatchTheirGoldenFile) {
  quorix::testing::ExpectEditAndOperationsGolden(*v1_, "quota-allowance", TestData(),
                                                 "quota-allowance-edit-and-operations.txt");
}

TEST_F(QuotasV1Test, ArgumentLimits) {
  const std::map<std::vector<std::string>, int> limits = {
      {{"quota-allowance", "get"}, 2},
      {{"quota-allowance", "update"}, 2},
      {{"quota-allowance", "delete"}, 2},
      {{"quota-allowance", "list"}, 1},
      {{"quota-allowance", "get-by-name"}, 1},
      {{"quota-allowance", "create"}, 1},
      {{"quota-allowance", "edit"}, 1},
      {{"quota-allowance", "operation", "get"}, 1},
      {{"quota-allowance", "operation", "wait"}, 1},
  };
  for (const auto& [path, max] : limits) quorix::testing::ExpectAtMostArgs(Find(path), max);
  const std::vector<std::string> one = {"x"};
  EXPECT_FALSE(Find({"quota-allowance", "edit-by-name"}).ValidateArgs(one).has_value());
  EXPECT_TRUE(Find({"quota-allowance", "edit-by-name"}).ValidateArgs({}).has_value());
}

// A delete resets the quota and prints its finished operation; create and update print the
// allowance read after theirs.
TEST_F(QuotasV1Test, AsyncTellsWhetherTheRunEndsInTheResourceOrTheOperation) {
  const std::map<std::string, const char*> rows = {
      {"create", kAsyncResource}, {"update", kAsyncResource}, {"delete", kAsyncOperation}};
  for (const auto& [name, usage] : rows) {
    const flags::Flag* async = Find({"quota-allowance", name}).Flags().Lookup("async");
    ASSERT_NE(async, nullptr) << name;
    EXPECT_EQ(async->Usage(), usage) << name;
  }
}

// The region of an allowance is fixed once it exists: an update has no --region. Nothing
// of an update carries the required mark.
TEST_F(QuotasV1Test, FlagsOfCreateAndUpdate) {
  EXPECT_THAT(FlagNames(Find({"quota-allowance", "create"})),
              ElementsAre("async", "interactive", "parent-id", "name", "resource-version", "labels",
                          "limit", "region"));
  Command& update = Find({"quota-allowance", "update"});
  EXPECT_THAT(FlagNames(update),
              ElementsAre("patch", "full", "clear-mask", "diff", "async", "id", "parent-id", "name",
                          "resource-version", "labels", "labels-add", "labels-remove", "limit"));
  for (const std::string& flag : FlagNames(update))
    EXPECT_FALSE(FlagAnnotations(update, flag).contains("quorix_annotation_required_flag")) << flag;
  EXPECT_TRUE(FlagAnnotations(Find({"quota-allowance", "create"}), "parent-id")
                  .contains("quorix_annotation_required_flag"));
}

// --limit is an unsigned 64-bit number: the largest one is taken, a negative one is refused.
TEST_F(QuotasV1Test, TheLimitIsAnUnsignedNumber) {
  Command& create = Find({"quota-allowance", "create"});
  const flags::Flag* limit = create.Flags().Lookup("limit");
  ASSERT_NE(limit, nullptr);
  EXPECT_EQ(limit->value().Type(), "uint64");
  EXPECT_TRUE(create.Flags().Set("limit", "18446744073709551615"));
  EXPECT_EQ(limit->value().String(), "18446744073709551615");
  EXPECT_FALSE(create.Flags().Set("limit", "-1"));
  EXPECT_FALSE(create.Flags().Set("limit", "18446744073709551616"));
}

}  // namespace
}  // namespace quorix::cli::generated::quotas::v1
