// The compute v1 read and list commands as the engine builds them from the schema: the
// tree, and per command its texts, positional-argument check, flags in order with their
// kinds, defaults and annotations, and the command annotations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/compute/v1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::compute::v1::commands {
namespace {

using ::quorix::testing::ExpectAtMostArgs;
using ::quorix::testing::Golden;
using ::quorix::testing::SourceTreePath;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class ComputeV1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

TEST_F(ComputeV1Test, TheTreeHoldsTheCommandsOfTheStorageServices) {
  EXPECT_EQ(v1_->Name(), "v1");
  EXPECT_THAT(Names(*v1_),
              ElementsAre("disk", "disk-snapshot", "filesystem", "gpu-cluster", "image", "instance",
                          "maintenance", "node", "nvl-instance-group", "platform"));
  EXPECT_THAT(Names(Find({"disk"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list",
                          "list-operations-by-parent", "operation", "update"));
  EXPECT_THAT(Names(Find({"disk-snapshot"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list",
                          "list-by-disk", "operation", "update"));
  EXPECT_THAT(Names(Find({"filesystem"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list",
                          "list-operations-by-parent", "operation", "update"));
  EXPECT_THAT(Names(Find({"image"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name",
                          "get-latest-by-family", "list", "list-operations-by-parent",
                          "list-public", "operation", "update"));
  EXPECT_EQ(Find({"disk-snapshot"}).Short(), "Disk snapshot service specification.");
  for (const char* group : {"disk", "filesystem", "image"}) EXPECT_EQ(Find({group}).Short(), "");
  Command& disk = Find({"disk"});
  EXPECT_EQ(disk.Annotation(kQuorixServiceCommand), "true");
  EXPECT_EQ(disk.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_EQ(disk.Annotation(kNonlocalAliasesUnprocessed), "");
}

TEST_F(ComputeV1Test, BuildingTheTreeBuildsNoFlagsSchemasOrHelp) {
  for (const auto& group : v1_->Commands()) {
    for (const auto& cmd : group->Commands()) {
      EXPECT_FALSE(cmd->FlagsBuilt()) << cmd->CommandPath();
      EXPECT_FALSE(cmd->Annotation(kInputJsonSchema).has_value()) << cmd->CommandPath();
      EXPECT_FALSE(cmd->Annotation(kHelpOldTemplate).has_value()) << cmd->CommandPath();
    }
  }
  Command& get = Find({"disk", "get"});
  get.Flags();
  EXPECT_TRUE(get.FlagsBuilt());
  EXPECT_TRUE(get.Annotation(kInputJsonSchema).has_value());
  EXPECT_FALSE(Find({"disk", "list"}).FlagsBuilt());
}

// Each command's flags are compared with the golden file
// testdata/<group>-<command>.flags.txt.
struct CommandRow {
  std::vector<std::string> path;
  std::string use;
  std::string short_text;
  std::string example;
  int max_args;
  bool schema;  // compared with the golden file testdata/<group>-<command>.schema.json
  std::string block;
};

std::vector<CommandRow> Rows() {
  return {
      {{"disk", "get"},
       "get [id]",
       "Retrieves information about a disk by its ID.",
       "",
       2,
       true,
       "  --id <value> (string)\n"},
      {{"disk", "get-by-name"},
       "get-by-name",
       "Retrieves information about a disk by its parent and name.",
       "**Save a disk ID by name**\n```\nexport DISK_ID=$(quorix compute disk get-by-name \\\n"
       "  --parent-id <project_ID> \\\n  --name <disk_name> \\\n"
       "  --format json | jq -r \".metadata.id\")\n```",
       1,
       true,
       "  --parent-id <value> (string) [required]\n  --name <value> (string) [required]\n"},
      {{"image", "get-latest-by-family"},
       "get-latest-by-family",
       "Retrieves the most recent image from a specified family.\nImage families are used to "
       "organize related images and ensure easy access to the latest version.",
       "",
       1,
       true,
       "  --image-family <value> (string)\n"
       "  --parent-id <value> (string)    The default is `project-{region}public-images`.\n"},
      {{"disk", "list"},
       "list",
       "Lists all disks within a specified parent.",
       "",
       1,
       true,
       "  --parent-id <value> (string)\n  --page-size <value> (int64)\n"
       "  --page-token <value> (string)\n"
       "  --filter <value> (string) [deprecated: supported until 2025-06-16] It is not "
       "implemented, filtering could be done on client side.\n"},
      {{"disk-snapshot", "list-by-disk"},
       "list-by-disk",
       "Lists all snapshots with a specific source disk.",
       "",
       1,
       false,
       "  --disk-id <value> (string)    ID of computedisk resource.\n"
       "  --page-size <value> (int64)\n  --page-token <value> (string)\n"},
      {{"image", "list-public"},
       "list-public",
       "",
       "**List public images in a region**\n```\nquorix compute image list-public --region "
       "<region>\n```",
       1,
       false,
       "  --region <value> (string) [required] Region name (eu-north2, us-central1, eu-west1, "
       "etc.)\n" +
           std::string(39, ' ') +
           "For details, see https://docs.quorix.cloud/overview/regions.\n"
           "  --page-size <value> (int64)\n  --page-token <value> (string)\n"},
      {{"disk", "delete"},
       "delete [id]",
       "Deletes a disk by its ID.",
       "**Delete a disk**\n```\nquorix compute disk delete <disk_ID>\n```",
       2,
       true,
       "  --id <value> (string)\n"},
      {{"disk-snapshot", "create"},
       "create",
       "Creates a new snapshot resource of a disk.",
       "**Create a disk snapshot**\n```\nquorix compute disk-snapshot create \\\n"
       "   --name <snapshot_name> \\\n   --description \"<snapshot_description>\" \\\n"
       "   --source-disk-id <disk_ID>\n```",
       1,
       false,
       "  Metadata: Common resource metadata.\n"
       "    --parent-id <value> (string) [required]                    Identifier of the parent "
       "resource to which the resource belongs.\n"
       "    --name <value> (string)                                    Human readable name for "
       "the resource.\n"
       "    --resource-version <value> (int64)                         Version of the resource "
       "for safe concurrent modifications and consistent reads.\n" +
           std::string(63, ' ') +
           "Positive and monotonically increases on each resource spec change (but *not* on each "
           "change of the\n" +
           std::string(63, ' ') + "resource's container(s) or status).\n" + std::string(63, ' ') +
           "Service allows zero value or current.\n"
           "    --labels <[key1=value1[,key2=value2...]]> (string->string) Labels associated with "
           "the resource.\n"
           "  Spec:\n"
           "    --source-disk-id <value> (string) [required] Identifier of the source disk. May "
           "become stale if the disk is deleted.\n"
           "    --description <value> (string)               Arbitrary information about this "
           "snapshot provided by user.\n"},
  };
}

TEST_F(ComputeV1Test, CommandsAsTheSchemaDescribesThem) {
  for (const CommandRow& row : Rows()) {
    Command& cmd = Find(row.path);
    const std::string where = cmd.CommandPath();
    EXPECT_EQ(cmd.Use(), row.use) << where;
    if (!row.short_text.empty()) {
      EXPECT_EQ(cmd.Short(), row.short_text) << where;
    }
    EXPECT_EQ(cmd.Example(), row.example) << where;
    EXPECT_TRUE(cmd.Aliases().empty()) << where;
    EXPECT_EQ(cmd.Long(), "") << where;

    ExpectAtMostArgs(cmd, row.max_args);

    {
      const std::string name = row.path[0] + "-" + row.path[1] + ".flags.txt";
      const std::string flags = quorix::testing::FlagsText(cmd);
      const std::string want = Golden(SourceTreePath(QUORIX_COMPUTE_V1_TESTDATA), name, flags);
      ASSERT_FALSE(want.empty()) << "no golden file testdata/" << name;
      EXPECT_EQ(flags, want) << where;
    }

    quorix::testing::ExpectMethodAnnotationKeys(cmd);
    EXPECT_EQ(cmd.Annotation(kGeneratedFromProto), "true");
    EXPECT_EQ(cmd.Annotation(kFlagAliases), "null");
    EXPECT_EQ(cmd.Annotation(kNonlocalAliasesUnprocessed), "");
    if (row.schema) {
      const std::string name = row.path[0] + "-" + row.path[1] + ".schema.json";
      const std::string schema(cmd.Annotation(kInputJsonSchema).value_or(""));
      const std::string want = Golden(SourceTreePath(QUORIX_COMPUTE_V1_TESTDATA), name, schema);
      ASSERT_FALSE(want.empty()) << "no golden file testdata/" << name;
      EXPECT_TRUE(cmd.Annotation(kInputJsonSchema).has_value()) << where;
      EXPECT_EQ(schema, want) << where;
    }
    std::string templ(cmd.Annotation(kHelpOldTemplate).value_or(""));
    const std::string head = "{{.LocalFlags | excludeProtoFlags | printFlags}}{{end}}";
    const std::string tail =
        "{{if .HasAvailableInheritedFlags}}\nGlobal Flags:\n{{.InheritedFlags | printFlags "
        "}}{{end}}";
    EXPECT_EQ(templ.find(head + row.block + tail),
              templ.size() - head.size() - row.block.size() - tail.size())
        << where << "\n"
        << templ.substr(templ.find(head));
  }
}

TEST_F(ComputeV1Test, TheTemplateSkeletonStartsWithTheShortAndTheUsage) {
  Command& get = Find({"disk", "get"});
  get.Flags();
  std::string templ(get.Annotation(kHelpOldTemplate).value_or(""));
  EXPECT_THAT(templ, ::testing::StartsWith(
                         "{{if ne .Long \"\"}}{{print .Long \"\\n\\n\"}}{{else if ne .Short "
                         "\"\"}}{{print .Short \"\\n\\n\"}}{{end}}Usage:"));
  EXPECT_THAT(templ, HasSubstr("\n{{if .HasAvailableLocalFlags}}\nFlags:\n"));
}

TEST_F(ComputeV1Test, ListPublicSchemaCarriesTheRegionRule) {
  Command& cmd = Find({"image", "list-public"});
  cmd.Flags();
  std::string schema(cmd.Annotation(kInputJsonSchema).value_or(""));
  EXPECT_THAT(schema, HasSubstr(R"J("region": {
      "name": "region",
      "type": "string",
      "tags": [
        "[required]"
      ],
      "comments": [
        "Region name (eu-north2, us-central1, eu-west1, etc.)",
        "For details, see https://docs.quorix.cloud/overview/regions."
      ]
    })J"));
  EXPECT_THAT(std::string(cmd.Short()),
              ::testing::StartsWith("Lists all public images available in a specific region."));
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1::commands
