// The schema files that declare nothing, as the registry holds them after start-up: the
// 86 files of the managed products and the other platform APIs that the client does not
// call, and the 129 of the billing, capacity, quota, audit and applications APIs. Each is
// registered under its path and package with nothing else, and no name in a package made
// only of such files resolves.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "vosdk/proto/census/census.h"
#include "vosdk/proto/testing/schema_testing.h"

namespace vosdk::proto::schema_testing {
namespace {

using ::testing::ElementsAreArray;

// One package and its content-free files, in the order of their paths.
struct ContentFreePackage {
  std::string package;
  std::vector<std::string> files;  // base names without ".proto"
};

void PrintTo(const ContentFreePackage& p, std::ostream* out) { *out << p.package; }

std::string Directory(const std::string& package) {
  std::string dir = package;
  for (char& c : dir) {
    if (c == '.') c = '/';
  }
  return dir;
}

// The managed products and the APIs without calls.
const std::vector<ContentFreePackage>& PlatformPackages() {
  static const auto* packages = new std::vector<ContentFreePackage>{
      {"quorix.msp.airflow.v1alpha1", {"airflow", "airflow_service"}},
      {"quorix.msp.backbone.v1alpha1", {"agent_service", "cluster", "cluster_service"}},
      {"quorix.msp.code.v1alpha1", {"code", "code_service"}},
      {"quorix.msp.comfyui.v1alpha1", {"comfyui", "comfyui_service"}},
      {"quorix.msp.flowise.v1alpha1", {"flowise", "flowise_service"}},
      {"quorix.msp.grafana.v1alpha1", {"grafana", "grafana_service"}},
      {"quorix.msp.ik8s.postgresql.v1alpha1", {"backup_service", "cluster_service"}},
      {"quorix.msp.inference.v1alpha1", {"inference", "inference_service"}},
      {"quorix.msp.keycloak.v1alpha1", {"keycloak", "keycloak_service"}},
      {"quorix.msp.labelstudio.v1alpha1", {"labelstudio", "labelstudio_service"}},
      {"quorix.msp.mariadb.v1alpha1", {"mariadb", "mariadb_service"}},
      {"quorix.msp.milvus.v1alpha1", {"milvus", "milvus_service"}},
      {"quorix.msp.mysql.v1alpha1",
       {"cluster", "cluster_service", "resource_preset", "resource_preset_service"}},
      {"quorix.msp.notebook.v1alpha1", {"notebook", "notebook_service"}},
      {"quorix.msp.ollama.v1alpha1", {"ollama", "ollama_service"}},
      {"quorix.msp.openwebui.v1alpha1", {"openwebui", "openwebui_service"}},
      {"quorix.msp.qdrant.v1alpha1", {"qdrant", "qdrant_service"}},
      {"quorix.msp.sglang.v1alpha1", {"sglang", "sglang_service"}},
      {"quorix.msp.skypilot.v1alpha1", {"skypilot"}},
      {"quorix.msp.slurm.v1alpha1", {"cluster", "cluster_service"}},
      {"quorix.msp.sparkconnect.v1alpha1", {"sparkconnect", "sparkconnect_service"}},
      {"quorix.msp.vllm.v1alpha1", {"vllm", "vllm_service"}},
      {"quorix.pds.inner.v1alpha1",
       {"billing_identifier", "contact_identifier", "e2e_identifier", "iam_identifier", "index",
        "invitation_identifier", "personal_blob_identifier", "personal_blob_identifier_service",
        "personal_identifier", "personal_identifier_service"}},
      {"quorix.sched.legacy.gantrix.v1alpha1", {"cluster", "cluster_service"}},
      {"quorix.sched.legacy.v1alpha1", {"cluster", "common"}},
      {"quorix.sched.legacy.v1alpha1.resource",
       {"preset", "preset_service", "template", "template_service"}},
      {"quorix.tuckhold.v1",
       {"payload", "payload_service", "secret", "secret_service", "secret_version",
        "secret_version_service"}},
      {"quorix.shell.v1alpha1", {"session", "session_service"}},
      {"quorix.gantrix.planner.v1",
       {"capabilities", "cluster", "deployment_strategy", "planner", "types", "volume"}},
      {"quorix.gantrix.v1alpha1",
       {"cluster", "cluster_service", "cluster_volume", "deployment_strategy", "disk", "node_set",
        "settings"}},
      {"quorix.quillworks", {"service"}},
  };
  return *packages;
}

// The billing, capacity, quota, audit and applications APIs.
const std::vector<ContentFreePackage>& BillingLayerPackages() {
  static const auto* packages = new std::vector<ContentFreePackage>{
      {"quorix.alerting.v1alpha1",
       {"alert_template", "alert_template_rule", "alert_template_rule_service",
        "alert_template_service"}},
      {"quorix.applications.v1",
       {"endpoint_access_service", "release", "release_manifest", "release_service"}},
      {"quorix.applications.v1alpha1", {"console", "vmapp_service"}},
      {"quorix.applications.v2", {"release", "release_plan", "release_service"}},
      {"quorix.audit", {"annotations"}},
      {"quorix.audit.v1.common",
       {"action", "action_type", "execution_mode", "instance_metadata", "response_status",
        "trimmed_message"}},
      {"quorix.audit.v1.output",
       {"audit_event", "authorization", "container", "error_details", "metadata", "payload",
        "request", "resource", "response", "truncation"}},
      {"quorix.audit.v2",
       {"actor", "actor_type", "associated_entity", "audit_event_stream",
        "audit_event_stream_service", "permission"}},
      {"quorix.billing", {"annotations"}},
      {"quorix.billing.v1alpha1",
       {"billing_group",
        "billing_group_service",
        "billing_report_exporter_service",
        "budget",
        "budget_service",
        "contract_price",
        "contract_price_service",
        "currency",
        "currency_service",
        "customer",
        "customer_service",
        "exchange_rate",
        "exchange_rate_service",
        "legal_type",
        "nexus",
        "order",
        "order_item",
        "order_item_service",
        "order_payment_term",
        "order_payment_term_service",
        "order_service",
        "payment",
        "payment_method",
        "payment_service",
        "percentage_discount",
        "percentage_discount_service",
        "product",
        "product_service",
        "purchase_type",
        "service_entity",
        "service_entity_service",
        "sku",
        "sku_filter",
        "sku_local_price",
        "sku_price",
        "sku_savings_plan",
        "sku_savings_plan_service",
        "sku_service",
        "subsidiary",
        "tether",
        "tether_service",
        "unit",
        "unit_service",
        "units_conversion",
        "units_conversion_service"}},
      {"quorix.builder.v1",
       {"build", "build_service", "deployment", "deployment_service", "graph"}},
      {"quorix.connect.v1",
       {"dedicated_connection",
        "dedicated_connection_service",
        "partner",
        "partner_connection",
        "partner_connection_service",
        "partner_service",
        "point_of_presence",
        "point_of_presence_service",
        "private_peering",
        "private_peering_service",
        "redistribution_policy",
        "redistribution_policy_service",
        "route",
        "route_service",
        "route_table",
        "route_table_service",
        "router",
        "router_attachment",
        "router_attachment_service",
        "router_service"}},
      {"quorix.edge.v1",
       {"global_load_balancer", "global_load_balancer_service", "health_check",
        "health_check_service", "location", "location_service", "package", "package_service",
        "space", "space_service", "target_group", "target_group_service"}},
      {"quorix.maintenance.v1alpha1", {"infrastructure_maintenance"}},
      {"quorix.monitoring.v1",
       {"alert_rule", "alert_rule_service", "recording_rule", "recording_rule_service",
        "scrape_config", "scrape_config_service"}},
      {"quorix.quotas.v1",
       {"quota_recommendation_service", "quota_request", "quota_request_service"}},
  };
  return *packages;
}

int FileCount(const std::vector<ContentFreePackage>& packages) {
  int n = 0;
  for (const ContentFreePackage& p : packages) n += static_cast<int>(p.files.size());
  return n;
}

TEST(ContentFreeFilesTest, TheTwoListsHoldTheSchemasFigures) {
  EXPECT_EQ(PlatformPackages().size(), 31u);
  EXPECT_EQ(FileCount(PlatformPackages()), 86);
  EXPECT_EQ(BillingLayerPackages().size(), 16u);
  EXPECT_EQ(FileCount(BillingLayerPackages()), 129);
}

class ContentFreePackageTest : public ::testing::TestWithParam<ContentFreePackage> {};

// Every listed file declares nothing; the package holds these files and, where it has
// files with types too, those as well.
TEST_P(ContentFreePackageTest, FilesDeclareNothing) {
  const ContentFreePackage& p = GetParam();
  std::vector<std::string> paths;
  for (const std::string& f : p.files) {
    paths.push_back(Directory(p.package) + "/" + f + ".proto");
    ExpectContentFree(paths.back(), p.package);
  }
  Census census = CensusOfFiles(paths);
  EXPECT_EQ(census, (Census{.files = static_cast<int>(paths.size()),
                            .content_free_files = static_cast<int>(paths.size())}));
  EXPECT_EQ(CensusOfPackage(p.package).content_free_files, static_cast<int>(paths.size()));
}

INSTANTIATE_TEST_SUITE_P(Platform, ContentFreePackageTest, ::testing::ValuesIn(PlatformPackages()));
INSTANTIATE_TEST_SUITE_P(BillingLayer, ContentFreePackageTest,
                         ::testing::ValuesIn(BillingLayerPackages()));

// Packages made only of such files: every file of the package is listed, in path order,
// and no name below the package resolves.
TEST(ContentFreeFilesTest, PackagesOfNothingButSuchFiles) {
  std::vector<ContentFreePackage> only;
  for (const auto* list : {&PlatformPackages(), &BillingLayerPackages()}) {
    for (const ContentFreePackage& p : *list) {
      if (p.package == "quorix.msp.skypilot.v1alpha1" || CensusOfPackage(p.package).messages > 0 ||
          CensusOfPackage(p.package).enums > 0) {
        continue;
      }
      only.push_back(p);
    }
  }
  EXPECT_EQ(only.size(), 30u + 11u);
  for (const ContentFreePackage& p : only) {
    SCOPED_TRACE(p.package);
    std::vector<std::string> paths;
    for (const std::string& f : p.files) paths.push_back(Directory(p.package) + "/" + f + ".proto");
    EXPECT_THAT(FilesOfPackage(p.package), ElementsAreArray(paths));
    EXPECT_EQ(Pool().FindMessageTypeByName(p.package + ".Cluster"), nullptr);
    EXPECT_EQ(Pool().FindServiceByName(p.package + ".ClusterService"), nullptr);
  }
  EXPECT_EQ(FilesOfPackage("quorix.connect.v1").size(), 20u);
}

// The SkyPilot package has one file with a message beside its content-free one.
TEST(ContentFreeFilesTest, SkypilotServiceFile) {
  EXPECT_THAT(FilesOfPackage("quorix.msp.skypilot.v1alpha1"),
              ::testing::ElementsAre("quorix/msp/skypilot/v1alpha1/skypilot.proto",
                                     "quorix/msp/skypilot/v1alpha1/skypilot_service.proto"));
  ExpectFile({"quorix/msp/skypilot/v1alpha1/skypilot_service.proto",
              {"buf/validate/validate.proto"},
              {"MigrateSkypilotRequest"},
              {},
              {.files = 1, .messages = 1}});
  EXPECT_EQ(OptionsText("quorix.msp.skypilot.v1alpha1.MigrateSkypilotRequest.id"),
            "[buf.validate.field] { required: true }");
  EXPECT_EQ(OptionsText("quorix.msp.skypilot.v1alpha1.MigrateSkypilotRequest"), "");
}

TEST(ContentFreeFilesTest, PackageWithoutVersion) {
  ExpectContentFree("quorix/quillworks/service.proto", "quorix.quillworks");
  EXPECT_EQ(Pool().FindMessageTypeByName("quorix.gantrix.v1alpha1.Cluster"), nullptr);
}

}  // namespace
}  // namespace vosdk::proto::schema_testing
