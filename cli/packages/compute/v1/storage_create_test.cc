// The create commands of filesystems and images as the engine builds them: texts, the
// positional-argument check, every flag in order with its kind, default, usage text and
// annotations, the request schema and the request-flag block of the old help.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/compute/v1/recipe.h"
#include "tests/commandgolden/command_golden.h"

namespace quorix::cli::generated::compute::v1::storage_create {
namespace {

using ::quorix::testing::ExpectFlags;
using ::quorix::testing::FlagRow;
using ::testing::ElementsAreArray;
using Annotations = ::quorix::testing::FlagAnnotationMap;
// Keeps the members in the order the schema writes them.
using Json = nlohmann::ordered_json;

const std::vector<std::string> kTrue = {"true"};

// A request flag: marked as generated, with its field mask and the further annotations.
FlagRow Request(std::string name, std::string type, std::string def, std::string usage,
                std::string mask, Annotations more = {}) {
  more["field_mask"] = {std::move(mask)};
  more["generated_from_proto"] = kTrue;
  return {std::move(name), std::move(type), std::move(def), std::move(usage), std::move(more)};
}

const std::string kDocs = "https://docs.quorix.cloud";

std::vector<FlagRow> HeadFlags() {
  return {
      {"async",
       "bool",
       "false",
       "If set, returns operation id. Otherwise, waits for the operation to complete and returns "
       "its resource",
       {}},
      {"interactive",
       "bool",
       "false",
       "If set, suggests to insert field values in interactive mode",
       {}},
      Request("parent-id", "string", "",
              "Identifier of the parent resource to which the resource belongs.",
              "metadata.parent_id", {{"quorix_annotation_required_flag", kTrue}}),
      Request("name", "string", "", "Human readable name for the resource.", "metadata.name"),
      Request("resource-version", "int64", "0",
              "Version of the resource for safe concurrent modifications and consistent reads.\n"
              "Positive and monotonically increases on each resource spec change (but *not* on "
              "each change of the\nresource's container(s) or status).\n"
              "Service allows zero value or current.",
              "metadata.resource_version"),
      Request("labels", "stringToString", "[]", "Labels associated with the resource.",
              "metadata.labels"),
  };
}

struct CreateRow {
  std::vector<std::string> path;
  std::string short_text;
  std::string example;
  std::vector<FlagRow> flags;  // after the head flags
};

std::vector<CreateRow> Rows() {
  return {
      {{"filesystem", "create"},
       "Creates a new filesystem with the specified configuration.\nFor details, see " + kDocs +
           "/compute/storage/manage.",
       "**Create a filesystem**\n```\nquorix compute filesystem create \\\n"
       "  --name <filesystem_name> \\\n  --size-gibibytes 10 \\\n  --type network_ssd \\\n"
       "  --block-size-bytes 4096\n```",
       {
           Request("block-size-bytes", "int64", "0",
                   "Block size in bytes.\nThe block size must be a power of two between 4096 bytes "
                   "(4 KiB) and 131072 bytes (128 KiB).\nThe default value is 4096 bytes (4 KiB).",
                   "spec.block_size_bytes"),
           Request("type", "enum", "",
                   "The Shared Filesystem type determines its limits and performance "
                   "characteristics.\nFor details, see " +
                       kDocs + "/compute/storage/types#filesystems-types.",
                   "spec.type", {{"quorix_annotation_required_flag", kTrue}}),
           Request("forbid-deletion", "bool", "false", "Prevents deletion whilst set.",
                   "spec.forbid_deletion"),
           Request("size-bytes", "int64", "0", "", "spec.size_bytes",
                   {{"quorix_annotation_mutually_exclusive_flag",
                     {"size-gibibytes", "size-kibibytes", "size-mebibytes"}}}),
           Request("size-kibibytes", "int64", "0", "", "spec.size_kibibytes",
                   {{"quorix_annotation_mutually_exclusive_flag",
                     {"size-bytes", "size-gibibytes", "size-mebibytes"}}}),
           Request("size-mebibytes", "int64", "0", "", "spec.size_mebibytes",
                   {{"quorix_annotation_mutually_exclusive_flag",
                     {"size-bytes", "size-gibibytes", "size-kibibytes"}}}),
           Request("size-gibibytes", "int64", "0", "", "spec.size_gibibytes",
                   {{"quorix_annotation_mutually_exclusive_flag",
                     {"size-bytes", "size-kibibytes", "size-mebibytes"}}}),
       }},
      {{"image", "create"},
       "Creates a new image resource.",
       "**Create an image from an object in a bucket**\n```\nquorix compute image create \\\n"
       "   --name <image_name> \\\n   --source-storage-bucket-name <bucket_name> \\\n"
       "   --source-storage-object-name <object_name>\n```",
       {
           Request("description", "string", "", "", "spec.description"),
           Request("image-family", "string", "", "", "spec.image_family"),
           Request("version", "string", "", "Part of identifier into the image family.",
                   "spec.version"),
           Request("cpu-architecture", "enum", "unspecified",
                   "CPU architecture supported by the image.", "spec.cpu_architecture"),
           Request("image-family-human-readable", "string", "",
                   "Human readable name for image family.", "spec.image_family_human_readable"),
           Request("recommended-platforms", "stringSlice", "[]",
                   "List of platforms where this image is recommended to use.",
                   "spec.recommended_platforms"),
           Request("unsupported-platforms", "stringToString", "[]",
                   "List of platforms where this image is not supported with explanation.",
                   "spec.unsupported_platforms"),
           Request("unsupported-presets", "string", "",
                   "Platform presets that cannot use this image. Each item includes the reason.",
                   "spec.unsupported_presets",
                   {{"json_list", kTrue},
                    {"json_schema",
                     {"{\n  \"is_list\": true,\n  \"type\": \"structure\",\n  \"children\": {\n"
                      "    \"platform\": {\n      \"name\": \"platform\",\n      \"type\": "
                      "\"string\"\n    },\n    \"preset\": {\n      \"name\": \"preset\",\n"
                      "      \"type\": \"string\"\n    },\n    \"reason\": {\n      \"name\": "
                      "\"reason\",\n      \"type\": \"string\"\n    }\n  }\n}"}}}),
           Request("source-disk-id", "string", "", "ID of the disk to create the image from.",
                   "spec.source_disk_id",
                   {{"quorix_annotation_mutually_exclusive_flag",
                     {"source-disk-snapshot-id", "source-storage-bucket-name",
                      "source-storage-object-name"}}}),
           Request("source-storage-bucket-name", "string", "", "",
                   "spec.source_storage.bucket_name",
                   {{"quorix_annotation_mutually_exclusive_flag",
                     {"source-disk-id", "source-disk-snapshot-id"}}}),
           Request("source-storage-object-name", "string", "", "",
                   "spec.source_storage.object_name",
                   {{"quorix_annotation_mutually_exclusive_flag",
                     {"source-disk-id", "source-disk-snapshot-id"}}}),
           Request(
               "source-disk-snapshot-id", "string", "",
               "Identifier of the disk snapshot to create the image from.",
               "spec.source_disk_snapshot_id",
               {{"quorix_annotation_mutually_exclusive_flag",
                 {"source-disk-id", "source-storage-bucket-name", "source-storage-object-name"}}}),
       }},
  };
}

class StorageCreateTest : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }

