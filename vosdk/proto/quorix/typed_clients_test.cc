// The typed clients that protoc-gen-quorix makes of the key-management, secrets, logging,
// managed-service, tunnel, billing, capacity, quota, maintenance, audit and applications
// schemas: every client method with what it does around the call (its marks and the
// resource kinds a parent fill accepts), the endpoint label of each service, and the
// accessor roads from the root to the clients and to the groups that offer none.
//
// A row reads "Service.Method: marks [kinds]": P parent-ID fill, M metadata parent-ID fill,
// R reset-mask header, O operation, A alpha operation, "—" none; kinds only when a fill
// accepts some kinds and not every one. "via path" names the method a row calls when it
// is not the method of the same name (Filter pages through List; the operation lookups
// call the common operation service on the client's own connection).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "vosdk/conn/endpoint_labels.h"
#include "vosdk/internal/iface/iface.h"
#include "vosdk/services/client/method.h"
#include "vosdk/services/quorix/alerting/v1alpha1/services.h"
#include "vosdk/services/quorix/applications/v1/services.h"
#include "vosdk/services/quorix/applications/v1alpha1/services.h"
#include "vosdk/services/quorix/applications/v2/services.h"
#include "vosdk/services/quorix/audit/v2/services.h"
#include "vosdk/services/quorix/billing/v1/services.h"
#include "vosdk/services/quorix/billing/v1alpha1/services.h"
#include "vosdk/services/quorix/builder/v1/services.h"
#include "vosdk/services/quorix/capacity/v1/services.h"
#include "vosdk/services/quorix/connect/v1/services.h"
#include "vosdk/services/quorix/edge/v1/services.h"
#include "vosdk/services/quorix/example/audit/services.h"
#include "vosdk/services/quorix/example/audit/test/services.h"
#include "vosdk/services/quorix/example/audit/test/v2/services.h"
#include "vosdk/services/quorix/example/services.h"
#include "vosdk/services/quorix/gantrix/services.h"
#include "vosdk/services/quorix/gantrix/v1alpha1/services.h"
#include "vosdk/services/quorix/keepcask/services.h"
#include "vosdk/services/quorix/keepcask/v1/services.h"
#include "vosdk/services/quorix/kms/services.h"
#include "vosdk/services/quorix/kms/v1/services.h"
#include "vosdk/services/quorix/kms/v1alpha1/services.h"
#include "vosdk/services/quorix/logging/agentmanager/v1/services.h"
#include "vosdk/services/quorix/logging/services.h"
#include "vosdk/services/quorix/logging/v1/services.h"
#include "vosdk/services/quorix/maintenance/v1alpha1/services.h"
#include "vosdk/services/quorix/monitoring/v1/services.h"
#include "vosdk/services/quorix/msp/comfyui/services.h"
#include "vosdk/services/quorix/msp/comfyui/v1alpha1/services.h"
#include "vosdk/services/quorix/msp/ik8s/postgresql/services.h"
#include "vosdk/services/quorix/msp/ik8s/postgresql/v1alpha1/services.h"
#include "vosdk/services/quorix/msp/ik8s/services.h"
#include "vosdk/services/quorix/msp/labelstudio/services.h"
#include "vosdk/services/quorix/msp/labelstudio/v1alpha1/services.h"
#include "vosdk/services/quorix/msp/mlflow/services.h"
#include "vosdk/services/quorix/msp/mlflow/v1alpha1/services.h"
#include "vosdk/services/quorix/msp/mysql/services.h"
#include "vosdk/services/quorix/msp/mysql/v1alpha1/services.h"
#include "vosdk/services/quorix/msp/postgresql/services.h"
#include "vosdk/services/quorix/msp/postgresql/v1alpha1/services.h"
#include "vosdk/services/quorix/msp/services.h"
#include "vosdk/services/quorix/msp/v1alpha1/services.h"
#include "vosdk/services/quorix/msp/vllm/services.h"
#include "vosdk/services/quorix/msp/vllm/v1alpha1/services.h"
#include "vosdk/services/quorix/quotas/v1/services.h"
#include "vosdk/services/quorix/sched/legacy/gantrix/services.h"
#include "vosdk/services/quorix/sched/legacy/gantrix/v1alpha1/services.h"
#include "vosdk/services/quorix/sched/legacy/services.h"
#include "vosdk/services/quorix/sched/legacy/v1alpha1/services.h"
#include "vosdk/services/quorix/sched/services.h"
#include "vosdk/services/quorix/services.h"
#include "vosdk/services/quorix/shell/services.h"
#include "vosdk/services/quorix/shell/v1alpha1/services.h"
#include "vosdk/services/quorix/tuckhold/services.h"
#include "vosdk/services/quorix/tuckhold/v1/services.h"
#include "vosdk/services/quorix/tunnel/services.h"
#include "vosdk/services/quorix/tunnel/v1/services.h"
#include "vosdk/services/schema/method_marks.h"

