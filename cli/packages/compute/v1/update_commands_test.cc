// The compute v1 update commands as the engine builds them: texts, positional-argument
// check, the update flags before the request flags (only fields that may change after
// creation, the relative label flags after --labels), kinds, defaults and annotations,
// the label exclusions, the request schema and the old-help block.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/core/line_run.h"
#include "cli/engine/version_group.h"
#include "cli/packages/compute/v1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::compute::v1::update_commands {
namespace {

using ::quorix::testing::ExpectAtMostArgs;
using ::quorix::testing::ExpectFlags;
using ::quorix::testing::FlagAnnotations;
using ::quorix::testing::FlagNames;
using ::quorix::testing::FlagRow;
using ::quorix::testing::Golden;
using ::quorix::testing::SourceTreePath;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

class UpdateCommandsTest : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }

  Command& Update(const std::string& group) {
    Command* c = quorix::testing::LookupCommand(*v1_, {group, "update"});
    if (c == nullptr) {
      ADD_FAILURE() << group << " has no update";
      return *v1_;
    }
    c->Flags();  // the annotations come with the flags
    return *c;
  }
};

const std::vector<std::string> kTrue = {"true"};
const std::vector<std::string> kUpdateFlags = {"patch", "full", "clear-mask", "diff", "async"};
const std::vector<std::string> kMetadataFlags = {
    "id", "parent-id", "name", "resource-version", "labels", "labels-add", "labels-remove"};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(UpdateCommandsTest, EveryGroupHasAnUpdateWithTheFieldsThatMayChange) {
  struct Row {
    std::string group;
    std::string short_text;
    std::vector<std::string> spec_flags;
  };
  const std::string kParameters =
      "\nFor details, see https://docs.quorix.cloud/compute/storage/manage#parameters.";
  const std::vector<std::string> kSizes = {"forbid-deletion", "size-bytes", "size-kibibytes",
                                           "size-mebibytes", "size-gibibytes"};
  const std::vector<Row> rows = {
      {"disk", "Updates an existing disk with new configuration parameters." + kParameters, kSizes},
      {"disk-snapshot",
       "Updates an existing snapshot with new configuration parameters.",
       {"description"}},
      {"filesystem",
       "Updates an existing filesystem with new configuration parameters." + kParameters, kSizes},
      {"image",
       "Updates an existing image resource. Only specific fields can be updated, such as labels "
       "and name.",
       {"description", "recommended-platforms", "unsupported-platforms", "unsupported-presets"}},
  };
  for (const Row& row : rows) {
    Command& cmd = Update(row.group);
    EXPECT_EQ(cmd.Use(), "update [id]") << row.group;
    EXPECT_EQ(cmd.Short(), row.short_text) << row.group;
    EXPECT_EQ(cmd.Long(), "");
    EXPECT_TRUE(cmd.Aliases().empty());
    ExpectAtMostArgs(cmd, 2);
    EXPECT_THAT(FlagNames(cmd),
                ElementsAreArray(Concat(Concat(kUpdateFlags, kMetadataFlags), row.spec_flags)))
        << row.group;
    EXPECT_EQ(cmd.Flags().ShorthandLookup('i'), nullptr) << row.group;  // no -i on update
    for (const std::string& name : kUpdateFlags) {
      EXPECT_TRUE(FlagAnnotations(cmd, name).empty()) << row.group << " --" << name;
    }
    EXPECT_EQ(cmd.Annotation(kFlagAliases), "null");
    EXPECT_EQ(cmd.Annotation(kNonlocalAliasesUnprocessed), "");
    EXPECT_EQ(cmd.Annotation(kGeneratedFromProto), "true");
    // No required mark on an update: the resource exists already.
    for (flags::Flag* f : cmd.Flags().Ordered()) {
      EXPECT_FALSE(FlagAnnotations(cmd, f->Name()).contains("quorix_annotation_required_flag"))
          << row.group << " --" << f->Name();
    }
  }
}