  Json Schema(const std::vector<std::string>& path) {
    Command& cmd = Find(path);
    cmd.Flags();
    return Json::parse(std::string(cmd.Annotation(kInputJsonSchema).value_or("null")));
  }

  // The request-flag block of the old help.
  std::string Block(const std::vector<std::string>& path) {
    return quorix::testing::HelpBlock(Find(path));
  }
};

TEST_F(StorageCreateTest, TextsArgsAndFlagsAsTheSchemaAndRecipeGiveThem) {
  for (const CreateRow& row : Rows()) {
    Command& cmd = Find(row.path);
    const std::string where = cmd.CommandPath();
    EXPECT_EQ(cmd.Use(), "create") << where;
    EXPECT_EQ(cmd.Short(), row.short_text) << where;
    EXPECT_EQ(cmd.Long(), "") << where;
    EXPECT_EQ(cmd.Example(), row.example) << where;
    EXPECT_TRUE(cmd.Aliases().empty()) << where;
    const std::vector<std::string> one = {"{}"}, two = {"a", "b"};
    EXPECT_TRUE(cmd.ValidateArgs(one)) << where;
    Status over = cmd.ValidateArgs(two);
    ASSERT_FALSE(over) << where;
    EXPECT_EQ(over.error().Message(), "accepts at most 1 arg(s), received 2") << where;

    std::vector<FlagRow> want = HeadFlags();
    want.insert(want.end(), row.flags.begin(), row.flags.end());
    ExpectFlags(cmd, want);
    EXPECT_EQ(cmd.Annotation(kGeneratedFromProto), "true") << where;
    EXPECT_EQ(cmd.Annotation(kFlagAliases), "null") << where;
    EXPECT_EQ(cmd.Annotation(kNonlocalAliasesUnprocessed), "") << where;
  }
}

// The names of a structure entry's children, in the order the schema gives them.
std::vector<std::string> Children(const Json& node) {
  std::vector<std::string> names;
  for (const auto& [key, value] : node.at("children").items()) names.push_back(key);
  return names;
}

