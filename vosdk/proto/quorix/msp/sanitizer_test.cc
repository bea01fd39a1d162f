// What the log sanitizer does to the managed-service messages: the bootstrap password of
// a PostgreSQL cluster and the admin password of an MLflow cluster become "**HIDDEN**"
// wherever a message reaches them, empty passwords too; nothing else changes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

using ::testing::IsEmpty;

TEST(MspSanitizers, ExactlyTheMessagesThatReachAPassword) {
  int count = 0;
  EXPECT_EQ(SanitizedMessages("quorix.msp.postgresql.v1alpha1", &count),
            (std::set<std::string>{"Cluster", "ClusterSpec", "BootstrapSpec",
                                   "ListClustersResponse", "CreateClusterRequest",
                                   "RestoreClusterRequest", "UpdateClusterRequest"}));
  EXPECT_EQ(count, 26);
  EXPECT_EQ(SanitizedMessages("quorix.msp.mlflow.v1alpha1", &count),
            (std::set<std::string>{"Cluster", "ClusterSpec", "CreateClusterRequest",
                                   "ListClustersResponse"}));
  EXPECT_EQ(count, 12);
  for (const char* package : {"quorix.msp.v1alpha1", "quorix.msp.v1alpha1.resource",
                              "quorix.msp.postgresql.v1alpha1.config"}) {
    EXPECT_THAT(SanitizedMessages(package, &count), IsEmpty()) << package;
  }
}

class MspSanitizeTable : public ::testing::TestWithParam<SanitizeCase> {};

TEST_P(MspSanitizeTable, SanitizesAsTheSchemaMarks) { ExpectSanitizes(GetParam()); }

std::string PgType(const char* name) {
  return std::string("quorix.msp.postgresql.v1alpha1.") + name;
}
std::string MlflowType(const char* name) {
  return std::string("quorix.msp.mlflow.v1alpha1.") + name;
}

constexpr char kSpec[] =
    R"(spec { description: "d" network_id: "vpcnetwork-e00a"
             config { version: "16" template { hosts { count: 1 } } }
             bootstrap { user_name: "admin" user_password: "pa55" db_name: "db" } })";
constexpr char kSpecHidden[] =
    R"(spec { description: "d" network_id: "vpcnetwork-e00a"
             config { version: "16" template { hosts { count: 1 } } }
             bootstrap { user_name: "admin" user_password: "**HIDDEN**" db_name: "db" } })";

std::string Join(const char* a, const char* b, const char* c = "") {
  return std::string(a) + b + c;
}

INSTANTIATE_TEST_SUITE_P(
    PostgreSQL, MspSanitizeTable,
    ::testing::Values(
        SanitizeCase{"BootstrapPassword", PgType("BootstrapSpec"),
                     R"(user_name: "admin" user_password: "pa55" db_name: "db")",
                     R"(user_name: "admin" user_password: "**HIDDEN**" db_name: "db")"},
        SanitizeCase{"EmptyPasswordHiddenToo", PgType("BootstrapSpec"), "",
                     R"(user_password: "**HIDDEN**")"},
        SanitizeCase{
            "ClusterSpec", PgType("ClusterSpec"),
            R"(bootstrap { user_password: "pa55" } backup { retention_policy: "7d" })",
            R"(bootstrap { user_password: "**HIDDEN**" } backup { retention_policy: "7d" })"},
        SanitizeCase{"SpecWithoutBootstrapUnchanged", PgType("ClusterSpec"), R"(network_id: "n")",
                     R"(network_id: "n")"},
        SanitizeCase{"Cluster", PgType("Cluster"),
                     Join(R"(metadata { id: "postgresql-e00a" } )", kSpec,
                          R"( status { phase: PHASE_RUNNING })"),
                     Join(R"(metadata { id: "postgresql-e00a" } )", kSpecHidden,
                          R"( status { phase: PHASE_RUNNING })")},
        SanitizeCase{"ClusterWithoutSpecUnchanged", PgType("Cluster"),
                     R"(metadata { id: "postgresql-e00a" } status { state: STATE_FINISHED })",
                     R"(metadata { id: "postgresql-e00a" } status { state: STATE_FINISHED })"},
        SanitizeCase{"CreateRequest", PgType("CreateClusterRequest"),
                     Join(R"(metadata { parent_id: "project-e00a" } )", kSpec),
                     Join(R"(metadata { parent_id: "project-e00a" } )", kSpecHidden)},
        SanitizeCase{"RestoreRequest", PgType("RestoreClusterRequest"),
                     Join(R"(backup_id: "b" source_cluster_id: "postgresql-e00a" )", kSpec),
                     Join(R"(backup_id: "b" source_cluster_id: "postgresql-e00a" )", kSpecHidden)},
        SanitizeCase{"UpdateRequest", PgType("UpdateClusterRequest"),
                     Join(R"(metadata { id: "postgresql-e00a" } )", kSpec),
                     Join(R"(metadata { id: "postgresql-e00a" } )", kSpecHidden)},
        SanitizeCase{"ListSkipsClustersWithoutSpec", PgType("ListClustersResponse"),
                     R"(clusters { spec { bootstrap { user_password: "a" } } }
                        clusters { metadata { id: "c2" } }
                        clusters { spec { bootstrap { } } }
                        next_page_token: "t")",
                     R"(clusters { spec { bootstrap { user_password: "**HIDDEN**" } } }
                        clusters { metadata { id: "c2" } }
                        clusters { spec { bootstrap { user_password: "**HIDDEN**" } } }
                        next_page_token: "t")"},
        SanitizeCase{"BackupUnchanged", PgType("Backup"),
                     R"(id: "b" size_bytes: 10 on_demand: true)",
                     R"(id: "b" size_bytes: 10 on_demand: true)"}));

INSTANTIATE_TEST_SUITE_P(
    MLflow, MspSanitizeTable,
    ::testing::Values(
        SanitizeCase{"AdminPassword", MlflowType("ClusterSpec"),
                     R"(admin_username: "root" admin_password: "pa55" size: "small")",
                     R"(admin_username: "root" admin_password: "**HIDDEN**" size: "small")"},
        SanitizeCase{"EmptyAdminPasswordHiddenToo", MlflowType("ClusterSpec"), "",
                     R"(admin_password: "**HIDDEN**")"},
        SanitizeCase{"Cluster", MlflowType("Cluster"),
                     R"(metadata { id: "mlflow-e00a" } spec { admin_password: "x" }
                        status { mlflow_version: "2.1" })",
                     R"(metadata { id: "mlflow-e00a" } spec { admin_password: "**HIDDEN**" }
                        status { mlflow_version: "2.1" })"},
        SanitizeCase{"ClusterWithoutSpecUnchanged", MlflowType("Cluster"),
                     R"(metadata { id: "m" })", R"(metadata { id: "m" })"},
        SanitizeCase{"CreateRequest", MlflowType("CreateClusterRequest"),
                     R"(metadata { name: "ml" } spec { admin_password: "x" })",
                     R"(metadata { name: "ml" } spec { admin_password: "**HIDDEN**" })"},
        SanitizeCase{
            "ListItemByItem", MlflowType("ListClustersResponse"),
            R"(items { spec { admin_password: "x" } } items { metadata { id: "m2" } })",
            R"(items { spec { admin_password: "**HIDDEN**" } } items { metadata { id: "m2" } })"}));

}  // namespace
}  // namespace vosdk::proto::schema_testing
