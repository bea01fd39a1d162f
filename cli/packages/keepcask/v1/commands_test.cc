// The secrets-store v1 commands as the engine builds them from the schema and the recipe:
// the tree, and per method command its texts, flags, request schema and old-help block
// against golden files (testdata/<group>-<command>.txt), with the rules checked beside
// them: flag order by level, required marks along the whole chain, the payload lists that
// keep their values out of error reports and can be read from files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/keepcask/v1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::keepcask::v1::commands {
namespace {

using ::quorix::testing::DescribeMethodCommand;
using ::quorix::testing::FlagNames;
using ::quorix::testing::FlagsWith;
using ::quorix::testing::Golden;
using ::quorix::testing::HelpBlock;
using ::quorix::testing::SourceTreePath;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr char kRequired[] = "quorix_annotation_required_flag";
const char* const kResources[] = {"secret", "secret-version"};

class KeepcaskV1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

std::vector<std::vector<std::string>> MethodCommands() {
  return {
      {"payload", "get"},
      {"payload", "get-by-key"},
      {"secret", "create"},
      {"secret", "update"},
      {"secret", "get"},
      {"secret", "get-by-name"},
      {"secret", "list"},
      {"secret", "delete"},
      {"secret", "undelete"},
      {"secret-version", "create"},
      {"secret-version", "get"},
      {"secret-version", "list"},
      {"secret-version", "delete"},
      {"secret-version", "undelete"},
  };
}

TEST_F(KeepcaskV1Test, TheVersionGroupHoldsPayloadsSecretsAndVersions) {
  EXPECT_THAT(Names(*v1_), ElementsAre("payload", "secret", "secret-version"));
  EXPECT_EQ(Find({"payload"}).Short(), "");
  EXPECT_EQ(Find({"secret"}).Short(), "A set of methods for managing secrets.");
  EXPECT_EQ(Find({"secret-version"}).Short(), "A set of methods for managing secret's versions.");
  EXPECT_THAT(Names(Find({"payload"})), ElementsAre("get", "get-by-key"));
  EXPECT_THAT(Names(Find({"secret"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list",
                          "operation", "undelete", "update"));
  // No Update: no edit.
  EXPECT_THAT(Names(Find({"secret-version"})),
              ElementsAre("create", "delete", "get", "list", "operation", "undelete"));
  EXPECT_EQ(Find({"secret-version", "operation"}).Short(),
            "Manage operations for SecretVersion service.");
}

TEST_F(KeepcaskV1Test, EveryMethodCommandMatchesItsGoldenFile) {
  for (const std::vector<std::string>& path : MethodCommands()) {
    Command& cmd = Find(path);
    const std::string name = path[0] + "-" + path[1] + ".txt";
    quorix::testing::ExpectDescriptionGolden(cmd, SourceTreePath(QUORIX_KEEPCASK_V1_TESTDATA),
                                             name);
  }
}

TEST_F(KeepcaskV1Test, EditAndOperationCommandsMatchTheirGoldenFiles) {
  for (const char* resource : kResources) {
    quorix::testing::ExpectEditAndOperationsGolden(
        *v1_, resource, SourceTreePath(QUORIX_KEEPCASK_V1_TESTDATA),
        std::string(resource) + "-edit-and-operations.txt");
  }
}

// A level's own flags, then its nested levels: the version's payload after the version's
// own flags, the settings' own flags first; the payload lists read from files last.
TEST_F(KeepcaskV1Test, CreateFlagsStandInTheirLevelsOrder) {
  EXPECT_THAT(FlagNames(Find({"secret", "create"})),
              ElementsAre("async", "interactive", "parent-id", "name", "resource-version", "labels",
                          "description", "primary-version-id", "secret-version-description",
                          "secret-version-set-primary", "secret-version-payload",
                          "secret-version-payload-file"));
  EXPECT_THAT(FlagNames(Find({"secret-version", "create"})),
              ElementsAre("async", "interactive", "parent-id", "name", "resource-version", "labels",
                          "description", "set-primary", "payload", "payload-file"));
  // The version is immutable: an update offers none of it, nor a file.
  EXPECT_THAT(FlagNames(Find({"secret", "update"})),
              ElementsAre("patch", "full", "clear-mask", "diff", "async", "id", "parent-id", "name",
                          "resource-version", "labels", "labels-add", "labels-remove",
                          "description", "primary-version-id"));
  for (const auto& [path, flag] : std::vector<std::pair<std::vector<std::string>, std::string>>{
           {{"secret", "create"}, "secret-version-payload"},
           {{"secret-version", "create"}, "payload"}}) {
    Command& cmd = Find(path);
    EXPECT_TRUE(cmd.Flags().Lookup(flag)->Secret()) << flag;
    EXPECT_FALSE(cmd.Flags().Lookup("description")->Secret());
    EXPECT_THAT(cmd.Flags().Lookup(flag + "-file")->Usage(),
                HasSubstr("Read the JSON list of --" + flag + " from this file"));
  }
  // A payload's requests hold no secret: nothing to read from a file.
  EXPECT_THAT(FlagNames(Find({"payload", "get-by-key"})),
              ElementsAre("secret-id", "version-id", "key"));
}

// The payload under the optional version carries no mark, the version's own does; the
// metadata's parent is marked in every create.
TEST_F(KeepcaskV1Test, RequiredMarksFollowTheWholeChain) {
  const std::map<std::vector<std::string>, std::vector<std::string>> marked = {
      {{"secret", "create"}, {"parent-id"}},
      {{"secret-version", "create"}, {"parent-id", "payload"}},
      {{"payload", "get"}, {}},
      {{"payload", "get-by-key"}, {"key"}},
      {{"secret", "get"}, {"id"}},
      {{"secret", "get-by-name"}, {"parent-id", "name"}},
      {{"secret-version", "list"}, {"parent-id"}},
      {{"secret", "update"}, {}},
  };
  for (const auto& [path, names] : marked)
    EXPECT_EQ(FlagsWith(Find(path), kRequired), names) << path[0] << " " << path[1];
  const std::string block = HelpBlock(Find({"secret", "create"}));
  EXPECT_THAT(block, HasSubstr("Represents the secret's content as key-value pair."));
  EXPECT_THAT(block, HasSubstr("--secret-version-payload <value> (json array)"));
}

}  // namespace
}  // namespace quorix::cli::generated::keepcask::v1::commands