// The names of an enum entry's values.
std::vector<std::string> EnumValues(const Json& node) {
  std::vector<std::string> names;
  for (const Json& value : node.at("enum_values")) {
    EXPECT_EQ(value.at("type"), "enum_value");
    names.push_back(value.at("name"));
  }
  return names;
}

TEST_F(StorageCreateTest, FilesystemRequestSchema) {
  const Json schema = Schema({"filesystem", "create"});
  ASSERT_TRUE(schema.is_object());

  EXPECT_THAT(Children(schema), ElementsAreArray({"metadata", "spec"}));
  const Json& metadata = schema["children"]["metadata"];
  EXPECT_THAT(Children(metadata),
              ElementsAreArray({"labels", "name", "parent_id", "resource_version"}));
  EXPECT_EQ(metadata["children"]["parent_id"]["tags"], Json({"[required]"}));
  EXPECT_EQ(metadata["children"]["labels"]["type"], "map");
  EXPECT_EQ(metadata["children"]["resource_version"]["comments"].size(), 4u);

  const Json& spec = schema["children"]["spec"];
  EXPECT_THAT(Children(spec),
              ElementsAreArray({"block_size_bytes", "forbid_deletion", "size_bytes",
                                "size_gibibytes", "size_kibibytes", "size_mebibytes", "type"}));
  const Json& block = spec["children"]["block_size_bytes"];
  EXPECT_EQ(block["tags"], Json({"[immutable]"}));
  EXPECT_EQ(block["comments"],
            Json({"Block size in bytes.",
                  "The block size must be a power of two between 4096 bytes (4 KiB) and "
                  "131072 bytes (128 KiB).",
                  "The default value is 4096 bytes (4 KiB)."}));
  EXPECT_EQ(spec["children"]["forbid_deletion"]["comments"],
            Json({"Prevents deletion whilst set."}));
  EXPECT_EQ(spec["children"]["size_bytes"]["oneofs"],
            Json({"size_kibibytes", "size_mebibytes", "size_gibibytes"}));
  EXPECT_EQ(spec["children"]["size_gibibytes"]["oneofs"],
            Json({"size_bytes", "size_kibibytes", "size_mebibytes"}));
  EXPECT_FALSE(spec["children"]["size_bytes"].contains("comments"));

  const Json& type = spec["children"]["type"];
  EXPECT_EQ(type["type"], "enum");
  EXPECT_EQ(type["tags"], Json({"[required]", "[immutable]"}));
  EXPECT_EQ(
      type["comments"],
      Json({"The Shared Filesystem type determines its limits and performance characteristics.",
            "For details, see " + kDocs + "/compute/storage/types#filesystems-types."}));
  EXPECT_THAT(EnumValues(type), ElementsAreArray({"\"UNSPECIFIED\"", "\"NETWORK_SSD\"",
                                                  "\"NETWORK_HDD\"", "\"WEKA\"", "\"VAST\""}));
  EXPECT_EQ(
      type["enum_values"][1]["comments"],
      Json({"The list of available types will be clarified later, it is not final version."}));
  EXPECT_FALSE(type["enum_values"][2].contains("comments"));
}

