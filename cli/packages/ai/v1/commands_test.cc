// The AI v1 commands as the engine builds them from the schema and the recipe: the version
// group with the duzezo, endpoint and job groups, their method commands (use line, Short,
// argument limit, Example, flags in order with kinds, defaults and annotations, the request
// schema and the old-help block: golden files testdata/<group>-<command>.txt, with the texts
// the commands are told by checked by value beside them), the operation groups, the --view
// enum, and the commands handed to the hand-written AI code by identity.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/flags/enum_flag.h"
#include "cli/packages/ai/v1/recipe.h"
#include "cli/packages/root.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"

namespace quorix::cli::generated::ai::v1::commands {
namespace {

using ::quorix::testing::ExpectAtMostArgs;
using ::quorix::testing::FlagAnnotation;
using ::quorix::testing::FlagNames;
using ::quorix::testing::HelpBlock;
using ::quorix::testing::LookupCommand;
using ::quorix::testing::SourceTreePath;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

using List = std::vector<std::string>;

constexpr char kLongAsync[] =
    "If set, returns operation id. Otherwise, waits for the operation to complete and returns "
    "its resource";
constexpr char kShortAsync[] =
    "If set, returns operation id. Otherwise, waits for the operation to complete";

// Turns sorting by name off for its life, so that the children a group is given meanwhile
// stand in the order in which they were attached.
struct AttachmentOrder {
  AttachmentOrder() { SetCommandSorting(false); }
  ~AttachmentOrder() { SetCommandSorting(true); }
};

class AiV1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }

  // The request schema of the command at `path`, parsed.
  nlohmann::json Schema(const std::vector<std::string>& path) {
    Command& cmd = Find(path);
    cmd.Flags();
    return nlohmann::json::parse(std::string(cmd.Annotation(kInputJsonSchema).value_or("{}")));
  }
};

// Every method command: its use line, Short (the method's schema comment), how many
// positional arguments it takes, what --async says (empty: no --async) and the help of --id.
struct MethodCase {
  const char* group;
  const char* command;
  const char* use;
  const char* short_text;
  int max_args;
  const char* async;
  const char* id_help;
};

const MethodCase kMethods[] = {
    {"duzezo", "get", "get [id]", "Returns the specified Duzezo.", 2, "",
     "The ID of the Duzezo to retrieve."},
    {"duzezo", "get-by-name", "get-by-name", "Returns the specified Duzezo by name.", 1, "", ""},
    {"duzezo", "delete", "delete [id]", "Deletes a Duzezo.", 2, kShortAsync,
     "The ID of the Duzezo to delete."},
    {"duzezo", "restart", "restart [id]", "Restarts a Duzezo.", 2, kLongAsync,
     "The ID of the Duzezo to restart."},
    {"duzezo", "stop", "stop [id]", "Stops a Duzezo.", 2, kLongAsync,
     "The ID of the Duzezo to stop."},
    {"endpoint", "get", "get [id]", "Returns the specified endpoint.", 2, "", ""},
    {"endpoint", "get-by-name", "get-by-name", "Returns the specified endpoint by name.", 1, "",
     ""},
    {"endpoint", "delete", "delete [id]", "Deletes an endpoint.", 2, kShortAsync, ""},
    {"endpoint", "start", "start [id]", "Starts an endpoint.", 2, kLongAsync, ""},
    {"endpoint", "restart", "restart [id]", "Restarts an endpoint.", 2, kLongAsync, ""},
    {"endpoint", "stop", "stop [id]", "Stops an endpoint.", 2, kLongAsync, ""},
    {"job", "get", "get [id]", "Returns the specified job.", 2, "", ""},
    {"job", "get-by-name", "get-by-name", "Returns the specified job by name.", 1, "", ""},
    {"job", "delete", "delete [id]", "Deletes a job.", 2, kShortAsync, ""},
    {"job", "cancel", "cancel [id]", "Cancels a job.", 2, kLongAsync, ""},
    {"job", "restart", "restart [id]", "Restarts a job.", 2, kLongAsync, ""},
};