TEST_F(UpdateCommandsTest, DiskUpdateFlagsInOrderWithKindsDefaultsAndAnnotations) {
  auto request = [](std::string path, std::map<std::string, std::vector<std::string>> more = {}) {
    more["field_mask"] = {std::move(path)};
    more["generated_from_proto"] = kTrue;
    return more;
  };
  const std::string kLabels = "Labels associated with the resource.";
  const std::vector<FlagRow> rows = {
      {"patch", "bool", "true", "Update only specified fields", {}},
      {"full",
       "bool",
       "false",
       "Update full resource state. Automatically set to true if the --file or argument provided",
       {}},
      {"clear-mask",
       "stringArray",
       "[]",
       "Reset-mask field paths to clear in patch mode. Can be repeated",
       {}},
      {"diff", "bool", "false", "Show diff of resource before committing update", {}},
      {"async",
       "bool",
       "false",
       "If set, returns operation id. Otherwise, waits for the operation to complete and returns "
       "its resource",
       {}},
      {"id", "string", "", "Identifier for the resource, unique for its resource type.",
       request("metadata.id")},
      {"parent-id", "string", "",
       "Identifier of the parent resource to which the resource belongs.",
       request("metadata.parent_id")},
      {"name", "string", "", "Human readable name for the resource.", request("metadata.name")},
      {"resource-version", "int64", "0",
       "Version of the resource for safe concurrent modifications and consistent reads.\n"
       "Positive and monotonically increases on each resource spec change (but *not* on each "
       "change of the\nresource's container(s) or status).\nService allows zero value or current.",
       request("metadata.resource_version")},
      {"labels", "stringToString", "[]", kLabels,
       request("metadata.labels",
               {{"cli_mutually_exclusive", {"labels labels-add", "labels labels-remove"}}})},
      {"labels-add", "stringToString", "[]", "Add values to " + kLabels,
       request("metadata.labels", {{"cli_mutually_exclusive", {"labels labels-add"}}})},
      {"labels-remove", "stringSlice", "[]", "Remove values from " + kLabels,
       request("metadata.labels",
               {{"force_reset", kTrue}, {"cli_mutually_exclusive", {"labels labels-remove"}}})},
      {"forbid-deletion", "bool", "false", "Prevents deletion whilst set.",
       request("spec.forbid_deletion")},
      {"size-bytes", "int64", "0", "",
       request("spec.size_bytes", {{"quorix_annotation_mutually_exclusive_flag",
                                    {"size-gibibytes", "size-kibibytes", "size-mebibytes"}}})},
      {"size-kibibytes", "int64", "0", "",
       request("spec.size_kibibytes", {{"quorix_annotation_mutually_exclusive_flag",
                                        {"size-bytes", "size-gibibytes", "size-mebibytes"}}})},
      {"size-mebibytes", "int64", "0", "",
       request("spec.size_mebibytes", {{"quorix_annotation_mutually_exclusive_flag",
                                        {"size-bytes", "size-gibibytes", "size-kibibytes"}}})},
      {"size-gibibytes", "int64", "0", "",
       request("spec.size_gibibytes", {{"quorix_annotation_mutually_exclusive_flag",
                                        {"size-bytes", "size-kibibytes", "size-mebibytes"}}})},
  };
  Command& cmd = Update("disk");
  ExpectFlags(cmd, rows);  // none has a shorthand
  EXPECT_EQ(cmd.Example(),
            "**Enable or disable deletion protection**\n```\nquorix compute disk update \\\n"
            "  --id $DISK_ID \\\n  --forbid-deletion=<true|false>\n```\n\n**Resize a disk**\n"
            "```\nquorix compute disk update \\\n  --id $DISK_ID \\\n  --size-gibibytes <size>\n"
            "```");
}

TEST_F(UpdateCommandsTest, TheLabelsExcludeTheRelativeFlagsWhichCombine) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // empty: accepted
  };
  const std::vector<Case> cases = {
      {{"--labels", "a=b", "--labels-add", "c=d"},
       "if any flags in the group [labels labels-add] are set none of the others can be; "
       "[labels labels-add] were all set"},
      {{"--labels", "a=b", "--labels-remove", "c"},
       "if any flags in the group [labels labels-remove] are set none of the others can be; "
       "[labels labels-remove] were all set"},
      {{"--labels-add", "a=b", "--labels-remove", "c"}, ""},
      {{"--labels", "a=b"}, ""},
  };
  for (const Case& c : cases) {
    SetUp();  // fresh flags
    Command& cmd = Update("disk");
    LineRun run(cmd, cmd.TreeContext());
    ASSERT_TRUE(run.ParseFlags(c.args)) << c.args[0];
    Status s = cmd.ValidateFlagGroups();
    if (c.error.empty()) {
      EXPECT_TRUE(s) << c.args[0] << " " << c.args[2 % c.args.size()];
    } else {
      ASSERT_FALSE(s) << c.args[2];
      EXPECT_EQ(s.error().Message(), c.error);
    }
  }
}

TEST_F(UpdateCommandsTest, RequestSchemasListOnlyTheFieldsThatMayChange) {
  // The same request schema for both: the fields of their `spec` messages that may change
  // are alike.
  const std::string disk =
      Golden(SourceTreePath(QUORIX_COMPUTE_V1_TESTDATA), "disk-update.schema.json",
             std::string(Update("disk").Annotation(kInputJsonSchema).value_or("")));
  ASSERT_FALSE(disk.empty()) << "no golden file testdata/disk-update.schema.json";
  EXPECT_EQ(Update("disk").Annotation(kInputJsonSchema), disk);
  EXPECT_EQ(Update("filesystem").Annotation(kInputJsonSchema), disk);
  const std::string snapshot(*Update("disk-snapshot").Annotation(kInputJsonSchema));
  EXPECT_THAT(snapshot, HasSubstr("\"description\": {\n          \"name\": \"description\""));
  EXPECT_THAT(snapshot, ::testing::Not(HasSubstr("source_disk_id")));
  const std::string image(*Update("image").Annotation(kInputJsonSchema));
  for (const char* kept : {"\"recommended_platforms\"", "\"unsupported_platforms\"",
                           "\"unsupported_presets\"", "\"description\""})
    EXPECT_THAT(image, HasSubstr(kept));
  for (const char* immutable : {"image_family", "\"version\"", "cpu_architecture", "source_disk_id",
                                "source_storage", "source_disk_snapshot_id"})
    EXPECT_THAT(image, ::testing::Not(HasSubstr(immutable))) << immutable;
}