TEST_F(StorageCreateTest, ImageRequestSchema) {
  const Json schema = Schema({"image", "create"});
  ASSERT_TRUE(schema.is_object());
  const Json& spec = schema["children"]["spec"];
  EXPECT_THAT(Children(spec),
              ElementsAreArray({"cpu_architecture", "description", "image_family",
                                "image_family_human_readable", "recommended_platforms",
                                "source_disk_id", "source_disk_snapshot_id", "source_storage",
                                "unsupported_platforms", "unsupported_presets", "version"}));
  const Json& c = spec["children"];
  EXPECT_EQ(c["cpu_architecture"]["tags"], Json({"[immutable]"}));
  EXPECT_EQ(c["cpu_architecture"]["comments"], Json({"CPU architecture supported by the image."}));
  EXPECT_THAT(EnumValues(c["cpu_architecture"]),
              ElementsAreArray({"\"UNSPECIFIED\"", "\"AMD64\"", "\"ARM64\""}));
  EXPECT_FALSE(c["description"].contains("tags"));
  EXPECT_FALSE(c["description"].contains("comments"));
  EXPECT_EQ(c["image_family"]["tags"], Json({"[immutable]"}));
  EXPECT_FALSE(c["image_family"].contains("comments"));
  EXPECT_EQ(c["image_family_human_readable"]["comments"],
            Json({"Human readable name for image family."}));
  EXPECT_EQ(c["recommended_platforms"]["is_list"], true);
  EXPECT_EQ(c["recommended_platforms"]["type"], "string");
  EXPECT_EQ(c["source_disk_id"]["comments"], Json({"ID of the disk to create the image from."}));
  EXPECT_EQ(c["source_disk_id"]["oneofs"], Json({"source_storage", "source_disk_snapshot_id"}));
  EXPECT_EQ(c["source_disk_snapshot_id"]["comments"],
            Json({"Identifier of the disk snapshot to create the image from."}));
  EXPECT_EQ(c["source_disk_snapshot_id"]["oneofs"], Json({"source_disk_id", "source_storage"}));
  EXPECT_EQ(c["source_storage"]["type"], "structure");
  EXPECT_EQ(c["source_storage"]["tags"], Json({"[immutable]"}));
  EXPECT_EQ(c["source_storage"]["oneofs"], Json({"source_disk_id", "source_disk_snapshot_id"}));
  EXPECT_THAT(Children(c["source_storage"]), ElementsAreArray({"bucket_name", "object_name"}));
  EXPECT_EQ(c["unsupported_platforms"]["type"], "map");
  EXPECT_EQ(c["unsupported_platforms"]["tags"], Json({"[map]"}));
  EXPECT_EQ(c["unsupported_presets"]["is_list"], true);
  EXPECT_EQ(c["unsupported_presets"]["type"], "structure");
  EXPECT_THAT(Children(c["unsupported_presets"]),
              ElementsAreArray({"platform", "preset", "reason"}));
  EXPECT_EQ(c["version"]["comments"], Json({"Part of identifier into the image family."}));
}

// Each fragment must come after the one before it.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& fragments) {
  size_t at = 0;
  for (const std::string& f : fragments) {
    const size_t found = text.find(f, at);
    ASSERT_NE(found, std::string::npos) << "missing, or out of order: \"" << f << "\" in\n" << text;
    at = found + f.size();
  }
}

TEST_F(StorageCreateTest, OldHelpBlocksListTheRequestFlagsInTheirGroups) {
  ExpectInOrder(
      Block({"filesystem", "create"}),
      {"  Metadata: Common resource metadata.\n",
       "    --parent-id <value> (string) [required] ",
       "Identifier of the parent resource to which the resource belongs.\n",
       "    --name <value>",
       "    --resource-version <value>",
       "    --labels ",
       "  Spec:\n",
       "    Size one of [required]: Size of the disk. Only one size unit can be specified.",
       "For current limits, see " + kDocs + "/compute/storage/types#disks-types-comparison.\n",
       "      --size-bytes <value> (int64)\n      or:\n      --size-kibibytes <value> (int64)\n"
       "      or:\n      --size-mebibytes <value> (int64)\n      or:\n"
       "      --size-gibibytes <value> (int64)\n",
       "    --block-size-bytes <value> (int64) Block size in bytes.\n",
       "    --type <value> ",
       "[required]",
       "The Shared Filesystem type determines its limits and performance characteristics.\n",
       "For details, see " + kDocs + "/compute/storage/types#filesystems-types.\n",
       "A value must be one of: \n",
       " * network_ssd\n",
       " * network_hdd\n",
       " * weka\n",
       " * vast\n",
       "    --forbid-deletion ",
       "Prevents deletion whilst set.\n"});
  ExpectInOrder(Block({"image", "create"}),
                {"  Metadata: Common resource metadata.\n",
                 "  Spec:\n",
                 "    UnsupportedPresets:\n",
                 "      --unsupported-presets <value> ",
                 "Platform presets that cannot use this image. Each item includes the reason.",
                 "    Source one of [required]:\n",
                 "      --source-disk-id <value> (string) ",
                 "ID of the disk to create the image from.\n",
                 "      or:\n",
                 "      SourceStorage:\n",
                 "        --source-storage-bucket-name <value> (string)\n",
                 "        --source-storage-object-name <value> (string)\n",
                 "      or:\n",
                 "      --source-disk-snapshot-id <value> (string) ",
                 "Identifier of the disk snapshot to create the image from.\n",
                 "    --description <value> (string)\n",
                 "    --image-family <value> (string)\n",
                 "    --version <value> (string) ",
                 "Part of identifier into the image family.\n",
                 "    --cpu-architecture <value> ",
                 "CPU architecture supported by the image.\n",
                 "A value must be one of: \n",
                 " * unspecified\n",
                 " * amd64\n",
                 " * arm64\n",
                 "    --image-family-human-readable <value> (string) ",
                 "Human readable name for image family.\n",
                 "    --recommended-platforms ",
                 "List of platforms where this image is recommended to use.\n",
                 "    --unsupported-platforms ",
                 "List of platforms where this image is not supported with explanation.\n"});
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1::storage_create