TEST_F(AiV1Test, TheVersionGroupHoldsTheThreeServiceGroupsInTheirOrder) {
  const AttachmentOrder attached;
  v1_ = engine::BuildVersionGroup(Recipe());
  EXPECT_EQ(v1_->Name(), "v1");
  EXPECT_EQ(v1_->Short(), "");
  EXPECT_EQ(v1_->Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_THAT(Names(*v1_), ElementsAre("duzezo", "endpoint", "job"));
  const struct {
    const char* group;
    const char* short_text;
    List children;
    const char* operations;
  } groups[] = {
      {"duzezo",
       "Service to create/manage Duzezos.",
       {"get", "get-by-name", "delete", "restart", "stop", "operation"},
       "Manage operations for Duzezo service."},
      {"endpoint",
       "Service to create/manage endpoints.",
       {"get", "get-by-name", "delete", "start", "restart", "stop", "operation"},
       "Manage operations for Endpoint service."},
      {"job",
       "Service to create/manage jobs.",
       {"get", "get-by-name", "delete", "cancel", "restart", "operation"},
       "Manage operations for Job service."},
  };
  for (const auto& g : groups) {
    Command& group = Find({g.group});
    EXPECT_EQ(group.Short(), g.short_text) << g.group;
    EXPECT_EQ(group.Aliases(), std::vector<std::string>{}) << g.group;
    EXPECT_EQ(group.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands) << g.group;
    EXPECT_EQ(group.Annotation(kQuorixServiceCommand), "true") << g.group;
    EXPECT_EQ(group.Annotation(kNonlocalAliasesUnprocessed), "") << g.group;
    // Create and List are the hand-written commands' own: no generated create or list.
    EXPECT_EQ(Names(group), g.children) << g.group;
    Command& operation = Find({g.group, "operation"});
    EXPECT_EQ(operation.Short(), g.operations);
    EXPECT_EQ(operation.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
    EXPECT_EQ(operation.Annotation(kQuorixServiceCommand), std::nullopt);
    EXPECT_THAT(Names(operation), ElementsAre("get", "list", "wait"));
  }
}

TEST_F(AiV1Test, EveryMethodCommandMatchesItsGoldenFile) {
  for (const MethodCase& m : kMethods) {
    Command& cmd = Find({m.group, m.command});
    const std::string where = std::string(m.group) + " " + m.command;
    EXPECT_EQ(cmd.Use(), m.use) << where;
    EXPECT_EQ(cmd.Short(), m.short_text) << where;
    EXPECT_EQ(cmd.Long(), "") << where;
    EXPECT_TRUE(cmd.Aliases().empty()) << where;
    ExpectAtMostArgs(cmd, m.max_args);
    quorix::testing::ExpectMethodGolden(cmd, SourceTreePath(QUORIX_AI_V1_TESTDATA),
                                        std::string(m.group) + "-" + m.command + ".txt");
  }
}

// --async first, then the request flags in field order; the help of each as the schema and
// the ending of each command tell it.
TEST_F(AiV1Test, FlagsComeInOrderWithTheirTexts) {
  for (const MethodCase& m : kMethods) {
    Command& cmd = Find({m.group, m.command});
    const std::string where = std::string(m.group) + " " + m.command;
    const std::string command = m.command;
    List want;
    if (*m.async != '\0') want.push_back("async");
    if (command == "get-by-name") {
      want.insert(want.end(), {"parent-id", "name"});
    } else {
      want.push_back("id");
    }
    if (command == "get") want.push_back("view");
    EXPECT_EQ(FlagNames(cmd), want) << where;
    if (*m.async != '\0') {
      EXPECT_EQ(cmd.Flags().Lookup("async")->Usage(), m.async) << where;
      EXPECT_THAT(FlagAnnotation(cmd, "async", kGeneratedFromProto), IsEmpty()) << where;
    }
    if (command == "get-by-name") {
      for (const char* flag : {"parent-id", "name"}) {
        EXPECT_EQ(cmd.Flags().Lookup(flag)->Usage(), "") << where << " " << flag;
        EXPECT_EQ(FlagAnnotation(cmd, flag, "quorix_annotation_required_flag"), List{"true"})
            << where << " " << flag;
      }
      EXPECT_EQ(FlagAnnotation(cmd, "parent-id", "field_mask"), List{"parent_id"});
      EXPECT_EQ(FlagAnnotation(cmd, "name", "field_mask"), List{"name"});
      continue;
    }
    EXPECT_EQ(cmd.Flags().Lookup("id")->Usage(), m.id_help) << where;
    EXPECT_EQ(FlagAnnotation(cmd, "id", "field_mask"), List{"id"}) << where;
    EXPECT_EQ(FlagAnnotation(cmd, "id", "quorix_annotation_required_flag"), List{"true"}) << where;
    EXPECT_EQ(FlagAnnotation(cmd, "id", kGeneratedFromProto), List{"true"}) << where;
  }
}

// The help texts of --view, and the old-help block that aligns them: one column past the
// widest flag part, the further lines and the values below it.
TEST_F(AiV1Test, TheViewFlagIsDocumentedPerService) {
  EXPECT_EQ(Find({"duzezo", "get"}).Flags().Lookup("view")->Usage(),
            "The response view. The default is VIEW_UNSPECIFIED.");
  const std::string column(35, ' ');
  for (const char* service : {"endpoint", "job"}) {
    const std::string permission = std::string("resource.") +
                                   (std::string(service) == "job" ? "aijob" : "aiendpoint") +
                                   ".getSensitiveData.";
    Command& get = Find({service, "get"});
    EXPECT_EQ(get.Flags().Lookup("view")->Usage(),
              "SECRET includes injected-file content and unmasked inline S3 credentials and "
              "requires\n" +
                  permission)
        << service;
    EXPECT_EQ(HelpBlock(get),
              "  --id <value> (string) [required]\n"
              "  --view <value> (string)          SECRET includes injected-file content and "
              "unmasked inline S3 credentials and requires\n" +
                  column + permission + "\n" + column + "A value must be one of: \n" + column +
                  " * view_unspecified\n" + column + " * secret\n")
        << service;
  }
}

// The request schema describes the view's values in number order with their comments,
// which only the Duzezo schema has.
TEST_F(AiV1Test, TheRequestSchemaListsTheViewValues) {
  const nlohmann::json duzezo = Schema({"duzezo", "get"})["children"];
  EXPECT_EQ(duzezo["id"]["comments"], nlohmann::json::array({"The ID of the Duzezo to retrieve."}));
  const nlohmann::json& values = duzezo["view"]["enum_values"];
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0]["name"], "\"VIEW_UNSPECIFIED\"");
  EXPECT_EQ(values[0]["comments"],
            nlohmann::json::array({"Masks environment-variable values and omits injected-file "
                                   "content."}));
  EXPECT_EQ(values[1]["name"], "\"SECRET\"");
  EXPECT_EQ(values[1]["comments"],
            nlohmann::json::array(
                {"Includes unmasked environment-variable values and injected-file content.",
                 "Requires the resource.duzezo.getSensitiveData permission."}));
  for (const char* service : {"endpoint", "job"}) {
    const nlohmann::json schema = Schema({service, "get"})["children"];
    EXPECT_FALSE(schema["id"].contains("comments")) << service;
    EXPECT_EQ(schema["view"]["comments"].size(), 2u) << service;
    for (const nlohmann::json& v : schema["view"]["enum_values"])
      EXPECT_FALSE(v.contains("comments")) << service << " " << v["name"];
  }
}

