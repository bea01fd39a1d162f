// The deprecated storage v1alpha1 commands as the engine builds them from the schema and
// the recipe: the version group and the deprecated transfer group, per method command its
// use line, texts, argument limit, flags in order with kinds, defaults and annotations,
// `input_json_schema` and the old-help block (golden files testdata/transfer-<command>.txt),
// the edit and operation commands in one golden file, and the rules checked beside the
// goldens: flag order, required marks, enum values and exclusion lists.
#include <gmock/gmock.h>
#include <google/protobuf/util/json_util.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/storage/v1alpha1/recipe.h"
#include "quorix/annotations.pb.h"
#include "quorix/storage/v1alpha1/transfer_service.pb.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::storage::v1alpha1 {
namespace {

using ::quorix::testing::ExpectAtMostArgs;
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
using ::testing::Not;

constexpr char kExclusive[] = "quorix_annotation_mutually_exclusive_flag";
constexpr char kRequired[] = "quorix_annotation_required_flag";

class StorageV1alpha1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

// Everything a method command shows, in the form of its golden file.
std::string Describe(Command& cmd) {
  std::string out;
  out += "use: " + std::string(cmd.Use()) + "\n";
  out += "short: " + std::string(cmd.Short()) + "\n";
  out += "long: " + std::string(cmd.Long()) + "\n";
  for (int n = 0; n <= 3; ++n) {
    if (!cmd.ValidateArgs(std::vector<std::string>(n, "x"))) {
      out += "positional arguments: at most " + std::to_string(n - 1) + "\n";
      break;
    }
  }
  out += "example:\n" + std::string(cmd.Example()) + "\n";
  out += "flags:\n" + quorix::testing::FlagsText(cmd);
  out += "annotations:\n";
  for (const auto& a : cmd.Annotations()) {
    if (a.key == kInputJsonSchema || a.key == kHelpOldTemplate) {
      out += "  " + std::string(a.key) + "\n";
      continue;
    }
    out += "  " + std::string(a.key) + ": " + std::string(a.value) + "\n";
  }
  out += "input_json_schema:\n" + std::string(cmd.Annotation(kInputJsonSchema).value_or("")) + "\n";
  out += "old-help block:\n" + HelpBlock(cmd);
  return out;
}

const char* const kMethodCommands[] = {
    "get",    "get-by-name",           "list", "create", "update", "stop", "resume",
    "delete", "get-iteration-history",
};

TEST_F(StorageV1alpha1Test, TheVersionGroupHoldsOnlyTheTransferGroup) {
  EXPECT_EQ(v1_->Name(), "v1alpha1");
  EXPECT_EQ(v1_->Short(), "");
  EXPECT_EQ(v1_->Long(), "");
  EXPECT_EQ(v1_->Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_FALSE(v1_->ValidateArgs(std::vector<std::string>{"x"}));
  EXPECT_THAT(Names(*v1_), ElementsAre("transfer"));

  Command& group = Find({"transfer"});
  EXPECT_EQ(group.Short(),
            "TransferService provides functionality for creating and managing transfers\n"
            "that migrate data from other S3 providers or across different regions of Quorix "
            "Object Storage.\n"
            "Each transfer consists of consecutive iterations where the service lists objects in "
            "the source bucket and\n"
            "moves those that need to be transferred according to the specified overwrite "
            "strategy.\n"
            "After an iteration completes, the transfer will stop if its stop condition is met. "
            "Otherwise,\n"
            "it will wait for the defined inter-iteration interval before starting the next "
            "iteration.");
  EXPECT_EQ(group.Long(), "");
  EXPECT_TRUE(group.Aliases().empty());
  EXPECT_FALSE(group.ValidateArgs(std::vector<std::string>{"x"}));
  EXPECT_EQ(group.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_EQ(group.Annotation(kQuorixServiceCommand), "true");
  EXPECT_EQ(group.Annotation(kNonlocalAliasesUnprocessed), "");
  EXPECT_THAT(Names(group), ElementsAre("create", "delete", "edit", "edit-by-name", "get",
                                        "get-by-name", "get-iteration-history", "list", "operation",
                                        "resume", "stop", "update"));
  EXPECT_THAT(Names(Find({"transfer", "operation"})), ElementsAre("get", "list", "wait"));
  EXPECT_EQ(Find({"transfer", "operation"}).Short(), "Manage operations for Transfer service.");
  EXPECT_EQ(Find({"transfer", "operation"}).Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
}

TEST_F(StorageV1alpha1Test, TheTransferGroupIsDeprecatedAsTheSchemaSays) {
  Command& group = Find({"transfer"});
  EXPECT_EQ(group.Annotation("deprecated"),
            "Command transfer is deprecated and will be removed on 2026-06-01. Please use the "
            "'storage transfer' command instead. All existing transfers remain accessible "
            "through the new command.");
  // The recipe states the record because the tree is built without descriptors; it must
  // be the schema's own, in its compact form.
  const auto& options = ::quorix::storage::v1alpha1::GetTransferRequest::descriptor()
                            ->file()
                            ->FindServiceByName("TransferService")
                            ->options();
  ASSERT_TRUE(options.HasExtension(::quorix::service_deprecation_details));
  std::string schema;
  ASSERT_TRUE(google::protobuf::util::MessageToJsonString(
                  options.GetExtension(::quorix::service_deprecation_details), &schema)
                  .ok());
  EXPECT_EQ(group.Annotation("deprecation_details"), schema);
  EXPECT_THAT(schema, Not(HasSubstr("\": ")));
  // Nothing below the group is marked itself: its warning is the group's.
  for (const auto& child : group.Commands())
    EXPECT_FALSE(child->Annotation("deprecated").has_value()) << child->Name();
}

TEST_F(StorageV1alpha1Test, EveryMethodCommandMatchesItsGoldenFile) {
  for (const char* name : kMethodCommands) {
    Command& cmd = Find({"transfer", name});
    const std::string file = std::string("transfer-") + name + ".txt";
    const std::string text = Describe(cmd);
    const std::string want = Golden(SourceTreePath(QUORIX_STORAGE_V1ALPHA1_TESTDATA), file, text);
    ASSERT_FALSE(want.empty()) << "no golden file testdata/" << file;
    EXPECT_EQ(text, want) << cmd.CommandPath();
    quorix::testing::ExpectMethodAnnotationKeys(cmd);
  }
}

// The edit and operation commands in one golden file: use lines, texts, argument limits
// and flags, which carry no annotations.
TEST_F(StorageV1alpha1Test, EditAndOperationCommandsMatchTheirGoldenFile) {
  std::string text;
  for (const std::vector<std::string>& path : {std::vector<std::string>{"transfer", "edit"},
                                               {"transfer", "edit-by-name"},
                                               {"transfer", "operation"},
                                               {"transfer", "operation", "get"},
                                               {"transfer", "operation", "list"},
                                               {"transfer", "operation", "wait"}}) {
    Command& cmd = Find(path);
    text += "== " + std::string(cmd.CommandPath()) + "\n";
    text += "use: " + std::string(cmd.Use()) + "\n";
    text += "short: " + std::string(cmd.Short()) + "\n";
    text += "annotations:";
    for (const auto& a : cmd.Annotations())
      text += " " + std::string(a.key) + "=" + std::string(a.value);
    text += "\nflags:\n" + quorix::testing::FlagsText(cmd);
    cmd.Flags().VisitAll([&](const flags::Flag& f) {
      text += "usage " + std::string(f.Name()) + ": " + std::string(f.Usage()) + "\n";
    });
  }
  const std::string want = Golden(SourceTreePath(QUORIX_STORAGE_V1ALPHA1_TESTDATA),
                                  "transfer-edit-and-operations.txt", text);
  ASSERT_FALSE(want.empty()) << "no golden file testdata/transfer-edit-and-operations.txt";
  EXPECT_EQ(text, want);
}

TEST_F(StorageV1alpha1Test, ArgumentLimits) {
  const std::map<std::vector<std::string>, int> limits = {
      {{"transfer", "get"}, 2},
      {{"transfer", "get-by-name"}, 1},
      {{"transfer", "list"}, 1},
      {{"transfer", "create"}, 1},
      {{"transfer", "update"}, 2},
      {{"transfer", "stop"}, 2},
      {{"transfer", "resume"}, 2},
      {{"transfer", "delete"}, 2},
      {{"transfer", "edit"}, 1},
      {{"transfer", "get-iteration-history"}, 1},
      {{"transfer", "operation", "get"}, 1},
      {{"transfer", "operation", "wait"}, 1},
  };
  for (const auto& [path, max] : limits) ExpectAtMostArgs(Find(path), max);
  // The commands without arguments take none, by the framework's no-arguments check.
  for (const std::vector<std::string>& path :
       {std::vector<std::string>{"transfer", "edit-by-name"}, {"transfer", "operation", "list"}}) {
    EXPECT_TRUE(Find(path).ValidateArgs(std::vector<std::string>{}).has_value());
    EXPECT_FALSE(Find(path).ValidateArgs(std::vector<std::string>{"x"}).has_value());
  }
}

// Own flags of a level first, then its message fields by name (destination before
// source), then the oneof members; update keeps only the mutable fields.
TEST_F(StorageV1alpha1Test, TransferSpecFlagsStandInTheirLevelsOrder) {
  EXPECT_THAT(FlagNames(Find({"transfer", "create"})),
              ElementsAreArray(std::vector<std::string>{
                  "async",
                  "interactive",
                  "parent-id",
                  "name",
                  "resource-version",
                  "labels",
                  "inter-iteration-interval",
                  "overwrite-strategy",
                  "destination-bucket-name",
                  "destination-prefix",
                  "destination-endpoint",
                  "destination-region",
                  "destination-credentials-anonymous",
                  "destination-credentials-access-key-access-key-id",
                  "destination-credentials-access-key-secret-access-key",
                  "destination-credentials-azure-access-key-account-name",
                  "destination-credentials-azure-access-key-access-key",
                  "source-endpoint",
                  "source-bucket-name",
                  "source-region",
                  "source-prefix",
                  "source-credentials-anonymous",
                  "source-credentials-access-key-access-key-id",
                  "source-credentials-access-key-secret-access-key",
                  "source-credentials-azure-access-key-account-name",
                  "source-credentials-azure-access-key-access-key",
                  "source-limiters-bandwidth-bytes-per-second",
                  "source-limiters-requests-per-second",
                  "after-one-iteration",
                  "after-n-empty-iterations-empty-iterations-threshold",
                  "infinite",
              }));
  EXPECT_THAT(FlagNames(Find({"transfer", "update"})),
              ElementsAreArray(std::vector<std::string>{
                  "patch",
                  "full",
                  "clear-mask",
                  "diff",
                  "async",
                  "id",
                  "parent-id",
                  "name",
                  "resource-version",
                  "labels",
                  "labels-add",
                  "labels-remove",
                  "inter-iteration-interval",
                  "overwrite-strategy",
                  "destination-credentials-anonymous",
                  "destination-credentials-access-key-access-key-id",
                  "destination-credentials-access-key-secret-access-key",
                  "destination-credentials-azure-access-key-account-name",
                  "destination-credentials-azure-access-key-access-key",
                  "source-credentials-anonymous",
                  "source-credentials-access-key-access-key-id",
                  "source-credentials-access-key-secret-access-key",
                  "source-credentials-azure-access-key-account-name",
                  "source-credentials-azure-access-key-access-key",
                  "source-limiters-bandwidth-bytes-per-second",
                  "source-limiters-requests-per-second",
                  "after-one-iteration",
                  "after-n-empty-iterations-empty-iterations-threshold",
                  "infinite",
              }));
  // The get request has no version, so neither has its edit.
  EXPECT_THAT(FlagNames(Find({"transfer", "edit"})), Not(Contains("resource-version")));
}

TEST_F(StorageV1alpha1Test, RequiredMarksFollowTheWholeChainAndNeverAnUpdate) {
  const std::map<std::string, std::vector<std::string>> marked = {
      {"create",
       {"parent-id", "overwrite-strategy", "destination-bucket-name", "source-endpoint",
        "source-bucket-name", "source-region"}},
      {"get", {"id"}},
      {"get-by-name", {"parent-id", "name"}},
      {"list", {"parent-id"}},
      {"get-iteration-history", {"transfer-id"}},
      {"stop", {"id"}},
      {"resume", {"id"}},
      {"delete", {"id"}},
      {"update", {}},
  };
  for (const auto& [name, names] : marked)
    EXPECT_EQ(FlagsWith(Find({"transfer", name}), kRequired), names) << name;
}

TEST_F(StorageV1alpha1Test, OverwriteStrategyOffersTheZeroValueOnlyInUpdate) {
  Command& create = Find({"transfer", "create"});
  EXPECT_FALSE(create.Flags().Set("overwrite-strategy", "overwrite_strategy_unspecified"));
  EXPECT_TRUE(create.Flags().Set("overwrite-strategy", " IF_NEWER "));
  EXPECT_EQ(create.Flags().Lookup("overwrite-strategy")->value().String(), "if_newer");
  Command& update = Find({"transfer", "update"});
  EXPECT_TRUE(update.Flags().Set("overwrite-strategy", "overwrite_strategy_unspecified"));
  EXPECT_THAT(HelpBlock(create), Not(HasSubstr("overwrite_strategy_unspecified")));
  EXPECT_THAT(HelpBlock(update), HasSubstr("overwrite_strategy_unspecified"));
}

TEST_F(StorageV1alpha1Test, OneofFlagsListTheOtherMembersFlags) {
  for (const char* name : {"create", "update"}) {
    Command& cmd = Find({"transfer", name});
    EXPECT_THAT(
        FlagAnnotation(cmd, "infinite", kExclusive),
        ElementsAre("after-n-empty-iterations-empty-iterations-threshold", "after-one-iteration"))
        << name;
    EXPECT_THAT(FlagAnnotation(cmd, "destination-credentials-anonymous", kExclusive),
                ElementsAre("destination-credentials-access-key-access-key-id",
                            "destination-credentials-access-key-secret-access-key",
                            "destination-credentials-azure-access-key-access-key",
                            "destination-credentials-azure-access-key-account-name"))
        << name;
    EXPECT_THAT(FlagAnnotation(cmd, "source-credentials-access-key-access-key-id", kExclusive),
                ElementsAre("source-credentials-anonymous",
                            "source-credentials-azure-access-key-access-key",
                            "source-credentials-azure-access-key-account-name"))
        << name;
    EXPECT_EQ(FlagsWith(cmd, kExclusive).size(), 13u) << name;
  }
}

}  // namespace
}  // namespace quorix::cli::generated::storage::v1alpha1
