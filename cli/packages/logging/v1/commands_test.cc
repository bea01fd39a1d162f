// The log export commands as the engine builds them from the schema and the recipe: the
// renamed commands of the export group, their flags in order with their annotations, the
// flag aliases (annotation, normaliser, help lines) and the request schema.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/flag_aliases.h"
#include "cli/engine/version_group.h"
#include "cli/flags/normalization_switch.h"
#include "cli/packages/logging/v1/recipe.h"
#include "cli/usage/doc_data.h"
#include "tests/commandgolden/command_golden.h"

namespace quorix::cli::generated::logging::v1 {
namespace {

using ::quorix::testing::FlagAnnotation;
using ::quorix::testing::FlagNames;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::Not;

class LoggingV1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

TEST_F(LoggingV1Test, TheExportGroupHoldsTheRenamedMethodCommands) {
  EXPECT_THAT(Names(*v1_), ElementsAre("export"));
  Command& group = Find({"export"});
  EXPECT_EQ(group.Short(), "Export logs to a specified destination.");
  EXPECT_EQ(group.Annotation(kQuorixServiceCommand), "true");
  EXPECT_EQ(group.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  for (const char* name : {"cancel", "create", "get", "list"})
    EXPECT_THAT(Names(group), Contains(name));
  EXPECT_THAT(Names(group), Not(Contains("export-logs")));

  struct Row {
    const char* name;
    const char* short_text;
    const char* example_heading;
  };
  const Row rows[] = {
      {"create", "Create a new log export.", "**Export logs to an Object Storage bucket**\n```\n"},
      {"get", "Get the status of a single export operation by its ID.",
       "**Get a log export operation**\n```\nquorix logging export get --id <operation_ID>\n```"},
      {"list", "List export operations in the container given by `--parent-id`.",
       "**List log export operations**\n```\nquorix logging export list --parent-id "
       "<project_ID>\n```"},
      {"cancel",
       "Cancel an in-progress export operation by its ID. Has no effect on exports that have "
       "already finished or failed.",
       "**Cancel a log export operation**\n```\nquorix logging export cancel --id "
       "<operation_ID>\n```"},
  };
  for (const Row& row : rows) {
    Command& cmd = Find({"export", row.name});
    EXPECT_EQ(cmd.Use(), row.name) << "no [id]: these commands take no positional ID";
    EXPECT_EQ(cmd.Short(), row.short_text);
    EXPECT_THAT(std::string(cmd.Example()), ::testing::StartsWith(row.example_heading));
    EXPECT_TRUE(cmd.Aliases().empty());
    EXPECT_EQ(cmd.Annotation(kGeneratedFromProto), "true");
    EXPECT_EQ(cmd.Annotation(kNonlocalAliasesUnprocessed), "");
  }
}

TEST_F(LoggingV1Test, CreateFlagsKeepEveryPathLevelAndMarkOnlyTheParentRequired) {
  Command& create = Find({"export", "create"});
  EXPECT_THAT(
      FlagNames(create),
      ElementsAre("async", "parent-id", "params-log-export-labels", "params-log-format",
                  "params-log-filter-from", "params-log-filter-to",
                  "params-log-filter-match-expression",
                  "params-quorix-object-storage-object-prefix", "params-quorix-object-storage-id",
                  "params-quorix-object-storage-by-name-name",
                  "params-quorix-object-storage-by-name-parent-id"));
  EXPECT_EQ(create.Flags().Lookup("async")->Usage(),
            "If set, returns operation id. Otherwise, waits for the operation to complete");
  EXPECT_EQ(create.Flags().Lookup("interactive"), nullptr);
  EXPECT_TRUE(create.Flags().Lookup("async")->Annotations().empty());

  const std::map<std::string, std::string> masks = {
      {"parent-id", "parent_id"},
      {"params-log-export-labels", "params.log.export_labels"},
      {"params-log-format", "params.log.format"},
      {"params-log-filter-from", "params.log.filter.from"},
      {"params-log-filter-to", "params.log.filter.to"},
      {"params-log-filter-match-expression", "params.log.filter.match_expression"},
      {"params-quorix-object-storage-object-prefix", "params.quorix_object_storage.object_prefix"},
      {"params-quorix-object-storage-id", "params.quorix_object_storage.id"},
      {"params-quorix-object-storage-by-name-name", "params.quorix_object_storage.by_name.name"},
      {"params-quorix-object-storage-by-name-parent-id",
       "params.quorix_object_storage.by_name.parent_id"},
  };
  for (const auto& [flag, mask] : masks) {
    EXPECT_THAT(FlagAnnotation(create, flag, "field_mask"), ElementsAre(mask)) << flag;
    EXPECT_THAT(FlagAnnotation(create, flag, "generated_from_proto"), ElementsAre("true"));
    const std::vector<std::string> required =
        FlagAnnotation(create, flag, "quorix_annotation_required_flag");
    if (flag == "parent-id")
      EXPECT_THAT(required, ElementsAre("true"));
    else
      EXPECT_THAT(required, ::testing::IsEmpty()) << flag;
  }
  EXPECT_THAT(FlagAnnotation(create, "params-quorix-object-storage-id",
                             "quorix_annotation_mutually_exclusive_flag"),
              ElementsAre("params-quorix-object-storage-by-name-name",
                          "params-quorix-object-storage-by-name-parent-id"));
  for (const char* by_name : {"params-quorix-object-storage-by-name-name",
                              "params-quorix-object-storage-by-name-parent-id"})
    EXPECT_THAT(FlagAnnotation(create, by_name, "quorix_annotation_mutually_exclusive_flag"),
                ElementsAre("params-quorix-object-storage-id"));
  EXPECT_EQ(create.Flags().Lookup("parent-id")->Usage(),
            "Project ID whose logs are exported. Also used as the default owner of the "
            "destination bucket when the bucket is\nresolved by name and `--bucket-parent-id` "
            "is not set.");
}

TEST_F(LoggingV1Test, TheOtherCommandsFlags) {
  Command& get = Find({"export", "get"});
  EXPECT_THAT(FlagNames(get), ElementsAre("export-operation-id"));
  EXPECT_EQ(get.Flags().Lookup("export-operation-id")->Usage(),
            "ID of the export operation to look up, as returned by `create` or shown by `list`.");
  EXPECT_THAT(FlagAnnotation(get, "export-operation-id", "quorix_annotation_required_flag"),
              ElementsAre("true"));
  Command& cancel = Find({"export", "cancel"});
  EXPECT_EQ(cancel.Flags().Lookup("export-operation-id")->Usage(),
            "ID of the export operation to cancel, as returned by `create` or shown by `list`.");

  Command& list = Find({"export", "list"});
  EXPECT_THAT(FlagNames(list), ElementsAre("parent-id", "page-token", "page-size", "order-by"));
  EXPECT_EQ(list.Flags().Lookup("all"), nullptr);
  EXPECT_EQ(list.Flags().Lookup("interactive"), nullptr);
  EXPECT_EQ(list.Flags().Lookup("page-size")->value().Type(), "int64");
  EXPECT_THAT(FlagAnnotation(list, "parent-id", "quorix_annotation_required_flag"),
              ElementsAre("true"));
}

TEST_F(LoggingV1Test, FlagAliasesAnnotationListsTheRecipeAliasesInOrder) {
  EXPECT_EQ(Find({"export", "list"}).Annotation(kFlagAliases), "null");
  EXPECT_EQ(Find({"export", "get"}).Annotation(kFlagAliases),
            R"([{"alias":"id","flag":"export-operation-id","hidden":false,"hide_original":true}])");
  EXPECT_EQ(Find({"export", "cancel"}).Annotation(kFlagAliases),
            Find({"export", "get"}).Annotation(kFlagAliases));
  const std::string create(*Find({"export", "create"}).Annotation(kFlagAliases));
  std::vector<std::string> order;
  for (const char* alias : {"labels", "from", "filter", "to", "log-format", "bucket-name",
                            "bucket-parent-id", "bucket-id", "object-prefix"}) {
    const std::string key = std::string("{\"alias\":\"") + alias + "\"";
    EXPECT_THAT(create, HasSubstr(key));
    order.push_back(std::to_string(create.find(key)));
  }
  for (size_t i = 1; i < order.size(); ++i)
    EXPECT_LT(std::stoul(order[i - 1]), std::stoul(order[i]));
  // Set before the flags exist: the tree costs no flag set.
  EXPECT_FALSE(Find({"export", "create"}).FlagsBuilt());
}

TEST_F(LoggingV1Test, AnAliasAndTheGeneratedNameReachTheSameFlag) {
  Command& create = Find({"export", "create"});
  flags::Flag* by_alias = create.Flags().Lookup("bucket-id");
  ASSERT_NE(by_alias, nullptr);
  EXPECT_EQ(by_alias->Name(), "params-quorix-object-storage-id");
  EXPECT_EQ(create.Flags().Lookup("params-quorix-object-storage-id"), by_alias);

  std::vector<std::string> args = {"--bucket-name", "b1",       "--params-log-format",
                                   "parquet",       "--filter", "{}"};
  ASSERT_TRUE(create.Flags().Parse(args));
  EXPECT_EQ(create.Flags().GetString("params-quorix-object-storage-by-name-name").value_or(""),
            "b1");
  EXPECT_EQ(create.Flags().GetString("params-log-filter-match-expression").value_or(""), "{}");

  // list has no aliases: "id" stays unknown there, and get's alias is its own.
  EXPECT_EQ(Find({"export", "list"}).Flags().Lookup("id"), nullptr);
  EXPECT_EQ(Find({"export", "get"}).Flags().Lookup("id")->Name(), "export-operation-id");

  // While the tree is listed for documentation every name stays as typed.
  flags::SkipFlagNormalization() = true;
  EXPECT_EQ(engine::NormalizeFlagName(Recipe().services[0].methods[0].flag_aliases, "bucket-id"),
            "bucket-id");
  flags::SkipFlagNormalization() = false;
  EXPECT_EQ(engine::NormalizeFlagName(Recipe().services[0].methods[0].flag_aliases, "bucket-id"),
            "params-quorix-object-storage-id");
}

TEST_F(LoggingV1Test, HelpLinesShowTheAliasInPlaceOfTheGeneratedName) {
  Command& create = Find({"export", "create"});
  create.Flags();
  usage::DocData data = usage::BuildDocData(create);
  std::vector<std::string> names;
  for (const usage::FlagUsageLine& line : data.LocalProtoFlags) names.push_back(line.Name);
  EXPECT_THAT(names, Contains("bucket-id"));
  EXPECT_THAT(names, Contains("parent-id"));
  EXPECT_THAT(names, Not(Contains("params-quorix-object-storage-id")));
  EXPECT_THAT(names, Not(Contains("params-log-format")));
}

TEST_F(LoggingV1Test, TheRequestSchemaMirrorsTheExportRequest) {
  Command& create = Find({"export", "create"});
  create.Flags();
  const std::string schema(create.Annotation(kInputJsonSchema).value_or(""));
  for (const char* text :
       {"What to export and where to write it.",
        "Export log entries selected by a LogQL match expression.",
        "Time range and LogQL match expression selecting log entries to export.",
        "\"[google.protobuf.Timestamp]\"", R"(\"JSON_GZIP\")",
        "JSON lines (one JSON object per line) compressed with gzip. Written as `.json.gz`.",
        "Apache Parquet. Written as `.parquet`.",
        "Write the export to a Quorix Object Storage bucket.",
        "\" QuorixObjectStorageDestinationRegistered quorix_object_storage_registered = 5; // to "
        "be added later\"",
        "ObjectStorage object_storage = 6; // to be added later.", "Destination bucket."})
    EXPECT_THAT(schema, HasSubstr(text));
  Command& list = Find({"export", "list"});
  list.Flags();
  EXPECT_THAT(std::string(list.Annotation(kInputJsonSchema).value_or("")),
              HasSubstr(R"(\"ORDER_BY_DESC\")"));
  const std::string block(create.Annotation(kHelpOldTemplate).value_or(""));
  EXPECT_THAT(block, HasSubstr("Bucket one of: Destination bucket, specified either by ID or by "
                               "name within a project."));
  EXPECT_THAT(block, HasSubstr("--parent-id <value> (string) [required]"));
}

}  // namespace
}  // namespace quorix::cli::generated::logging::v1