TEST_F(AiV1Test, TheViewTakesItsTwoNamesInAnyCaseAndCompletesThem) {
  for (const char* service : {"duzezo", "endpoint", "job"}) {
    Command& get = Find({service, "get"});
    flags::Flag* view = get.Flags().Lookup("view");
    ASSERT_NE(view, nullptr) << service;
    EXPECT_EQ(view->value().Type(), "enum");
    EXPECT_EQ(view->DefValue(), "view_unspecified") << service;
    EXPECT_EQ(FlagAnnotation(get, "view", "field_mask"), List{"view"});
    EXPECT_THAT(FlagAnnotation(get, "view", "quorix_annotation_required_flag"), IsEmpty());
    auto* value = dynamic_cast<flags::EnumFlag*>(&view->value());
    ASSERT_NE(value, nullptr) << service;
    const struct {
      const char* text;
      int32_t number;
    } accepted[] = {{"SECRET", 1}, {"secret", 1}, {" Secret ", 1}, {"VIEW_UNSPECIFIED", 0}};
    for (const auto& c : accepted) {
      ASSERT_TRUE(value->Set(c.text)) << c.text;
      EXPECT_EQ(value->Number(), c.number) << c.text;
    }
    for (const char* refused : {"full", "unspecified", "1"}) {
      Status s = value->Set(refused);
      ASSERT_FALSE(s) << refused;
      EXPECT_EQ(s.error().Message(), "unexpected flag value \"" + std::string(refused) +
                                         "\". Possible values: view_unspecified|secret");
    }
    const CompletionFunc* complete = get.GetFlagCompletionFunc("view");
    ASSERT_NE(complete, nullptr) << service;
    const Completions offered = (*complete)(get, {}, "");
    EXPECT_EQ(offered.items, (List{"view_unspecified", "secret"})) << service;
    EXPECT_EQ(offered.directive, 4) << "no file names";
  }
}

