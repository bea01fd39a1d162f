// The storage v1 commands as the engine builds them from the schema and the recipe: the
// tree and its groups, and per method command its use line, Short, Example, argument
// limit, flags in order with kinds, defaults and annotations, `input_json_schema` and the
// old-help block (golden files testdata/<group>-<command>.txt), with the rules the
// commands are told by checked beside the goldens: flag order, required marks, enum
// options, exclusion lists, the hidden "s-3" names and their bypass.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/flags/normalization_switch.h"
#include "cli/packages/storage/v1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::storage::v1::commands {
namespace {

using ::quorix::testing::DescribeMethodCommand;
using ::quorix::testing::FlagAnnotation;
using ::quorix::testing::FlagNames;
using ::quorix::testing::FlagsWith;
using ::quorix::testing::Golden;
using ::quorix::testing::HelpBlock;
using ::quorix::testing::SourceTreePath;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

const char* const kResources[] = {"bucket", "inventory", "transfer"};
constexpr char kExclusive[] = "quorix_annotation_mutually_exclusive_flag";
constexpr char kRequired[] = "quorix_annotation_required_flag";

class StorageV1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

std::vector<std::vector<std::string>> MethodCommands() {
  return {
      {"bucket", "get"},
      {"bucket", "get-by-name"},
      {"bucket", "list"},
      {"bucket", "list-with-filter"},
      {"bucket", "create"},
      {"bucket", "update"},
      {"bucket", "delete"},
      {"bucket", "purge"},
      {"bucket", "undelete"},
      {"inventory", "get"},
      {"inventory", "get-by-name"},
      {"inventory", "list"},
      {"inventory", "create"},
      {"inventory", "update"},
      {"inventory", "delete"},
      {"transfer", "get"},
      {"transfer", "get-by-name"},
      {"transfer", "list"},
      {"transfer", "create"},
      {"transfer", "update"},
      {"transfer", "stop"},
      {"transfer", "resume"},
      {"transfer", "delete"},
      {"transfer", "get-iteration-history"},
  };
}

TEST_F(StorageV1Test, TheVersionGroupHoldsBucketsInventoriesAndTransfers) {
  EXPECT_EQ(v1_->Name(), "v1");
  EXPECT_EQ(v1_->Short(), "");
  EXPECT_EQ(v1_->Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_THAT(Names(*v1_), ElementsAre("bucket", "inventory", "transfer"));
  const std::map<std::string, std::string> shorts = {
      {"bucket", ""},
      {"inventory", "InventoryService manages bucket inventory configurations."},
      {"transfer",
       "TransferService provides functionality for creating and managing transfers\n"
       "that migrate data from other providers or across different regions of Quorix Object "
       "Storage."},
  };
  for (const auto& [name, short_text] : shorts) {
    Command& group = Find({name});
    EXPECT_EQ(group.Short(), short_text);
    EXPECT_EQ(group.Long(), "");
    EXPECT_TRUE(group.Aliases().empty());
    EXPECT_EQ(group.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
    EXPECT_EQ(group.Annotation(kQuorixServiceCommand), "true");
    EXPECT_EQ(group.Annotation(kNonlocalAliasesUnprocessed), "");
    EXPECT_EQ(Find({name, "operation"}).Short(),
              "Manage operations for " + std::string(1, static_cast<char>(name[0] - 32)) +
                  name.substr(1) + " service.");
  }
  EXPECT_THAT(Names(Find({"bucket"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list",
                          "list-with-filter", "operation", "purge", "undelete", "update"));
  EXPECT_THAT(Names(Find({"inventory"})),
              ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name", "list",
                          "operation", "update"));
  EXPECT_THAT(
      Names(Find({"transfer"})),
      ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name",
                  "get-iteration-history", "list", "operation", "resume", "stop", "update"));
}

TEST_F(StorageV1Test, EveryMethodCommandMatchesItsGoldenFile) {
  for (const std::vector<std::string>& path : MethodCommands()) {
    Command& cmd = Find(path);
    const std::string name = path[0] + "-" + path[1] + ".txt";
    quorix::testing::ExpectMethodGolden(cmd, SourceTreePath(QUORIX_STORAGE_V1_TESTDATA), name);
  }
}

// The edit and operation commands of each resource, in one golden file a resource: use
// lines, texts, argument limits and flags, which carry no annotations.
TEST_F(StorageV1Test, EditAndOperationCommandsMatchTheirGoldenFiles) {
  for (const char* resource : kResources) {
    quorix::testing::ExpectEditAndOperationsGolden(
        *v1_, resource, SourceTreePath(QUORIX_STORAGE_V1_TESTDATA),
        std::string(resource) + "-edit-and-operations.txt");
  }
}

// A level's own flags, then its message and list fields by name, then its oneofs.
TEST_F(StorageV1Test, CreateFlagsStandInTheirLevelsOrder) {
  EXPECT_THAT(
      FlagNames(Find({"bucket", "create"})),
      ElementsAre("async", "interactive", "parent-id", "name", "resource-version", "labels",
                  "versioning-policy", "max-size-bytes", "default-storage-class",
                  "force-storage-class", "object-audit-logging", "bucket-policy-rules",
                  "cors-rules", "last-access-conditions",
                  "lifecycle-configuration-last-access-filter-conditions",
                  "lifecycle-configuration-rules", "filesystem-bucket-filesystem-id",
                  "filesystem-bucket-directory", "filesystem-bucket-uid", "filesystem-bucket-gid",
                  "filesystem-bucket-file-mode", "filesystem-bucket-directory-mode"));
  const std::vector<std::string> transfer_create = {
      "async",
      "interactive",
      "parent-id",
      "name",
      "resource-version",
      "labels",
      "inter-iteration-interval",
      "overwrite-strategy",
      "enable-deletes-in-destination",
      "touch-unmanaged",
      "destination-prefix",
      "destination-quorix-region",
      "destination-quorix-bucket-name",
      "destination-quorix-access-key-access-key-id",
      "destination-quorix-access-key-secret-access-key",
      "destination-s3-compatible-endpoint",
      "destination-s3-compatible-region",
      "destination-s3-compatible-bucket-name",
      "destination-s3-compatible-anonymous",
      "destination-s3-compatible-access-key-access-key-id",
      "destination-s3-compatible-access-key-secret-access-key",
      "limiters-bandwidth-bytes-per-second",
      "limiters-requests-per-second",
      "source-prefix",
      "source-quorix-region",
      "source-quorix-bucket-name",
      "source-quorix-anonymous",
      "source-quorix-access-key-access-key-id",
      "source-quorix-access-key-secret-access-key",
      "source-s3-compatible-endpoint",
      "source-s3-compatible-region",
      "source-s3-compatible-bucket-name",
      "source-s3-compatible-anonymous",
      "source-s3-compatible-access-key-access-key-id",
      "source-s3-compatible-access-key-secret-access-key",
      "source-azure-blob-storage-endpoint",
      "source-azure-blob-storage-container-name",
      "source-azure-blob-storage-anonymous",
      "source-azure-blob-storage-azure-storage-account-account-name",
      "source-azure-blob-storage-azure-storage-account-access-key",
      "after-one-iteration",
      "after-n-empty-iterations-empty-iterations-threshold",
      "infinite",
  };
  EXPECT_THAT(FlagNames(Find({"transfer", "create"})), ElementsAreArray(transfer_create));
  EXPECT_EQ(transfer_create.size() - 2, 41u);  // the request flags
  // Update: no immutable field, the ID and the relative label flags.
  EXPECT_THAT(
      FlagNames(Find({"transfer", "update"})),
      ElementsAre(
          "patch", "full", "clear-mask", "diff", "async", "id", "parent-id", "name",
          "resource-version", "labels", "labels-add", "labels-remove", "inter-iteration-interval",
          "destination-quorix-access-key-access-key-id",
          "destination-quorix-access-key-secret-access-key", "destination-s3-compatible-anonymous",
          "destination-s3-compatible-access-key-access-key-id",
          "destination-s3-compatible-access-key-secret-access-key",
          "limiters-bandwidth-bytes-per-second", "limiters-requests-per-second",
          "source-quorix-anonymous", "source-quorix-access-key-access-key-id",
          "source-quorix-access-key-secret-access-key", "source-s3-compatible-anonymous",
          "source-s3-compatible-access-key-access-key-id",
          "source-s3-compatible-access-key-secret-access-key",
          "source-azure-blob-storage-anonymous",
          "source-azure-blob-storage-azure-storage-account-account-name",
          "source-azure-blob-storage-azure-storage-account-access-key", "after-one-iteration",
          "after-n-empty-iterations-empty-iterations-threshold", "infinite"));
  Command& bucket_update = Find({"bucket", "update"});
  EXPECT_THAT(FlagNames(bucket_update), Not(Contains("filesystem-bucket-filesystem-id")));
  EXPECT_THAT(FlagNames(bucket_update), Not(Contains("filesystem-bucket-directory")));
  EXPECT_THAT(FlagNames(bucket_update), Contains("filesystem-bucket-uid"));
  EXPECT_THAT(FlagNames(Find({"bucket", "create"})), Not(Contains("id")));
}

// A flag is marked required when its field and every field above it are; never inside a
// oneof member, never in an update.
TEST_F(StorageV1Test, RequiredMarksFollowTheWholeChain) {
  const std::map<std::vector<std::string>, std::vector<std::string>> marked = {
      {{"bucket", "create"}, {"parent-id"}},
      {{"bucket", "get"}, {"id"}},
      {{"bucket", "get-by-name"}, {"name"}},
      {{"bucket", "list-with-filter"}, {"parent-id"}},
      {{"inventory", "create"},
       {"parent-id", "destination-bucket-id", "output-format", "schedule"}},
      {{"inventory", "get-by-name"}, {"parent-id", "name"}},
      {{"transfer", "create"}, {"parent-id", "overwrite-strategy"}},
      {{"transfer", "get-iteration-history"}, {"transfer-id"}},
      {{"bucket", "update"}, {}},
      {{"inventory", "update"}, {}},
      {{"transfer", "update"}, {}},
  };
  for (const auto& [path, names] : marked)
    EXPECT_EQ(FlagsWith(Find(path), kRequired), names) << path[0] << " " << path[1];
}

TEST_F(StorageV1Test, RequiredEnumsOfferNoZeroValue) {
  const std::string create = HelpBlock(Find({"inventory", "create"}));
  EXPECT_THAT(create, HasSubstr("--output-format <value> (string) [required]"));
  EXPECT_THAT(create, Not(HasSubstr("output_format_unspecified")));
  EXPECT_THAT(create, Not(HasSubstr("schedule_unspecified")));
  // The list of enum values keeps its zero value.
  EXPECT_THAT(create, HasSubstr(" * optional_field_unspecified\n"));
  const std::string update = HelpBlock(Find({"inventory", "update"}));
  EXPECT_THAT(update, HasSubstr(" * output_format_unspecified\n"));
  EXPECT_THAT(update, HasSubstr(" * schedule_unspecified\n"));
  EXPECT_THAT(HelpBlock(Find({"bucket", "create"})),
              HasSubstr(" * versioning_policy_unspecified\n"));
  const std::string transfer = HelpBlock(Find({"transfer", "create"}));
  EXPECT_THAT(transfer, HasSubstr("A value must be one of: \n"));
  EXPECT_THAT(transfer, HasSubstr(" * never\n"));
  EXPECT_THAT(transfer, HasSubstr(" * if_newer\n"));
  EXPECT_THAT(transfer, Not(HasSubstr("overwrite_strategy_unspecified")));

  Command& inventory = Find({"inventory", "create"});
  EXPECT_EQ(inventory.Flags().Lookup("optional-fields")->value().Type(), "enumSlice");
  EXPECT_FALSE(inventory.Flags().Set("output-format", "output_format_unspecified"));
  EXPECT_TRUE(inventory.Flags().Set("schedule", "  WEEKLY "));
  EXPECT_EQ(inventory.Flags().Lookup("schedule")->value().String(), "weekly");
}

// Enum values, and lists of them, complete from their names alone, never from files.
TEST_F(StorageV1Test, EnumFlagsCompleteTheirNames) {
  const struct {
    std::vector<std::string> path;
    std::string flag;
    std::vector<std::string> names;
  } cases[] = {
      {{"bucket", "create"},
       "object-audit-logging",
       {"object_audit_logging_unspecified", "none", "mutate_only", "all"}},
      {{"bucket", "list-with-filter"},
       "filters-bucket-type",
       {"bucket_type_unspecified", "regular", "filesystem"}},
      {{"inventory", "create"},
       "optional-fields",
       {"optional_field_unspecified", "last_access", "checksum_algorithms", "intelligent_tier",
        "is_multipart_upload", "lifecycle_expiration", "tags"}},
      {{"transfer", "create"}, "overwrite-strategy", {"never", "if_newer"}},
  };
  for (const auto& c : cases) {
    Command& cmd = Find(c.path);
    cmd.Flags();
    const CompletionFunc* complete = cmd.GetFlagCompletionFunc(c.flag);
    ASSERT_NE(complete, nullptr) << c.flag;
    const Completions got = (*complete)(cmd, {}, "x");
    EXPECT_EQ(got.items, c.names) << c.flag;
    EXPECT_EQ(got.directive, 4) << c.flag;  // no file completion
  }
  EXPECT_EQ(Find({"transfer", "update"}).GetFlagCompletionFunc("overwrite-strategy"), nullptr);
}

TEST_F(StorageV1Test, OneofMembersListWhatTheyExclude) {
  Command& del = Find({"bucket", "delete"});
  EXPECT_EQ(FlagAnnotation(del, "purge-at", kExclusive), std::vector<std::string>{"ttl"});
  EXPECT_EQ(FlagAnnotation(del, "ttl", kExclusive), std::vector<std::string>{"purge-at"});
  EXPECT_EQ(del.Flags().Lookup("purge-at")->value().Type(), "timestamp");
  EXPECT_EQ(del.Flags().Lookup("ttl")->value().Type(), "duration");
  // A oneof of one member excludes nothing.
  EXPECT_THAT(FlagAnnotation(Find({"bucket", "create"}), "filesystem-bucket-uid", kExclusive),
              IsEmpty());

  Command& create = Find({"transfer", "create"});
  EXPECT_EQ(FlagsWith(create, kExclusive).size(), 29u);
  const std::map<std::string, std::vector<std::string>> lists = {
      {"after-one-iteration", {"after-n-empty-iterations-empty-iterations-threshold", "infinite"}},
      {"destination-quorix-region", {"destination-s3-compatible-... flags group"}},
      {"destination-quorix-access-key-access-key-id",
       {"destination-s3-compatible-... flags group"}},
      {"destination-s3-compatible-anonymous",
       {"destination-quorix-... flags group", "destination-s3-compatible-access-key-access-key-id",
        "destination-s3-compatible-access-key-secret-access-key"}},
      {"source-quorix-anonymous",
       {"source-azure-blob-storage-... flags group", "source-quorix-access-key-access-key-id",
        "source-quorix-access-key-secret-access-key", "source-s3-compatible-... flags group"}},
      {"source-azure-blob-storage-endpoint",
       {"source-quorix-... flags group", "source-s3-compatible-... flags group"}},
  };
  for (const auto& [flag, list] : lists)
    EXPECT_EQ(FlagAnnotation(create, flag, kExclusive), list) << flag;
  EXPECT_THAT(FlagAnnotation(create, "source-prefix", kExclusive), IsEmpty());

  // In update no member has four flags: every entry is a flag's name.
  Command& update = Find({"transfer", "update"});
  EXPECT_EQ(FlagsWith(update, kExclusive).size(), 17u);
  EXPECT_EQ(
      FlagAnnotation(update, "source-quorix-anonymous", kExclusive),
      (std::vector<std::string>{
          "source-azure-blob-storage-anonymous",
          "source-azure-blob-storage-azure-storage-account-access-key",
          "source-azure-blob-storage-azure-storage-account-account-name",
          "source-quorix-access-key-access-key-id", "source-quorix-access-key-secret-access-key",
          "source-s3-compatible-access-key-access-key-id",
          "source-s3-compatible-access-key-secret-access-key", "source-s3-compatible-anonymous"}));
  EXPECT_EQ(FlagAnnotation(update, "destination-quorix-access-key-access-key-id", kExclusive),
            (std::vector<std::string>{"destination-s3-compatible-access-key-access-key-id",
                                      "destination-s3-compatible-access-key-secret-access-key",
                                      "destination-s3-compatible-anonymous"}));
}

TEST_F(StorageV1Test, S3FlagsHaveHiddenSecondNamesThatTheDocsListingLeavesAlone) {
  for (const auto& [name, count] :
       std::vector<std::pair<std::string, size_t>>{{"create", 12}, {"update", 6}}) {
    Command& cmd = Find({"transfer", name});
    cmd.Flags();
    const nlohmann::json aliases =
        nlohmann::json::parse(std::string(cmd.Annotation(kFlagAliases).value_or("null")));
    ASSERT_EQ(aliases.size(), count) << name;
    EXPECT_EQ(aliases.front().dump(),
              R"({"alias":"destination-s-3-compatible-access-key-access-key-id",)"
              R"("flag":"destination-s3-compatible-access-key-access-key-id","hidden":true})");
    EXPECT_EQ(aliases.back()["alias"], name == "create" ? "source-s-3-compatible-region"
                                                        : "source-s-3-compatible-anonymous");
  }
  for (const std::vector<std::string>& path : MethodCommands()) {
    if (path[0] == "transfer" && (path[1] == "create" || path[1] == "update")) continue;
    Command& cmd = Find(path);
    cmd.Flags();
    EXPECT_EQ(cmd.Annotation(kFlagAliases), "null") << path[0] << " " << path[1];
  }

  Command& create = Find({"transfer", "create"});
  ASSERT_TRUE(create.Flags().Set("source-s-3-compatible-region", "r1"));
  EXPECT_EQ(create.Flags().GetString("source-s3-compatible-region").value_or(""), "r1");
  EXPECT_THAT(HelpBlock(create), Not(HasSubstr("s-3")));
  // While the docs list the tree, an alias is a name of its own.
  flags::SkipFlagNormalization() = true;
  EXPECT_FALSE(create.Flags().Set("source-s-3-compatible-endpoint", "e"));
  flags::SkipFlagNormalization() = false;
  EXPECT_TRUE(create.Flags().Set("source-s-3-compatible-endpoint", "e"));
}

// Headings carry their message's comment and "[required]" where the request requires the
// field; a oneof's members stand apart by "or:".
TEST_F(StorageV1Test, HelpBlocksHeadTheirLevels) {
  const std::string del = HelpBlock(Find({"bucket", "delete"}));
  EXPECT_THAT(del, HasSubstr("Purge one of:"));
  EXPECT_THAT(del, HasSubstr("You can provide purge_at or ttl after which the bucket will be "
                             "purged automatically."));
  EXPECT_THAT(del, HasSubstr("--purge-at <value> (timestamp: 1970-01-31T02:30:59Z)"));
  EXPECT_THAT(del, HasSubstr("--ttl <value> (duration: 2h30m10s)"));
  EXPECT_THAT(del, HasSubstr("\n  or:\n"));
  EXPECT_LT(del.find("Purge one of:"), del.find("  --id <value> (string) [required]"));

  const std::string create = HelpBlock(Find({"bucket", "create"}));
  EXPECT_THAT(create, HasSubstr("  Metadata [required]:"));
  EXPECT_THAT(create, HasSubstr("  Spec:"));
  EXPECT_THAT(create, Not(HasSubstr("Spec [required]")));
  EXPECT_THAT(create, HasSubstr("that you can specify for current and noncurrent object "
                                "versions."));
  EXPECT_LT(create.find("    BucketPolicy:"), create.find("    Cors:"));
  EXPECT_LT(create.find("    LifecycleConfiguration:"), create.find("    FilesystemBucket:"));
  EXPECT_LT(create.find("    FilesystemBucket:"), create.find("    --versioning-policy"));
  EXPECT_THAT(create, HasSubstr("(json array)"));

  const std::string transfer = HelpBlock(Find({"transfer", "create"}));
  for (const char* heading :
       {"  Spec [required]:", "    Destination [required]:", "      Provider one of [required]:",
        "    Source [required]:", "    StopCondition one of [required]:", "    Limiters:"}) {
    EXPECT_THAT(transfer, HasSubstr(heading)) << heading;
  }
  EXPECT_THAT(transfer, HasSubstr("Credentials one of:"));
  EXPECT_THAT(transfer, HasSubstr("--after-one-iteration  (bool)"));
  const std::string update = HelpBlock(Find({"transfer", "update"}));
  EXPECT_THAT(update, Not(HasSubstr("[required]")));
  EXPECT_THAT(update, HasSubstr("    --labels-remove <value1[,value2...]> (string array)"));
  EXPECT_THAT(update, Not(HasSubstr("--source-prefix")));
}

TEST_F(StorageV1Test, AsyncTextsTellWhatTheCommandPrints) {
  const std::string resource =
      "If set, returns operation id. Otherwise, waits for the operation to complete and returns "
      "its resource";
  const std::string operation =
      "If set, returns operation id. Otherwise, waits for the operation to complete";
  const std::map<std::vector<std::string>, std::string> texts = {
      {{"bucket", "create"}, resource},
      {{"bucket", "update"}, resource},
      {{"bucket", "undelete"}, resource},
      {{"bucket", "delete"}, operation},
      {{"bucket", "purge"}, operation},
      {{"inventory", "delete"}, operation},
      {{"transfer", "stop"}, resource},
      {{"transfer", "resume"}, resource},
      {{"transfer", "delete"}, operation},
      {{"transfer", "edit"}, resource + "."},
      {{"bucket", "edit-by-name"}, resource + "."},
  };
  for (const auto& [path, text] : texts)
    EXPECT_EQ(Find(path).Flags().Lookup("async")->Usage(), text) << path[0] << " " << path[1];
  // The edit commands sort their flags; the method commands keep their order.
  EXPECT_THAT(FlagNames(Find({"bucket", "edit"})), ElementsAre("async", "editor", "id"));
  EXPECT_THAT(FlagNames(Find({"inventory", "edit-by-name"})),
              ElementsAre("async", "editor", "name", "parent-id"));
  EXPECT_THAT(FlagNames(Find({"bucket", "list-with-filter"})),
              ElementsAre("parent-id", "page-size", "page-token", "filters-bucket-type",
                          "filters-filesystem-id"));
  EXPECT_THAT(FlagNames(Find({"transfer", "get-iteration-history"})),
              ElementsAre("transfer-id", "page-size", "page-token"));
}

TEST_F(StorageV1Test, ArgumentLimitsFollowTheIdArgument) {
  for (const auto& [path, limit] : std::vector<std::pair<std::vector<std::string>, int>>{
           {{"bucket", "get"}, 2},
           {{"bucket", "purge"}, 2},
           {{"bucket", "undelete"}, 2},
           {{"bucket", "list"}, 1},
           {{"bucket", "edit"}, 1},
           {{"transfer", "stop"}, 2},
           {{"transfer", "resume"}, 2},
           {{"transfer", "get-iteration-history"}, 1},
           {{"inventory", "create"}, 1},
       }) {
    quorix::testing::ExpectAtMostArgs(Find(path), limit);
  }
  EXPECT_EQ(Find({"bucket", "purge"}).Use(), "purge [id]");
  EXPECT_EQ(Find({"transfer", "get-iteration-history"}).Use(), "get-iteration-history");
  EXPECT_FALSE(Find({"bucket", "edit-by-name"}).ValidateArgs(std::vector<std::string>{"x"}));
}

}  // namespace
}  // namespace quorix::cli::generated::storage::v1::commands
