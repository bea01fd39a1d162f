// The MLflow v1alpha1 commands as the engine builds them from the schema and the recipe:
// the version group and the cluster group, per method command its use line, texts,
// argument limit, flags and annotations (golden files testdata/cluster-<command>.txt),
// the operation group, and what the admin password's schema marks make of its flag.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/msp/mlflow/v1alpha1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::msp::mlflow::v1alpha1::commands {
namespace {

using ::quorix::testing::DescribeMethodCommand;
using ::quorix::testing::FlagAnnotation;
using ::quorix::testing::FlagNames;
using ::quorix::testing::Golden;
using ::quorix::testing::SourceTreePath;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class MlflowV1alpha1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

// Every method command, its Short (the method's schema comment) and its use line.
struct MethodCase {
  const char* command;
  const char* use;
  const char* short_text;
  int max_args;
};

const MethodCase kMethods[] = {
    {"get", "get [id]", "Returns the specified cluster.", 2},
    {"get-by-name", "get-by-name", "Returns the specified cluster.", 1},
    {"list", "list", "Retrieves a list of clusters.", 1},
    {"create", "create", "Creates a cluster.", 1},
    {"delete", "delete [id]", "Delete a cluster.", 2},
    {"stop", "stop [id]", "Stops a cluster.", 2},
    {"start", "start [id]", "Starts a cluster.", 2},
};

TEST_F(MlflowV1alpha1Test, TheVersionGroupHoldsTheClusterGroupWithoutTexts) {
  EXPECT_EQ(v1_->Name(), "v1alpha1");
  EXPECT_EQ(v1_->Short(), "");
  EXPECT_EQ(v1_->Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_THAT(Names(*v1_), ElementsAre("cluster"));
  Command& cluster = Find({"cluster"});
  // The service has no comment; it has no Update, so neither update nor the edits.
  EXPECT_EQ(cluster.Short(), "");
  EXPECT_EQ(cluster.Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_EQ(cluster.Annotation("quorix_service_command"), "true");
  EXPECT_THAT(Names(cluster), ElementsAre("create", "delete", "get", "get-by-name", "list",
                                          "operation", "start", "stop"));
  EXPECT_EQ(Find({"cluster", "operation"}).Short(), "Manage operations for Cluster service.");
  EXPECT_THAT(Names(Find({"cluster", "operation"})), ElementsAre("get", "list", "wait"));
}

TEST_F(MlflowV1alpha1Test, EveryMethodCommandMatchesItsGoldenFile) {
  for (const MethodCase& m : kMethods) {
    Command& cmd = Find({"cluster", m.command});
    EXPECT_EQ(cmd.Use(), m.use);
    EXPECT_EQ(cmd.Short(), m.short_text) << m.command;
    EXPECT_EQ(cmd.Long(), "") << m.command;
    quorix::testing::ExpectAtMostArgs(cmd, m.max_args);
    const std::string name = std::string("cluster-") + m.command + ".txt";
    quorix::testing::ExpectDescriptionGolden(
        cmd, SourceTreePath(QUORIX_MSP_MLFLOW_V1ALPHA1_TESTDATA), name);
  }
}

TEST_F(MlflowV1alpha1Test, OperationCommandsMatchTheirGoldenFile) {
  quorix::testing::ExpectEditAndOperationsGolden(
      *v1_, "cluster", SourceTreePath(QUORIX_MSP_MLFLOW_V1ALPHA1_TESTDATA),
      "cluster-operations.txt");
}

// The lifecycle commands and create take --async; only create asks interactively; the
// texts tell what each prints at its end.
TEST_F(MlflowV1alpha1Test, AsyncTextsFollowWhatEachCommandPrints) {
  const std::map<std::string, std::vector<std::string>> flags = {
      {"delete", {"async", "id"}},
      {"stop", {"async", "id"}},
      {"start", {"async", "id"}},
      {"get", {"id"}},
  };
  for (const auto& [command, names] : flags) {
    EXPECT_EQ(FlagNames(Find({"cluster", command})), names) << command;
  }
  const std::string fetches =
      "If set, returns operation id. Otherwise, waits for the operation to complete and returns "
      "its resource";
  for (const char* command : {"create", "stop", "start"}) {
    const flags::Flag* async = Find({"cluster", command}).Flags().Lookup("async");
    ASSERT_NE(async, nullptr) << command;
    EXPECT_EQ(async->Usage(), fetches) << command;
  }
  EXPECT_EQ(Find({"cluster", "delete"}).Flags().Lookup("async")->Usage(),
            "If set, returns operation id. Otherwise, waits for the operation to complete");
  EXPECT_NE(Find({"cluster", "create"}).Flags().Lookup("interactive"), nullptr);
}

// The password is marked sensitive and input-only: the request schema says so, in that
// order after "[required]", and the flag is an ordinary string bound to its field.
TEST_F(MlflowV1alpha1Test, TheAdminPasswordIsTaggedSensitiveAndInputOnly) {
  Command& create = Find({"cluster", "create"});
  create.Flags();
  const nlohmann::json schema =
      nlohmann::json::parse(std::string(create.Annotation(kInputJsonSchema).value_or("{}")));
  const nlohmann::json& spec = schema["children"]["spec"];
  EXPECT_EQ(spec["comments"], nlohmann::json::array({"Specification for the new cluster."}));
  EXPECT_EQ(spec["children"]["admin_password"]["tags"],
            nlohmann::json::array({"[required]", "[sensitive]", "[input_only]"}));
  EXPECT_EQ(spec["children"]["network_id"]["tags"],
            nlohmann::json::array({"[required]", "[immutable]"}));
  EXPECT_EQ(spec["children"]["size"]["tags"], nlohmann::json::array({"[non_empty_default]"}));
  EXPECT_EQ(FlagAnnotation(create, "admin-password", "field_mask"),
            std::vector<std::string>{"spec.admin_password"});
  EXPECT_EQ(FlagAnnotation(create, "admin-password", "quorix_annotation_required_flag"),
            std::vector<std::string>{"true"});
  // Stop and start document nothing of their ID: the field has no comment.
  for (const char* command : {"stop", "start"}) {
    EXPECT_THAT(std::string(Find({"cluster", command}).Flags().Lookup("id")->Usage()), IsEmpty())
        << command;
  }
}

}  // namespace
}  // namespace quorix::cli::generated::msp::mlflow::v1alpha1::commands