// Flag names are matched exactly as typed: no spelling of a name but its own reaches it.
TEST_F(AiV1Test, FlagNamesMatchOnlyAsTyped) {
  const struct {
    std::vector<std::string> path;
    std::string typed;
  } refused[] = {
      {{"job", "get-by-name"}, "--parent_id=project-e00p"},
      {{"job", "get-by-name"}, "--Name=x"},
      {{"endpoint", "stop"}, "--ID=aiendpoint-e00e"},
      {{"duzezo", "get"}, "--VIEW=secret"},
  };
  for (const auto& c : refused) {
    Command& cmd = Find(c.path);
    Status s = cmd.Flags().Parse(std::vector<std::string>{c.typed});
    EXPECT_FALSE(s) << c.typed;
  }
  Command& by_name = Find({"job", "get-by-name"});
  ASSERT_TRUE(by_name.Flags().Parse(std::vector<std::string>{"--parent-id=project-e00p"}));
  EXPECT_EQ(by_name.Flags().GetString("parent-id").value_or(""), "project-e00p");
}

TEST_F(AiV1Test, ExamplesAreTheRecipes) {
  const std::map<std::vector<std::string>, std::string> examples = {
      {{"endpoint", "delete"},
       "**Delete an endpoint**\n```\nquorix ai endpoint delete --id <endpoint_ID>\n```"},
      {{"endpoint", "start"},
       "**Start an endpoint**\n```\nquorix ai endpoint start --id <endpoint_ID>\n```"},
      {{"endpoint", "stop"},
       "**Stop an endpoint**\n```\nquorix ai endpoint stop --id <endpoint_ID>\n```"},
      {{"job", "delete"}, "**Delete a job**\n```\nquorix ai job delete <job_ID>\n```"},
      {{"job", "cancel"}, "**Cancel a job**\n```\nquorix ai job cancel <job_ID>\n```"},
      {{"job", "get-by-name"},
       "**Save a job ID by name**\n```\nexport JOB_ID=$(quorix ai job get-by-name --name my-job "
       "\\\n  --format jsonpath='{.metadata.id}')\n```"},
  };
  for (const MethodCase& m : kMethods) {
    const std::vector<std::string> path = {m.group, m.command};
    Command& cmd = Find(path);
    if (path == std::vector<std::string>{"endpoint", "get-by-name"}) {
      const std::string example(cmd.Example());
      EXPECT_THAT(example, ::testing::StartsWith("**Save an endpoint ID by name**\n```\n"
                                                 "export ENDPOINT_ID=$(quorix ai endpoint "
                                                 "get-by-name \\\n"));
      EXPECT_THAT(example, ::testing::HasSubstr("\n\n**Save an endpoint URL by name**\n```\n"));
      EXPECT_THAT(example, ::testing::HasSubstr("select(startswith(\"https://\"))' | head -1)"));
      EXPECT_THAT(example, ::testing::EndsWith("echo \"ENDPOINT_URL=$ENDPOINT_URL\"\n```"));
      continue;
    }
    auto it = examples.find(path);
    EXPECT_EQ(cmd.Example(), it == examples.end() ? "" : it->second) << m.group << " " << m.command;
  }
}

TEST_F(AiV1Test, OperationCommandsMatchTheirGoldenFiles) {
  for (const char* group : {"duzezo", "endpoint", "job"}) {
    quorix::testing::ExpectEditAndOperationsGolden(
        *v1_, group, SourceTreePath(QUORIX_AI_V1_TESTDATA), std::string(group) + "-operations.txt");
  }
  // --all keeps the help of every operation list, whatever the page size rule.
  Command& list = Find({"job", "operation", "list"});
  EXPECT_EQ(list.Flags().Lookup("all")->Usage(), "List all the operations. Resets --page-size.");
  EXPECT_EQ(FlagAnnotation(list, "resource-id", kGeneratedFromProto), List{});
}