TEST_F(UpdateCommandsTest, TheOldHelpBlockGroupsMetadataAndSpec) {
  // The help printer's placeholders and types: a map's, a list's, and none for a boolean.
  const std::string metadata =
      "  Metadata: Common resource metadata.\n"
      "    --id <value> (string)                                          Identifier for the "
      "resource, unique for its resource type.\n"
      "    --parent-id <value> (string)                                   Identifier of the parent "
      "resource to which the resource belongs.\n"
      "    --name <value> (string)                                        Human readable name for "
      "the resource.\n"
      "    --resource-version <value> (int64)                             Version of the resource "
      "for safe concurrent modifications and consistent reads.\n" +
      std::string(67, ' ') +
      "Positive and monotonically increases on each resource spec change (but *not* on each "
      "change of the\n" +
      std::string(67, ' ') + "resource's container(s) or status).\n" + std::string(67, ' ') +
      "Service allows zero value or current.\n"
      "    --labels <[key1=value1[,key2=value2...]]> (string->string)     Labels associated with "
      "the resource.\n"
      "    --labels-add <[key1=value1[,key2=value2...]]> (string->string) Add values to Labels "
      "associated with the resource.\n"
      "    --labels-remove <value1[,value2...]> (string array)            Remove values from "
      "Labels associated with the resource.\n";
  const std::string sizes =
      "      --size-bytes <value> (int64)\n      or:\n      --size-kibibytes <value> (int64)\n"
      "      or:\n      --size-mebibytes <value> (int64)\n      or:\n"
      "      --size-gibibytes <value> (int64)\n"
      "    --forbid-deletion  (bool) Prevents deletion whilst set.\n";
  // Continuation lines of a heading's comment stand under its first line. An update marks
  // no flag required, and so no oneof heading either.
  const std::string under(17, ' ');
  const std::string limits =
      under +
      "For current limits, see https://docs.quorix.cloud/compute/storage/types#disks-types-"
      "comparison.\n";
  const std::string tail = "{{if .HasAvailableInheritedFlags}}";
  EXPECT_THAT(*Update("disk").Annotation(kHelpOldTemplate),
              HasSubstr(std::string(metadata) +
                        "  Spec:\n    Size one of: Size of the disk. The size "
                        "must be within the limits for the selected disk type.\n" +
                        limits + sizes + tail));
  EXPECT_THAT(*Update("filesystem").Annotation(kHelpOldTemplate),
              HasSubstr(metadata +
                        "  Spec:\n    Size one of: Size of the disk. Only one size "
                        "unit can be specified.\n" +
                        under + "The size must be within the limits for the selected disk type.\n" +
                        limits + sizes + tail));
  EXPECT_THAT(*Update("disk-snapshot").Annotation(kHelpOldTemplate),
              HasSubstr(metadata +
                        "  Spec:\n    --description <value> (string) Arbitrary information about "
                        "this snapshot provided by user.\n" +
                        tail));
  EXPECT_THAT(
      *Update("image").Annotation(kHelpOldTemplate),
      HasSubstr(metadata +
                "  Spec:\n    UnsupportedPresets:\n      --unsupported-presets <value> "
                "(json array) Platform presets that cannot use this image. Each item "
                "includes the reason.\n" +
                std::string(48, ' ') + "\n" + std::string(49, ' ') + "(schema)\n" +
                std::string(48, ' ') + "\n" + std::string(49, ' ') + "[{                   \n" +
                std::string(49, ' ') + "  \"platform\": string,\n" + std::string(49, ' ') +
                "  \"preset\": string,  \n" + std::string(49, ' ') + "  \"reason\": string   \n" +
                std::string(49, ' ') + "}]\n    --description <value> (string)\n"));
}

TEST_F(UpdateCommandsTest, ExamplesOfTheSnapshotAndTheImage) {
  EXPECT_EQ(Update("disk-snapshot").Example(),
            "**Rename and describe a disk snapshot**\n```\nquorix compute disk-snapshot update \\\n"
            "   --id <snapshot_ID> \\\n   --name <new_snapshot_name> \\\n"
            "   --description \"<new_snapshot_description>\"\n```");
  EXPECT_EQ(Update("image").Example(),
            "**Update an image**\n```\nquorix compute image update computeimage-e***\n```");
  EXPECT_EQ(Update("filesystem").Example(), "");
  const flags::Flag* presets = Update("image").Flags().Lookup("unsupported-presets");
  ASSERT_NE(presets, nullptr);
  EXPECT_EQ(FlagAnnotations(Update("image"), "unsupported-presets").at("json_list"), kTrue);
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1::update_commands
