// The container registry v1 commands as the engine builds them from the schema and the
// recipe: the version group that holds the registry commands directly beside the `image`
// group, and per method command its use line, Short, argument limit, flags in order with
// kinds, defaults and annotations, `input_json_schema` and the old-help block (golden files
// testdata/<command>.txt and testdata/image-<command>.txt), with the rules the commands are
// told by checked beside the goldens by value: flag order, required marks, schema tags, the
// label flags' exclusions and the two --async texts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/core/line_run.h"
#include "cli/engine/version_group.h"
#include "cli/packages/registry/v1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::registry::v1::commands {
namespace {

using ::quorix::testing::DescribeMethodCommand;
using ::quorix::testing::ExpectAtMostArgs;
using ::quorix::testing::FlagAnnotation;
using ::quorix::testing::FlagAnnotations;
using ::quorix::testing::FlagNames;
using ::quorix::testing::FlagsWith;
using ::quorix::testing::Golden;
using ::quorix::testing::HelpBlock;
using ::quorix::testing::SourceTreePath;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kRequired[] = "quorix_annotation_required_flag";

class RegistryV1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }

  // The children of the request schema of `cmd` (at `path` below its root) with their tags.
  std::map<std::string, std::vector<std::string>> SchemaTags(Command& cmd,
                                                             const std::vector<std::string>& path) {
    cmd.Flags();
    nlohmann::json node =
        nlohmann::json::parse(std::string(cmd.Annotation(kInputJsonSchema).value_or("{}")));
    for (const std::string& step : path) node = node["children"][step];
    std::map<std::string, std::vector<std::string>> tags;
    for (const auto& [key, child] : node["children"].items())
      tags[key] = child.value("tags", std::vector<std::string>{});
    return tags;
  }
};

// The registry commands sit in the version group itself; the artifacts below `image`.
std::vector<std::vector<std::string>> MethodCommands() {
  return {{"get"},    {"get-by-name"},  {"list"},          {"create"},         {"update"},
          {"delete"}, {"image", "get"}, {"image", "list"}, {"image", "delete"}};
}