// A receiver that keeps what a build hands over.
engine::BuiltCommandReceiver KeepIn(std::vector<engine::BuiltCommand>& built) {
  return [&built](const engine::BuiltCommand& b) { built.push_back(b); };
}

// The commands the hand-written AI code edits are the very objects of the tree that
// handed them over, each group's generated get among its children.
TEST_F(AiV1Test, TheCommandsPickedAreTheObjectsOfTheTree) {
  const AttachmentOrder attached;
  std::vector<engine::BuiltCommand> handed;
  v1_ = engine::BuildVersionGroup(Recipe(), KeepIn(handed));
  const Commands built = CommandsOf(handed);
  EXPECT_EQ(built.v1, v1_.get());
  EXPECT_EQ(built.duzezo, &Find({"duzezo"}));
  EXPECT_EQ(built.endpoint, &Find({"endpoint"}));
  EXPECT_EQ(built.job, &Find({"job"}));
  EXPECT_EQ(built.generated_duzezo_get, &Find({"duzezo", "get"}));
  EXPECT_EQ(built.generated_endpoint_get, &Find({"endpoint", "get"}));
  EXPECT_EQ(built.generated_job_get, &Find({"job", "get"}));

  // Removing a generated get by identity leaves the group's other commands in their order.
  std::unique_ptr<Command> removed = built.job->RemoveCommand(built.generated_job_get);
  EXPECT_EQ(removed.get(), built.generated_job_get);
  EXPECT_THAT(Names(*built.job),
              ElementsAre("get-by-name", "delete", "cancel", "restart", "operation"));
  // Another build hands over its own commands and leaves those picked before as they were.
  std::vector<engine::BuiltCommand> again_handed;
  std::unique_ptr<Command> again = engine::BuildVersionGroup(Recipe(), KeepIn(again_handed));
  const Commands again_built = CommandsOf(again_handed);
  EXPECT_EQ(again_built.v1, again.get());
  EXPECT_EQ(again_built.generated_job_get, LookupCommand(*again, {"job", "get"}));
  EXPECT_EQ(CommandsOf(handed).v1, v1_.get());
  // Nothing handed over picks nothing.
  const Commands none = CommandsOf({});
  EXPECT_EQ(none.v1, nullptr);
  EXPECT_EQ(none.generated_duzezo_get, nullptr);
}

// The package fills the position "ai v1" of the generated root, which hands its commands to
// the receiver of that position; they stay the same objects when the entry moves the
// groups under the program's root.
TEST(AiV1RootTest, TheGeneratedRootHandsOverThePackagesCommands) {
  const VersionGroupSource sources[] = {{"ai v1", [](const engine::BuiltCommandReceiver& r) {
                                           return engine::BuildVersionGroup(Recipe(), r);
                                         }}};
  std::vector<engine::BuiltCommand> handed;
  const BuiltCommandsTo receivers[] = {{"ai v1", KeepIn(handed)}};
  Result<std::unique_ptr<Command>> root = BuildGeneratedRoot(sources, receivers);
  ASSERT_TRUE(root) << root.error().Message();
  Command* ai = LookupCommand(**root, {"ai"});
  ASSERT_NE(ai, nullptr);
  EXPECT_EQ(ai->Use(), "ai");
  EXPECT_EQ(ai->Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_THAT(quorix::testing::CommandNames(*ai), ElementsAre("v1"));
  const Commands built = CommandsOf(handed);
  EXPECT_EQ(built.v1, LookupCommand(*ai, {"v1"}));
  auto program = std::make_unique<Command>("quorix");
  program->AddCommands((*root)->TakeCommands());
  EXPECT_EQ(built.endpoint, LookupCommand(*program, {"ai", "v1", "endpoint"}));
  EXPECT_EQ(built.generated_endpoint_get, LookupCommand(*program, {"ai", "v1", "endpoint", "get"}));
}

}  // namespace
}  // namespace quorix::cli::generated::ai::v1::commands
