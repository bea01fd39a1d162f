// The PostgreSQL v1alpha1 commands as the engine builds them from the schema and the
// recipe: the version group with its backup and cluster groups, per method command its use
// line, texts, argument limit, flags and annotations (golden files
// testdata/<group>-<command>.txt), the edit and operation commands, and the points where
// create, restore and update differ: the cluster specification flags each offers, the
// oneof of the settings, the pooling mode and the password's file companion.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "cli/core/annotations.h"
#include "cli/core/command.h"
#include "cli/engine/version_group.h"
#include "cli/packages/msp/postgresql/v1alpha1/recipe.h"
#include "tests/buildtree/build_tree.h"
#include "tests/commandgolden/command_golden.h"
#include "tests/golden/golden_file.h"

namespace quorix::cli::generated::msp::postgresql::v1alpha1::commands {
namespace {

using ::quorix::testing::DescribeMethodCommand;
using ::quorix::testing::FlagAnnotation;
using ::quorix::testing::FlagNames;
using ::quorix::testing::Golden;
using ::quorix::testing::SourceTreePath;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsSupersetOf;
using ::testing::Not;

class PostgresqlV1alpha1Test : public quorix::testing::CommandTreeTest {
 protected:
  void SetUp() override { v1_ = engine::BuildVersionGroup(Recipe()); }
};

struct MethodCase {
  const char* group;
  const char* command;
  const char* use;
  int max_args;
};

const MethodCase kMethods[] = {
    {"backup", "get", "get", 1},
    {"backup", "list", "list", 1},
    {"backup", "list-by-cluster", "list-by-cluster", 1},
    {"backup", "create", "create", 1},
    {"backup", "delete", "delete", 1},
    {"cluster", "get", "get [id]", 2},
    {"cluster", "get-by-name", "get-by-name", 1},
    {"cluster", "get-for-backup", "get-for-backup [id]", 2},
    {"cluster", "list", "list", 1},
    {"cluster", "create", "create", 1},
    {"cluster", "delete", "delete [id]", 2},
    {"cluster", "update", "update [id]", 2},
    {"cluster", "restore", "restore [id]", 2},
    {"cluster", "stop", "stop [id]", 2},
    {"cluster", "start", "start [id]", 2},
};

TEST_F(PostgresqlV1alpha1Test, TheVersionGroupHoldsBackupsThenClusters) {
  EXPECT_EQ(v1_->Name(), "v1alpha1");
  EXPECT_EQ(v1_->Short(), "");
  EXPECT_EQ(v1_->Annotation(kQuorixBehavior), kRemoveIfNoChildCommands);
  EXPECT_THAT(Names(*v1_), ElementsAre("backup", "cluster"));
  EXPECT_EQ(Find({"backup"}).Short(), "A set of methods for managing PostgreSQL Cluster backups.");
  EXPECT_EQ(Find({"cluster"}).Short(),
            "A set of methods for managing PostgreSQL Cluster resources.");
  for (const char* group : {"backup", "cluster"}) {
    EXPECT_EQ(Find({group}).Annotation("quorix_service_command"), "true") << group;
    EXPECT_EQ(Find({group}).Annotation(kQuorixBehavior), kRemoveIfNoChildCommands) << group;
  }
  // No Update of backups, so no edits there.
  EXPECT_THAT(Names(Find({"backup"})),
              ElementsAre("create", "delete", "get", "list", "list-by-cluster", "operation"));
  EXPECT_THAT(
      Names(Find({"cluster"})),
      ElementsAre("create", "delete", "edit", "edit-by-name", "get", "get-by-name",
                  "get-for-backup", "list", "operation", "restore", "start", "stop", "update"));
  EXPECT_EQ(Find({"backup", "operation"}).Short(), "Manage operations for Backup service.");
}

TEST_F(PostgresqlV1alpha1Test, EveryMethodCommandMatchesItsGoldenFile) {
  for (const MethodCase& m : kMethods) {
    Command& cmd = Find({m.group, m.command});
    EXPECT_EQ(cmd.Use(), m.use);
    EXPECT_EQ(cmd.Long(), "") << m.command;
    quorix::testing::ExpectAtMostArgs(cmd, m.max_args);
    const std::string name = std::string(m.group) + "-" + m.command + ".txt";
    quorix::testing::ExpectDescriptionGolden(
        cmd, SourceTreePath(QUORIX_MSP_POSTGRESQL_V1ALPHA1_TESTDATA), name);
  }
}

TEST_F(PostgresqlV1alpha1Test, EditAndOperationCommandsMatchTheirGoldenFiles) {
  for (const char* group : {"backup", "cluster"}) {
    quorix::testing::ExpectEditAndOperationsGolden(
        *v1_, group, SourceTreePath(QUORIX_MSP_POSTGRESQL_V1ALPHA1_TESTDATA),
        std::string(group) + "-edit-and-operations.txt");
  }
}

// A backup is named by two IDs and no `id`: no command takes one positionally, and the
// operations print themselves, since nothing reads a backup by an ID.
TEST_F(PostgresqlV1alpha1Test, BackupCommandsTakeBothIdsAsFlags) {
  const std::map<std::string, std::vector<std::string>> flags = {
      {"get", {"cluster-id", "backup-id"}},
      {"list", {"parent-id"}},
      {"list-by-cluster", {"cluster-id"}},
      {"create", {"async", "interactive", "cluster-id"}},
      {"delete", {"async", "cluster-id", "backup-id"}},
  };
  for (const auto& [command, names] : flags) {
    EXPECT_EQ(FlagNames(Find({"backup", command})), names) << command;
  }
  for (const char* command : {"create", "delete"}) {
    EXPECT_EQ(Find({"backup", command}).Flags().Lookup("async")->Usage(),
              "If set, returns operation id. Otherwise, waits for the operation to complete")
        << command;
  }
}

// Create offers every field of the cluster specification; update only the mutable ones,
// with the ID and the relative label edits; restore create's, with the ID, the backup and
// the point in time. Each secret flag has its file companion.
TEST_F(PostgresqlV1alpha1Test, TheClusterSpecificationFlagsOfCreateRestoreAndUpdate) {
  const std::vector<std::string> create = FlagNames(Find({"cluster", "create"}));
  EXPECT_THAT(
      create,
      ElementsAre(
          "async", "interactive", "parent-id", "name", "resource-version", "labels", "description",
          "network-id", "backup-backup-window-start", "backup-retention-policy",
          "bootstrap-user-name", "bootstrap-user-password", "bootstrap-db-name", "config-version",
          "config-public-access", "config-pooler-config-pooling-mode",
          "config-pooler-config-max-pool-size", "config-template-disk-type",
          "config-template-disk-size-gibibytes", "config-template-hosts-count",
          "config-template-resources-platform", "config-template-resources-preset",
          "config-postgresql-config-16-autovacuum-work-mem",
          "config-postgresql-config-16-statement-timeout",
          "config-postgresql-config-16-idle-in-transaction-session-timeout",
          "config-postgresql-config-16-autovacuum-vacuum-cost-delay",
          "config-postgresql-config-16-autovacuum-vacuum-cost-limit",
          "config-postgresql-config-16-autovacuum-naptime",
          "config-postgresql-config-16-autovacuum-vacuum-scale-factor",
          "config-postgresql-config-16-autovacuum-analyze-scale-factor",
          "config-postgresql-config-16-default-transaction-read-only",
          "config-postgresql-config-16-search-path", "config-postgresql-config-16-max-connections",
          "config-postgresql-config-16-shared-buffers", "bootstrap-user-password-file"));

  const std::vector<std::string> update = FlagNames(Find({"cluster", "update"}));
  EXPECT_THAT(update, IsSupersetOf({"patch", "full", "clear-mask", "diff", "async", "id",
                                    "labels-add", "labels-remove", "bootstrap-user-password",
                                    "bootstrap-user-password-file", "config-public-access"}));
  for (const char* immutable :
       {"description", "network-id", "config-version", "bootstrap-user-name", "bootstrap-db-name",
        "backup-backup-window-start", "backup-retention-policy"}) {
    EXPECT_THAT(update, Not(Contains(immutable))) << immutable;
    EXPECT_THAT(create, Contains(immutable)) << immutable;
  }

  const std::vector<std::string> restore = FlagNames(Find({"cluster", "restore"}));
  EXPECT_THAT(restore, IsSupersetOf({"async", "id", "backup-id", "source-cluster-id",
                                     "recovery-time", "bootstrap-user-password-file"}));
  EXPECT_THAT(restore, Not(Contains("interactive")));
  EXPECT_EQ(FlagAnnotation(Find({"cluster", "restore"}), "id", "field_mask"),
            std::vector<std::string>{"metadata.id"});

  // The companion is a command flag: no field of its own, no mark of the schema.
  Command& cmd = Find({"cluster", "create"});
  EXPECT_TRUE(FlagAnnotation(cmd, "bootstrap-user-password-file", "generated_from_proto").empty());
  EXPECT_TRUE(FlagAnnotation(cmd, "bootstrap-user-password-file", "field_mask").empty());
}

TEST_F(PostgresqlV1alpha1Test, ThePasswordIsSensitiveAndInputOnlyInTheRequestSchema) {
  Command& create = Find({"cluster", "create"});
  create.Flags();
  const nlohmann::json schema =
      nlohmann::json::parse(std::string(create.Annotation(kInputJsonSchema).value_or("{}")));
  const nlohmann::json& bootstrap = schema["children"]["spec"]["children"]["bootstrap"];
  EXPECT_EQ(bootstrap["children"]["user_password"]["tags"],
            nlohmann::json::array({"[sensitive]", "[input_only]"}));
  EXPECT_EQ(bootstrap["children"]["user_password"]["comments"],
            nlohmann::json::array({"Password of the bootstrap PostgreSQL user."}));
  const nlohmann::json& pooler =
      schema["children"]["spec"]["children"]["config"]["children"]["pooler_config"];
  EXPECT_EQ(pooler["comments"], nlohmann::json::array({"Configuration of the connection pooler."}));
  EXPECT_EQ(pooler["children"]["max_pool_size"]["tags"], nlohmann::json::array({"[optional]"}));
}

}  // namespace
}  // namespace quorix::cli::generated::msp::postgresql::v1alpha1::commands
