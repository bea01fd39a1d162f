// The tunnel v1 commands as the engine builds them from the schema and the recipe: the
// version group that holds the tunnel commands directly (no `tunnel` group, no get-by-name
// or edit-by-name for the unnamed resource), and per method command its use line, Short,
// argument limit, flags in order with kinds, defaults and annotations, `input_json_schema`
// and the old-help block (golden files testdata/<command>.txt), with the schema's texts,
// required marks and tags checked beside the goldens by value.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/tunnel/v1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::tunnel::v1::commands {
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
using ::testing::Not;

constexpr char kRequired[] = "quorix_annotation_required_flag";

class TunnelV1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }

  // The request schema of `cmd` at `path` below its root.
  nlohmann::ordered_json Schema(Command& cmd, const std::vector<std::string>& path) {
    cmd.Flags();
    nlohmann::ordered_json node =
        nlohmann::ordered_json::parse(std::string(cmd.Annotation(kInputJsonSchema).value_or("{}")));
    for (const std::string& step : path) node = node["children"][step];
    return node;
  }
};

const char* const kMethodCommands[] = {"get", "list", "create", "update", "delete"};

TEST_F(TunnelV1Test, TheVersionGroupHoldsTheTunnelCommandsThemselves) {
  EXPECT_EQ(v1_->Name(), "v1");
  EXPECT_EQ(v1_->Short(), "");
  EXPECT_EQ(v1_->Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_THAT(Names(*v1_),
              ElementsAre("create", "delete", "edit", "get", "list", "operation", "update"));
  EXPECT_EQ(Find({"operation"}).Short(), "Manage operations for Tunnel service.");
  EXPECT_EQ(Find({"operation"}).Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_THAT(Names(Find({"operation"})), ElementsAre("get", "list", "wait"));
  // The group the commands were built in carries the service's two-line comment.
  std::unique_ptr<Command> group = engine::BuildResourceGroup(Recipe(), Recipe().services[0]);
  EXPECT_EQ(group->Name(), "tunnel");
  EXPECT_EQ(group->Short(),
            "TunnelService provides methods for managing tunnels.\n"
            "It supports CRUD operations for creating secure tunnel connections for applications.");
}

TEST_F(TunnelV1Test, EveryMethodCommandMatchesItsGoldenFileAndTheSchemasTexts) {
  const std::map<std::string, std::string> shorts = {
      {"get", "Retrieves a tunnel by its identifier."},
      {"list", "Lists all tunnels within a parent."},
      {"create", "Creates a new tunnel."},
      {"update", "Updates an existing tunnel."},
      {"delete", "Deletes a tunnel by its identifier."},
  };
  for (const char* name : kMethodCommands) {
    Command& cmd = Find({name});
    const std::string file = std::string(name) + ".txt";
    quorix::testing::ExpectDescriptionGolden(cmd, SourceTreePath(QUORIX_TUNNEL_V1_TESTDATA), file);
    EXPECT_EQ(cmd.Short(), shorts.at(name)) << name;
    EXPECT_EQ(cmd.Long(), "") << name;
    EXPECT_TRUE(cmd.Aliases().empty()) << name;
    quorix::testing::ExpectMethodAnnotationKeys(cmd);
    EXPECT_EQ(cmd.Annotation(kFlagAliases), "null") << name;
  }
  const std::string text = quorix::testing::DescribeEditAndOperationCommands(*v1_, "");
  const std::string want =
      Golden(SourceTreePath(QUORIX_TUNNEL_V1_TESTDATA), "edit-and-operations.txt", text);
  ASSERT_FALSE(want.empty()) << "no golden file testdata/edit-and-operations.txt";
  EXPECT_EQ(text, want);
  EXPECT_THAT(text, HasSubstr("== (no edit-by-name)"));
}

TEST_F(TunnelV1Test, FlagsTheirTextsAndTheirMarks) {
  const std::map<std::string, std::vector<std::string>> orders = {
      {"get", {"id"}},
      {"list", {"interactive", "all", "parent-id", "page-size", "page-token", "filter"}},
      {"create",
       {"async", "interactive", "parent-id", "name", "resource-version", "labels", "title",
        "description"}},
      {"update",
       {"patch", "full", "clear-mask", "diff", "async", "id", "parent-id", "name",
        "resource-version", "labels", "labels-add", "labels-remove", "title", "description"}},
      {"delete", {"async", "id"}},
      {"edit", {"async", "editor", "id"}},
  };
  for (const auto& [name, flags] : orders) EXPECT_EQ(FlagNames(Find({name})), flags) << name;

  const std::map<std::string, std::vector<std::string>> marked = {
      {"get", {"id"}}, {"list", {"parent-id"}}, {"create", {"parent-id"}},
      {"update", {}},  {"delete", {"id"}},
  };
  for (const auto& [name, flags] : marked)
    EXPECT_EQ(FlagsWith(Find({name}), kRequired), flags) << name;

  struct Usage {
    std::string command, flag, text;
  };
  const Usage usages[] = {
      {"get", "id", "Unique identifier of the tunnel."},
      {"edit", "id", "Unique identifier of the tunnel."},
      {"delete", "id", "Unique identifier of the tunnel to delete."},
      {"list", "parent-id", "Identifier of the parent resource."},
      {"list", "page-size", "Maximum number of items to return per page."},
      {"list", "page-token", "Token for retrieving the next page of results."},
      {"list", "filter", "Filter expression for narrowing results."},
      {"update", "id", "Identifier for the resource, unique for its resource type."},
      {"create", "title", "Human-readable display name for the tunnel."},
      {"update", "description", "Arbitrary description of the tunnel provided by the user."},
      {"delete", "async",
       "If set, returns operation id. Otherwise, waits for the operation to complete"},
      {"create", "async",
       "If set, returns operation id. Otherwise, waits for the operation to complete and "
       "returns its resource"},
  };
  for (const Usage& u : usages)
    EXPECT_EQ(Find({u.command}).Flags().Lookup(u.flag)->Usage(), u.text) << u.command << u.flag;
  Command& update = Find({"update"});
  EXPECT_EQ(FlagAnnotation(update, "title", "field_mask"), std::vector<std::string>{"spec.title"});
  EXPECT_EQ(FlagAnnotation(update, "labels-remove", "force_reset"),
            std::vector<std::string>{"true"});
}

TEST_F(TunnelV1Test, SchemasAndHelpBlocksCarryTheRequestsComments) {
  nlohmann::ordered_json get = Schema(Find({"get"}), {"id"});
  EXPECT_EQ(get.dump(), R"({"name":"id","type":"string","tags":["[required]"],)"
                        R"("comments":["Unique identifier of the tunnel."]})");
  EXPECT_EQ(HelpBlock(Find({"get"})),
            "  --id <value> (string) [required] Unique identifier of the tunnel.\n");

  nlohmann::ordered_json update = Schema(Find({"update"}), {});
  EXPECT_EQ(update["children"]["metadata"]["tags"], nlohmann::ordered_json({"[required]"}));
  EXPECT_EQ(update["children"]["spec"]["tags"], nlohmann::ordered_json({"[required]"}));
  EXPECT_EQ(update["children"]["metadata"]["comments"],
            nlohmann::ordered_json(
                {"Metadata identifying the tunnel to update. The `id` field is required;",
                 "`resource_version`, when non-zero, enables optimistic concurrency "
                 "control."}));
  EXPECT_EQ(update["children"]["metadata"]["children"]["id"]["tags"],
            nlohmann::ordered_json({"[identifier]"}));
  nlohmann::ordered_json create = Schema(Find({"create"}), {});
  EXPECT_FALSE(create["children"]["metadata"].contains("tags"));
  EXPECT_FALSE(create["children"]["metadata"]["children"].contains("id"));
  EXPECT_EQ(create["children"]["spec"]["comments"],
            nlohmann::ordered_json({"Specification for the new tunnel."}));

  const std::string created = HelpBlock(Find({"create"}));
  EXPECT_THAT(created, HasSubstr("Metadata for the new tunnel."));
  EXPECT_THAT(created, HasSubstr("Specification for the new tunnel."));
  EXPECT_THAT(created, HasSubstr("--parent-id <value> (string) [required]"));
  // An update marks nothing required: neither its flags nor the headings of the fields
  // the schema requires.
  const std::string updated = HelpBlock(Find({"update"}));
  EXPECT_THAT(updated, Not(HasSubstr("[required]")));
  EXPECT_THAT(updated, HasSubstr("  Spec:"));
  EXPECT_THAT(updated, HasSubstr("New specification for the tunnel."));
}

TEST_F(TunnelV1Test, PositionalArgumentLimits) {
  const std::map<std::vector<std::string>, int> limits = {
      {{"get"}, 2},    {{"list"}, 1}, {{"create"}, 1},           {{"update"}, 2},
      {{"delete"}, 2}, {{"edit"}, 1}, {{"operation", "get"}, 1}, {{"operation", "wait"}, 1},
  };
  for (const auto& [path, max] : limits) ExpectAtMostArgs(Find(path), max);
  Status s = Find({"operation", "list"}).ValidateArgs(std::vector<std::string>{"x"});
  ASSERT_FALSE(s);
  EXPECT_THAT(s.error().Message(), HasSubstr("unknown command \"x\""));
}

}  // namespace
}  // namespace quorix::cli::generated::tunnel::v1::commands