TEST_F(RegistryV1Test, TheVersionGroupHoldsTheRegistryCommandsAndTheImageGroup) {
  EXPECT_EQ(v1_->Name(), "v1");
  EXPECT_EQ(v1_->Short(), "");
  EXPECT_EQ(v1_->Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  // No `registry` group of its own: `quorix registry get`, never `quorix registry registry get`.
  EXPECT_THAT(Names(*v1_), ElementsAre("create", "delete", "edit", "edit-by-name", "get",
                                       "get-by-name", "image", "list", "operation", "update"));
  Command& image = Find({"image"});
  EXPECT_EQ(image.Short(), "");
  EXPECT_EQ(image.Long(), "");
  EXPECT_TRUE(image.Aliases().empty());
  EXPECT_EQ(image.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_EQ(image.Annotation(kQuorixServiceCommand), "true");
  EXPECT_EQ(image.Annotation(kNonlocalAliasesUnprocessed), "");
  EXPECT_THAT(Names(image), ElementsAre("delete", "get", "list", "operation"));
  EXPECT_EQ(Find({"operation"}).Short(), "Manage operations for Registry service.");
  EXPECT_EQ(Find({"image", "operation"}).Short(), "Manage operations for Artifact service.");
  for (const std::vector<std::string>& group :
       {std::vector<std::string>{"operation"}, std::vector<std::string>{"image", "operation"}}) {
    EXPECT_EQ(Find(group).Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
    EXPECT_THAT(Names(Find(group)), ElementsAre("get", "list", "wait"));
  }
}

TEST_F(RegistryV1Test, EveryMethodCommandMatchesItsGoldenFile) {
  for (const std::vector<std::string>& path : MethodCommands()) {
    Command& cmd = Find(path);
    const std::string name = (path.size() == 1 ? path[0] : path[0] + "-" + path[1]) + ".txt";
    quorix::testing::ExpectMethodGolden(cmd, SourceTreePath(QUORIX_REGISTRY_V1_TESTDATA), name);
    EXPECT_EQ(cmd.Annotation(kFlagAliases), "null") << cmd.CommandPath();
    // Only get-by-name has a schema comment.
    EXPECT_EQ(cmd.Short(), path == std::vector<std::string>{"get-by-name"}
                               ? "Gets the Registry resource by its parent IAM container "
                                 "`parent_id` and `name`."
                               : "")
        << cmd.CommandPath();
  }
}

// The edit and operation commands of the registries and of the images: use lines, texts
// and flags, which carry no annotations.
TEST_F(RegistryV1Test, EditAndOperationCommandsMatchTheirGoldenFiles) {
  for (const char* group : {"", "image"}) {
    quorix::testing::ExpectEditAndOperationsGolden(
        *v1_, group, SourceTreePath(QUORIX_REGISTRY_V1_TESTDATA),
        std::string(*group ? "image-" : "") + "edit-and-operations.txt");
  }
  EXPECT_THAT(FlagNames(Find({"edit"})), ElementsAre("async", "editor", "id"));
  EXPECT_THAT(FlagNames(Find({"edit-by-name"})),
              ElementsAre("async", "editor", "name", "parent-id"));
  EXPECT_EQ(quorix::testing::LookupCommand(Find({"image"}), {"edit"}), nullptr);
}

TEST_F(RegistryV1Test, FlagsStandInRegistrationOrder) {
  const std::map<std::vector<std::string>, std::vector<std::string>> orders = {
      {{"get"}, {"id"}},
      {{"get-by-name"}, {"parent-id", "name"}},
      {{"list"}, {"interactive", "all", "parent-id", "page-size", "page-token", "filter"}},
      {{"create"},
       {"async", "interactive", "parent-id", "name", "resource-version", "labels", "description"}},
      {{"update"},
       {"patch", "full", "clear-mask", "diff", "async", "id", "parent-id", "name",
        "resource-version", "labels", "labels-add", "labels-remove", "description"}},
      {{"delete"}, {"async", "id", "force"}},
      {{"image", "get"}, {"id"}},
      {{"image", "list"}, {"interactive", "all", "parent-id", "page-size", "page-token", "filter"}},
      {{"image", "delete"}, {"async", "id"}},
  };
  for (const auto& [path, names] : orders) EXPECT_EQ(FlagNames(Find(path)), names) << path.back();
}

// The schema's required fields are marked in reads, lists, creates and deletes; an update
// marks none, though its schema tags them.
TEST_F(RegistryV1Test, RequiredMarksAndSchemaTags) {
  const std::map<std::vector<std::string>, std::vector<std::string>> marked = {
      {{"get"}, {"id"}},
      {{"get-by-name"}, {"parent-id", "name"}},
      {{"list"}, {}},
      {{"create"}, {"parent-id"}},
      {{"update"}, {}},
      {{"delete"}, {"id"}},
      {{"image", "get"}, {"id"}},
      {{"image", "list"}, {}},
      {{"image", "delete"}, {"id"}},
  };
  for (const auto& [path, names] : marked)
    EXPECT_EQ(FlagsWith(Find(path), kRequired), names) << path.back();

  using Tags = std::map<std::string, std::vector<std::string>>;
  EXPECT_EQ(SchemaTags(Find({"update"}), {"metadata"}), (Tags{{"id", {"[identifier]"}},
                                                              {"labels", {"[map]"}},
                                                              {"name", {}},
                                                              {"parent_id", {"[required]"}},
                                                              {"resource_version", {}}}));
  // A create has no identifier to give, and the output-only counter has no place anywhere.
  EXPECT_EQ(SchemaTags(Find({"create"}), {"metadata"}), (Tags{{"labels", {"[map]"}},
                                                              {"name", {}},
                                                              {"parent_id", {"[required]"}},
                                                              {"resource_version", {}}}));
  for (const char* command : {"create", "update"}) {
    EXPECT_EQ(SchemaTags(Find({command}), {"spec"}), (Tags{{"description", {}}})) << command;
    EXPECT_EQ(SchemaTags(Find({command}), {}), (Tags{{"metadata", {}}, {"spec", {}}})) << command;
  }
  EXPECT_EQ(SchemaTags(Find({"delete"}), {}), (Tags{{"force", {}}, {"id", {"[required]"}}}));
  EXPECT_EQ(SchemaTags(Find({"get-by-name"}), {}),
            (Tags{{"name", {"[required]"}}, {"parent_id", {"[required]"}}}));
}

TEST_F(RegistryV1Test, HelpBlocksOfTheFlatAndTheNestedRequests) {
  EXPECT_EQ(HelpBlock(Find({"get-by-name"})),
            "  --parent-id <value> (string) [required]\n"
            "  --name <value> (string) [required]\n");
  EXPECT_EQ(HelpBlock(Find({"delete"})),
            "  --id <value> (string) [required]\n"
            "  --force  (bool)\n");
  const std::string create = HelpBlock(Find({"create"}));
  const size_t column = create.find("Common resource metadata.");
  ASSERT_NE(column, std::string::npos) << create;
  EXPECT_EQ(create.substr(0, column), "  Metadata:" + std::string(column - 11, ' '));
  const std::string parent = "    --parent-id <value> (string) [required]";
  ASSERT_THAT(create, HasSubstr(parent));
  const size_t line = create.find(parent);
  const size_t line_start = create.rfind('\n', line) + 1;
  EXPECT_EQ(create.find("Identifier of the parent resource to which the resource belongs.", line) -
                line_start,
            column);
  EXPECT_THAT(create, HasSubstr("\n  Spec:\n    --description <value> (string)\n"));
  const std::string update = HelpBlock(Find({"update"}));
  EXPECT_THAT(update, Not(HasSubstr("[required]")));
  EXPECT_LT(update.find("--labels-remove"), update.find("  Spec:"));
}

TEST_F(RegistryV1Test, UpdateLabelFlagsAndAsyncTexts) {
  Command& update = Find({"update"});
  EXPECT_EQ(FlagAnnotation(update, "labels-add", "field_mask"),
            std::vector<std::string>{"metadata.labels"});
  EXPECT_EQ(FlagAnnotation(update, "labels-remove", "force_reset"),
            std::vector<std::string>{"true"});
  // --labels excludes each relative flag; the two combine.
  for (const std::vector<std::string>& pair :
       {std::vector<std::string>{"--labels", "a=b", "--labels-add", "c=d"},
        std::vector<std::string>{"--labels", "a=b", "--labels-remove", "c"}}) {
    SetUp();  // fresh flags
    Command& fresh = Find({"update"});
    LineRun run(fresh, fresh.TreeContext());
    ASSERT_TRUE(run.ParseFlags(pair));
    EXPECT_FALSE(fresh.ValidateFlagGroups()) << pair[2];
  }
  SetUp();
  Command& both = Find({"update"});
  LineRun run(both, both.TreeContext());
  ASSERT_TRUE(
      run.ParseFlags(std::vector<std::string>{"--labels-add", "a=b", "--labels-remove", "c"}));
  EXPECT_TRUE(both.ValidateFlagGroups());
  const std::string with_resource =
      "If set, returns operation id. Otherwise, waits for the operation to complete and returns "
      "its resource";
  const std::string bare =
      "If set, returns operation id. Otherwise, waits for the operation to complete";
  const std::map<std::vector<std::string>, std::string> texts = {
      {{"create"}, with_resource},
      {{"update"}, with_resource},
      {{"delete"}, bare},
      {{"image", "delete"}, bare},
      {{"edit"}, with_resource + "."},
      {{"edit-by-name"}, with_resource + "."},
  };
  for (const auto& [path, text] : texts)
    EXPECT_EQ(Find(path).Flags().Lookup("async")->Usage(), text) << path.back();
}

TEST_F(RegistryV1Test, PositionalArgumentLimits) {
  const std::map<std::vector<std::string>, int> limits = {
      {{"get"}, 2},          {{"get-by-name"}, 1},      {{"list"}, 1},
      {{"create"}, 1},       {{"update"}, 2},           {{"delete"}, 2},
      {{"edit"}, 1},         {{"operation", "get"}, 1}, {{"operation", "wait"}, 1},
      {{"image", "get"}, 2}, {{"image", "list"}, 1},    {{"image", "delete"}, 2},
  };
  for (const auto& [path, max] : limits) ExpectAtMostArgs(Find(path), max);
  // None at all: a word is taken for a command that does not exist.
  for (const std::vector<std::string>& path :
       {std::vector<std::string>{"edit-by-name"}, std::vector<std::string>{"operation", "list"},
        std::vector<std::string>{"image", "operation", "list"}}) {
    Status s = Find(path).ValidateArgs(std::vector<std::string>{"x"});
    ASSERT_FALSE(s) << path[0];
    EXPECT_THAT(s.error().Message(), HasSubstr("unknown command \"x\"")) << path[0];
  }
}

}  // namespace
}  // namespace quorix::cli::generated::registry::v1::commands