namespace vosdk::services {
namespace {

using ::testing::ElementsAreArray;
using ::testing::UnorderedElementsAreArray;

// The rows of a generated method table, in the form of the file comment.
std::vector<std::string> Rows(std::span<const client::Method> methods) {
  std::vector<std::string> out;
  for (const client::Method& m : methods) {
    const std::string service(m.service);
    std::string row = service.substr(service.rfind('.') + 1) + "." + std::string(m.name) + ": " +
                      schema::MarksText(m.marks);
    if (!m.kinds.empty()) {
      row += " [";
      for (size_t i = 0; i < m.kinds.size(); ++i) row += (i ? ", " : "") + std::string(m.kinds[i]);
      row += "]";
    }
    const std::string own = "/" + service + "/" + std::string(m.name);
    if (m.path != own) row += " via " + std::string(m.path);
    out.push_back(row);
  }
  return out;
}

// The rows a client with operations adds: the two lookups on the given operation service.
std::vector<std::string> Lookups(const std::string& service, const std::string& operations) {
  return {service + ".GetOperation: — via /" + operations + "/Get",
          service + ".ListOperations: — via /" + operations + "/List"};
}

std::vector<std::string> Join(std::vector<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

constexpr char kV1Ops[] = "quorix.common.v1.OperationService";
constexpr char kAlphaOps[] = "quorix.common.v1alpha1.OperationService";

struct TableCase {
  std::string package;
  std::span<const client::Method> methods;
  std::vector<std::string> rows;
};

void PrintTo(const TableCase& c, std::ostream* out) { *out << c.package; }

class TypedClientTable : public ::testing::TestWithParam<TableCase> {};

TEST_P(TypedClientTable, MethodsAndMarks) {
  EXPECT_THAT(Rows(GetParam().methods), UnorderedElementsAreArray(GetParam().rows));
}

// A key service: create fills the metadata parent, update sends a reset mask, the other
// mutating methods return operations without either.
std::vector<std::string> KeyService(const std::string& s, bool rotate) {
  std::vector<std::string> rows = {s + ".Create: M, O [project]",
                                   s + ".Update: R, O",
                                   s + ".Get: —",
                                   s + ".GetByName: P [project]",
                                   s + ".List: P [project]",
                                   s + ".Delete: O",
                                   s + ".UpdateDeletionDelay: O",
                                   s + ".Undelete: O",
                                   s + ".Filter: P [project] via /quorix.kms.v1." + s + "/List"};
  if (rotate) rows.push_back(s + ".Rotate: O");
  return Join({rows, Lookups(s, kV1Ops)});
}

INSTANTIATE_TEST_SUITE_P(
    KeyManagement, TypedClientTable,
    ::testing::Values(TableCase{
        "quorix.kms.v1", kms::v1::Methods(),
        Join({KeyService("SymmetricKeyService", true),
              KeyService("AsymmetricKeyService", false),
              {"SymmetricCryptoService.Encrypt: —", "SymmetricCryptoService.Decrypt: —",
               "SymmetricCryptoService.GenerateDataKey: —", "AsymmetricCryptoService.SignHash: —",
               "AsymmetricCryptoService.GetPublicKey: —",
               "AsymmetricCryptoService.Decrypt: —"}})}));

INSTANTIATE_TEST_SUITE_P(
    SecretsStore, TypedClientTable,
    ::testing::Values(TableCase{
        "quorix.keepcask.v1", keepcask::v1::Methods(),
        Join({{"PayloadService.Get: —", "PayloadService.GetByKey: —",
               "SecretService.Create: M, O [project]", "SecretService.Update: R, O",
               "SecretService.Get: —", "SecretService.GetByName: P [project]",
               "SecretService.List: P [project]", "SecretService.Delete: O",
               "SecretService.Undelete: O",
               "SecretService.Filter: P [project] via /quorix.keepcask.v1.SecretService/List",
               // A version's parent is a secret, and the fills accept any kind.
               "SecretVersionService.Create: M, O", "SecretVersionService.Get: —",
               "SecretVersionService.List: P", "SecretVersionService.Delete: O",
               "SecretVersionService.Undelete: O",
               "SecretVersionService.Filter: P via /quorix.keepcask.v1.SecretVersionService/List"},
              Lookups("SecretService", kV1Ops),
              Lookups("SecretVersionService", kV1Ops)})}));

INSTANTIATE_TEST_SUITE_P(
    Tunnels, TypedClientTable,
    ::testing::Values(TableCase{
        "quorix.tunnel.v1", tunnel::v1::Methods(),
        Join({{"TunnelService.Get: —", "TunnelService.List: P [project]",
               "TunnelService.Create: M, O [project]", "TunnelService.Update: R, O",
               "TunnelService.Delete: O",
               "TunnelService.Filter: P [project] via /quorix.tunnel.v1.TunnelService/List"},
              Lookups("TunnelService", kV1Ops)})}));

// Neither logging client fills a parent, although their requests require one, and the
// export list has no Filter.
INSTANTIATE_TEST_SUITE_P(Logging, TypedClientTable,
                         ::testing::Values(TableCase{"quorix.logging.v1", logging::v1::Methods(),
                                                     Join({{"LogExportService.ExportLogs: O",
                                                            "LogExportService.GetExportInfo: —",
                                                            "LogExportService.ListExports: —",
                                                            "LogExportService.CancelExportLogs: —"},
                                                           Lookups("LogExportService", kV1Ops)})},
                                           TableCase{"quorix.logging.agentmanager.v1",
                                                     logging::agentmanager::v1::Methods(),
                                                     {"VersionService.GetVersion: —"}}));

INSTANTIATE_TEST_SUITE_P(
    ManagedServices, TypedClientTable,
    ::testing::Values(
        TableCase{"quorix.msp.postgresql.v1alpha1", msp::postgresql::v1alpha1::Methods(),
                  Join({{"ClusterService.Get: —", "ClusterService.GetByName: P",
                         "ClusterService.GetForBackup: —", "ClusterService.List: P [project]",
                         "ClusterService.Create: M, A [project]", "ClusterService.Delete: A",
                         "ClusterService.Update: R, A", "ClusterService.Restore: M, A [project]",
                         "ClusterService.Stop: A", "ClusterService.Start: A",
                         "ClusterService.Filter: P [project] via "
                         "/quorix.msp.postgresql.v1alpha1.ClusterService/List",
                         // Backups have no paging, so no Filter.
                         "BackupService.Get: —", "BackupService.List: P [project]",
                         "BackupService.ListByCluster: —", "BackupService.Create: A",
                         "BackupService.Delete: A"},
                        Lookups("ClusterService", kAlphaOps),
                        Lookups("BackupService", kAlphaOps)})},
        TableCase{
            "quorix.msp.mlflow.v1alpha1", msp::mlflow::v1alpha1::Methods(),
            Join({{"ClusterService.Get: —", "ClusterService.GetByName: P", "ClusterService.List: P",
                   "ClusterService.Create: M, A", "ClusterService.Delete: A",
                   "ClusterService.Stop: A", "ClusterService.Start: A",
                   "ClusterService.Filter: P via /quorix.msp.mlflow.v1alpha1.ClusterService/List"},
                  Lookups("ClusterService", kAlphaOps)})}));

constexpr char kContainers[] = "[tenant, aitenant, kolvartenant, project, aiproject]";

INSTANTIATE_TEST_SUITE_P(
    Quotas, TypedClientTable,
    ::testing::Values(TableCase{
        "quorix.quotas.v1", quotas::v1::Methods(),
        Join({{"QuotaAllowanceService.List: P " + std::string(kContainers),
               "QuotaAllowanceService.Get: —",
               "QuotaAllowanceService.GetByName: P " + std::string(kContainers),
               "QuotaAllowanceService.Create: M, O " + std::string(kContainers),
               "QuotaAllowanceService.Update: R, O", "QuotaAllowanceService.Delete: O",
               "QuotaAllowanceService.Filter: P " + std::string(kContainers) +
                   " via /quorix.quotas.v1.QuotaAllowanceService/List"},
              Lookups("QuotaAllowanceService", kV1Ops)})}));

INSTANTIATE_TEST_SUITE_P(Capacity, TypedClientTable,
                         ::testing::Values(TableCase{
                             "quorix.capacity.v1", capacity::v1::Methods(),
                             Join({{"CapacityAllowanceService.List: P [project]",
                                    "CapacityAllowanceService.ListByCapacityBlockGroup: —",
                                    "CapacityAllowanceService.Get: —",
                                    // Its parent_id is sent as the caller set it.
                                    "CapacityAllowanceService.GetByParentAndCapacityBlockGroup: —",
                                    "CapacityAllowanceService.Create: M, O [project]",
                                    "CapacityAllowanceService.Update: R, O",
                                    "CapacityAllowanceService.Delete: O",
                                    "CapacityAllowanceService.Filter: P [project] via "
                                    "/quorix.capacity.v1.CapacityAllowanceService/List",
                                    "CapacityBlockGroupService.Get: —",
                                    "CapacityBlockGroupService.GetByResourceAffinity: —",
                                    "CapacityBlockGroupService.List: P [tenant, aitenant]",
                                    "CapacityBlockGroupService.ListResources: —",
                                    "CapacityBlockGroupService.Filter: P [tenant, aitenant] via "
                                    "/quorix.capacity.v1.CapacityBlockGroupService/List",
                                    "CapacityIntervalService.Get: —",
                                    "CapacityIntervalService.List: P [capacityblockgroup]",
                                    "CapacityIntervalService.Filter: P [capacityblockgroup] via "
                                    "/quorix.capacity.v1.CapacityIntervalService/List",
                                    "ResourceAdviceService.List: P [tenant]",
                                    "ResourceAdviceService.Filter: P [tenant] via "
                                    "/quorix.capacity.v1.ResourceAdviceService/List"},
                                   Lookups("CapacityAllowanceService", kV1Ops)})}));

INSTANTIATE_TEST_SUITE_P(
    Billing, TypedClientTable,
    ::testing::Values(
        TableCase{
            "quorix.billing.v1", billing::v1::Methods(),
            Join({{"PricingPolicyService.Create: M, O [project]", "PricingPolicyService.Get: —",
                   "PricingPolicyService.GetByName: P", "PricingPolicyService.List: P [project]",
                   "PricingPolicyService.Update: R, O", "PricingPolicyService.Delete: O",
                   "PricingPolicyService.Filter: P [project] via "
                   "/quorix.billing.v1.PricingPolicyService/List",
                   "CalculatorService.EstimateBatch: —"},
                  Lookups("PricingPolicyService", kV1Ops)})},
        TableCase{"quorix.billing.v1alpha1", billing::v1alpha1::Methods(),
                  Join({{"CalculatorService.Estimate: —", "CalculatorService.EstimateBatch: —",
                         "OneTimeExportService.Create: M, O [contract]",
                         "OneTimeExportService.Get: —", "OneTimeExportService.List: P [contract]",
                         "OneTimeExportService.Filter: P [contract] via "
                         "/quorix.billing.v1alpha1.OneTimeExportService/List",
                         // Spot prices have no parent; ListSeries pages but has no Filter.
                         "SpotPriceService.List: —", "SpotPriceService.ListSeries: —",
                         "SpotPriceService.Filter: — via "
                         "/quorix.billing.v1alpha1.SpotPriceService/List"},
                        Lookups("OneTimeExportService", kV1Ops)})}));

// Update answers with the maintenance itself: a reset mask, no operation, no lookups.
INSTANTIATE_TEST_SUITE_P(Maintenance, TypedClientTable,
                         ::testing::Values(TableCase{
                             "quorix.maintenance.v1alpha1",
                             maintenance::v1alpha1::Methods(),
                             {"MaintenanceService.Get: —", "MaintenanceService.List: P",
                              "MaintenanceService.Update: R"}}));

INSTANTIATE_TEST_SUITE_P(
    Audit, TypedClientTable,
    ::testing::Values(TableCase{
        "quorix.audit.v2", audit::v2::Methods(),
        Join({{"AuditEventService.List: P",
               "AuditEventService.Filter: P via /quorix.audit.v2.AuditEventService/List",
               "AuditEventExportService.Start: M, O", "AuditEventExportService.Cancel: O",
               "AuditEventExportService.Get: —", "AuditEventExportService.List: P",
               "AuditEventExportService.Filter: P via "
               "/quorix.audit.v2.AuditEventExportService/List"},
              Lookups("AuditEventExportService", kV1Ops)})}));

INSTANTIATE_TEST_SUITE_P(Applications, TypedClientTable,
                         ::testing::Values(TableCase{
                             "quorix.applications.v1alpha1", applications::v1alpha1::Methods(),
                             Join({{"VmAppTemplateService.Get: —", "VmAppTemplateService.List: P",
                                    "VmAppTemplateService.Filter: P via "
                                    "/quorix.applications.v1alpha1.VmAppTemplateService/List",
                                    "K8sReleaseService.Get: —",
                                    "K8sReleaseService.List: P [project]",
                                    "K8sReleaseService.Create: M, O [project]",
                                    "K8sReleaseService.Update: R, O", "K8sReleaseService.Delete: O",
                                    "K8sReleaseService.Filter: P [project] via "
                                    "/quorix.applications.v1alpha1.K8sReleaseService/List"},
                                   Lookups("K8sReleaseService", kV1Ops)})}));

// Each client service is found under its endpoint label; the example audit services have
// none.
TEST(TypedClientsTest, EndpointLabels) {
  const std::vector<std::pair<std::string, std::string>> labels = {
      {"quorix.kms.v1.AsymmetricCryptoService", "dpl.kms"},
      {"quorix.kms.v1.AsymmetricKeyService", "cpl.kms"},
      {"quorix.kms.v1.SymmetricCryptoService", "dpl.kms"},
      {"quorix.kms.v1.SymmetricKeyService", "cpl.kms"},
      {"quorix.keepcask.v1.PayloadService", "dpl.keepcask"},
      {"quorix.keepcask.v1.SecretService", "cpl.keepcask"},
      {"quorix.keepcask.v1.SecretVersionService", "cpl.keepcask"},
      {"quorix.tunnel.v1.TunnelService", "applicationtunnel.mkt"},
      {"quorix.logging.v1.LogExportService", "cpl.zorpa"},
      {"quorix.logging.agentmanager.v1.VersionService", "observability-agent-manager"},
      {"quorix.msp.postgresql.v1alpha1.BackupService", "postgresql.msp"},
      {"quorix.msp.postgresql.v1alpha1.ClusterService", "postgresql.msp"},
      {"quorix.msp.mlflow.v1alpha1.ClusterService", "mlflow.msp"},
      {"quorix.quotas.v1.QuotaAllowanceService", "quota-dispatcher.billing-cpl"},
      {"quorix.capacity.v1.CapacityAllowanceService", "capacity-blocks.billing-cpl"},
      {"quorix.capacity.v1.CapacityBlockGroupService", "capacity-blocks.billing-cpl"},
      {"quorix.capacity.v1.CapacityIntervalService", "capacity-blocks.billing-cpl"},
      {"quorix.capacity.v1.ResourceAdviceService", "capacity-advisor.billing-cpl"},
      {"quorix.billing.v1.PricingPolicyService", "pricing-policies.billing-cpl"},
      {"quorix.billing.v1.CalculatorService", "api.calculator.billing-data-plane"},
      {"quorix.billing.v1alpha1.CalculatorService", "api.calculator.billing-data-plane"},
      {"quorix.billing.v1alpha1.OneTimeExportService",
       "api.billing-report-exporter.billing-data-plane"},
      {"quorix.billing.v1alpha1.SpotPriceService", "pricing-policies.billing-cpl"},
      {"quorix.maintenance.v1alpha1.MaintenanceService", "maintenance.msp"},
      {"quorix.audit.v2.AuditEventService", "audit"},
      {"quorix.audit.v2.AuditEventExportService", "audit"},
      {"quorix.applications.v1alpha1.VmAppTemplateService", "apps.msp"},
      {"quorix.applications.v1alpha1.K8sReleaseService", "deployment-manager.mkt"},
  };
  for (const auto& [service, label] : labels) {
    EXPECT_EQ(conn::EndpointLabelOf(service), label) << service;
  }
  EXPECT_EQ(conn::EndpointLabelOf("quorix.example.audit.demo.v1.TestResourceService"),
            std::nullopt);
}

// An SDK that is never called: the accessors only pass it along.
class BareSDK : public iface::SDK {
 public:
  quorix::Status Close() override { return quorix::Ok(); }
  quorix::Result<std::shared_ptr<conn::Connection>> Dial(const conn::CallContext&,
                                                         const conn::Address&) override {
    return quorix::Fail("not dialled in this test");
  }
  quorix::Result<conn::Address> Resolve(const conn::CallContext&, const conn::ServiceID&) override {
    return quorix::Fail("not resolved in this test");
  }
};

template <typename Client, typename Ptr>
constexpr bool kIsClient = std::is_same_v<Ptr, std::unique_ptr<Client>>;

// The roads from the root to the clients: each group hands on the same SDK, and the
// version groups return the clients of their services.
TEST(TypedClientsTest, AccessorRoads) {
  auto sdk = std::make_shared<BareSDK>();
  const Services root(sdk);

  EXPECT_EQ(root.KMS().V1().sdk(), sdk);
  EXPECT_EQ(root.KMS().V1Alpha1().sdk(), sdk);
  static_assert(kIsClient<kms::v1::SymmetricKeyService, decltype(root.KMS().V1().SymmetricKey())>);
  static_assert(
      kIsClient<kms::v1::SymmetricCryptoService, decltype(root.KMS().V1().SymmetricCrypto())>);
  static_assert(
      kIsClient<kms::v1::AsymmetricKeyService, decltype(root.KMS().V1().AsymmetricKey())>);
  static_assert(
      kIsClient<kms::v1::AsymmetricCryptoService, decltype(root.KMS().V1().AsymmetricCrypto())>);
  EXPECT_NE(root.KMS().V1().SymmetricKey(), nullptr);

  EXPECT_EQ(root.Keepcask().V1().sdk(), sdk);
  static_assert(kIsClient<keepcask::v1::SecretService, decltype(root.Keepcask().V1().Secret())>);
  static_assert(kIsClient<keepcask::v1::SecretVersionService,
                          decltype(root.Keepcask().V1().SecretVersion())>);
  static_assert(kIsClient<keepcask::v1::PayloadService, decltype(root.Keepcask().V1().Payload())>);

  EXPECT_EQ(root.Tunnel().V1().sdk(), sdk);
  static_assert(kIsClient<tunnel::v1::TunnelService, decltype(root.Tunnel().V1().Tunnel())>);

  EXPECT_EQ(root.Logging().V1().sdk(), sdk);
  static_assert(
      kIsClient<logging::v1::LogExportService, decltype(root.Logging().V1().LogExport())>);
  // The agent manager's package is quorix.logging.agentmanager.v1, but the road to it
  // leads through the logging v1 group.
  EXPECT_EQ(root.Logging().V1().AgentManager().sdk(), sdk);
  static_assert(kIsClient<logging::agentmanager::v1::VersionService,
                          decltype(root.Logging().V1().AgentManager().Version())>);

  EXPECT_EQ(root.MSP().PostgreSQL().V1Alpha1().sdk(), sdk);
  static_assert(kIsClient<msp::postgresql::v1alpha1::ClusterService,
                          decltype(root.MSP().PostgreSQL().V1Alpha1().Cluster())>);
  static_assert(kIsClient<msp::postgresql::v1alpha1::BackupService,
                          decltype(root.MSP().PostgreSQL().V1Alpha1().Backup())>);
  static_assert(kIsClient<msp::mlflow::v1alpha1::ClusterService,
                          decltype(root.MSP().MLFlow().V1Alpha1().Cluster())>);
  EXPECT_EQ(root.MSP().IK8S().PostgreSQL().V1Alpha1().sdk(), sdk);
  EXPECT_EQ(root.MSP().V1Alpha1().sdk(), sdk);
  EXPECT_EQ(root.MSP().Comfyui().V1Alpha1().sdk(), sdk);
  EXPECT_EQ(root.MSP().Labelstudio().V1Alpha1().sdk(), sdk);
  EXPECT_EQ(root.MSP().MySQL().V1Alpha1().sdk(), sdk);
  EXPECT_EQ(root.MSP().Vllm().V1Alpha1().sdk(), sdk);

  EXPECT_EQ(root.Sched().Legacy().Gantrix().V1Alpha1().sdk(), sdk);
  EXPECT_EQ(root.Sched().Legacy().V1Alpha1().sdk(), sdk);
  EXPECT_EQ(root.Tuckhold().V1().sdk(), sdk);
  EXPECT_EQ(root.Shell().V1Alpha1().sdk(), sdk);
  EXPECT_EQ(root.Gantrix().V1Alpha1().sdk(), sdk);

  static_assert(
      kIsClient<quotas::v1::QuotaAllowanceService, decltype(root.Quotas().V1().QuotaAllowance())>);
  static_assert(kIsClient<capacity::v1::CapacityAllowanceService,
                          decltype(root.Capacity().V1().CapacityAllowance())>);
  static_assert(kIsClient<capacity::v1::CapacityBlockGroupService,
                          decltype(root.Capacity().V1().CapacityBlockGroup())>);
  static_assert(kIsClient<capacity::v1::CapacityIntervalService,
                          decltype(root.Capacity().V1().CapacityInterval())>);
  static_assert(kIsClient<capacity::v1::ResourceAdviceService,
                          decltype(root.Capacity().V1().ResourceAdvice())>);
  // The two calculators are different clients.
  static_assert(
      kIsClient<billing::v1::CalculatorService, decltype(root.Billing().V1().Calculator())>);
  static_assert(kIsClient<billing::v1alpha1::CalculatorService,
                          decltype(root.Billing().V1Alpha1().Calculator())>);
  static_assert(
      kIsClient<billing::v1::PricingPolicyService, decltype(root.Billing().V1().PricingPolicy())>);
  static_assert(kIsClient<billing::v1alpha1::OneTimeExportService,
                          decltype(root.Billing().V1Alpha1().OneTimeExport())>);
  static_assert(kIsClient<billing::v1alpha1::SpotPriceService,
                          decltype(root.Billing().V1Alpha1().SpotPrice())>);
  static_assert(kIsClient<maintenance::v1alpha1::MaintenanceService,
                          decltype(root.Maintenance().V1Alpha1().Maintenance())>);
  static_assert(kIsClient<audit::v2::AuditEventService, decltype(root.Audit().V2().AuditEvent())>);
  static_assert(kIsClient<audit::v2::AuditEventExportService,
                          decltype(root.Audit().V2().AuditEventExport())>);
  static_assert(kIsClient<applications::v1alpha1::VmAppTemplateService,
                          decltype(root.Applications().V1Alpha1().VmAppTemplate())>);
  EXPECT_NE(root.Applications().V1Alpha1().K8sRelease(), nullptr);

  // Version groups whose schema has only files without types.
  EXPECT_EQ(root.Alerting().V1Alpha1().sdk(), sdk);
  EXPECT_EQ(root.Applications().V1().sdk(), sdk);
  EXPECT_EQ(root.Applications().V2().sdk(), sdk);
  EXPECT_EQ(root.Builder().V1().sdk(), sdk);
  EXPECT_EQ(root.Connect().V1().sdk(), sdk);
  EXPECT_EQ(root.Edge().V1().sdk(), sdk);
  EXPECT_EQ(root.Monitoring().V1().sdk(), sdk);

  EXPECT_EQ(root.Example().Audit().Test().V2().sdk(), sdk);
}

}  // namespace
}  // namespace vosdk::services
