// The billing v1alpha1 commands in the real binary, against the fake platform: the tree below
// `quorix billing v1alpha1` (never lifted); the calculator's estimate for an instance, a
// disk and a filesystem from flags (kinds and nested oneofs, presence flags, JSON lists,
// the deprecated priority's warning, the cloud-init data kept out of the debug log) and
// estimate-batch from a file with the flags over it; the one-time export's create with its
// own --format, get, list and the profile's parent, which is no contract; and the spot
// prices, their series and the paging of both.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "google/protobuf/util/json_util.h"
#include "quorix/billing/v1alpha1/calculator.pb.h"
#include "quorix/billing/v1alpha1/calculator_service.pb.h"
#include "quorix/billing/v1alpha1/one_time_export.pb.h"
#include "quorix/billing/v1alpha1/one_time_export_service.pb.h"
#include "quorix/billing/v1alpha1/spot_price.pb.h"
#include "quorix/billing/v1alpha1/spot_price_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"

namespace quorix::cli::generated::billing::v1alpha1::commands_e2e {
namespace {

namespace pb = ::quorix::billing::v1alpha1;
namespace compute = ::quorix::compute::v1;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;

constexpr char kProject[] = "project-e00one0001";
constexpr char kContract[] = "contract-e00c1";
constexpr char kExportId[] = "billingonetimeexport-e00x1";
constexpr char kEstimate[] = "/quorix.billing.v1alpha1.CalculatorService/Estimate";
constexpr char kEstimateBatch[] = "/quorix.billing.v1alpha1.CalculatorService/EstimateBatch";
constexpr char kExports[] = "/quorix.billing.v1alpha1.OneTimeExportService/";
constexpr char kSpotList[] = "/quorix.billing.v1alpha1.SpotPriceService/List";
constexpr char kSpotSeries[] = "/quorix.billing.v1alpha1.SpotPriceService/ListSeries";
constexpr char kInstance[] = "--resource-spec-compute-instance-spec-";
constexpr char kDisk[] = "--resource-spec-compute-disk-spec-";

std::string Flag(const char* prefix, const char* name) { return std::string(prefix) + name; }

pb::ResourceGroupCost Cost(const std::string& cost) {
  pb::ResourceGroupCost c;
  c.mutable_general()->mutable_total()->set_cost(cost);
  c.mutable_general()->mutable_total()->set_cost_rounded(cost.substr(0, 4));
  return c;
}

class BillingAlphaTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override { ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject)); }

  e2e::RunResult Alpha(const std::vector<std::string>& args, std::string_view input = "") {
    return cli_.Run(e2e::Words({"billing", "v1alpha1"}, args), input);
  }

  // The request of the one estimate call, after a run that should have made it.
  pb::EstimateRequest Estimate(const std::vector<std::string>& flags) {
    pb::EstimateResponse response;
    *response.mutable_hourly_cost() = Cost("1.2345");
    *response.mutable_monthly_cost() = Cost("901.185");
    platform_->Respond(kEstimate, response);
    e2e::RunResult r = Alpha(e2e::Words({"calculator", "estimate"}, flags));
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_THAT(r.out, HasSubstr("cost: \"901.185\""));
    last_ = r;
    pb::EstimateRequest sent = OnlyRequest<pb::EstimateRequest>(kEstimate);
    platform_->ClearCalls();
    return sent;
  }

  e2e::RunResult last_;
};

TEST_F(BillingAlphaTest, TheTreeStaysBelowV1alpha1) {
  e2e::RunResult r = Alpha({});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const char* group : {"calculator", "one-time-export", "spot-price"})
    EXPECT_THAT(r.out, HasSubstr(group));
  for (const char* group : {"calculator", "one-time-export", "spot-price"}) {
    r = Alpha({group});
    EXPECT_EQ(r.exit_code, 0) << group << ": " << r.err;
  }
  r = cli_.Run({"billing", "calculator", "estimate"});
  EXPECT_NE(r.exit_code, 0);
  r = Alpha({"calculator", "estimate", "a", "b"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("accepts at most 1 arg(s), received 2"));
  EXPECT_TRUE(platform_->Calls().empty());
}

// The old help of estimate quotes the schema's comments beside the flags of every kind that
// has them (help pads the columns, so runs of blanks count as one).
TEST_F(BillingAlphaTest, EstimatesOldHelpQuotesTheSchemasComments) {
  cli_.SetEnv("QUORIX_OLD_HELP", "1");
  e2e::RunResult r = Alpha({"calculator", "estimate", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string help;
  for (char ch : r.out) {
    if (ch == ' ' && help.ends_with(' ')) continue;
    help += ch;
  }
  for (const char* kind : {"instance-spec", "instance-update-spec"}) {
    const std::string flag = std::string("--resource-spec-compute-") + kind + "-gpu-cluster-id";
    EXPECT_THAT(help, HasSubstr(flag + " <value> (string) If you want to interconnect several "
                                       "instances in a GPU cluster via NVIDIA InfiniBand,\n set "
                                       "the ID of an existing GPU cluster.\n You can only add the "
                                       "VM to the cluster when creating the VM.\n"));
  }
  for (const char* line :
       {"--resource-spec-compute-instance-spec-network-interfaces <value> (json array) List of "
        "network interfaces attached to the instance.\n",
        "--offer-types <value> (string) Type of offers to be applied to the "
        "cost estimate.\n"}) {
    EXPECT_THAT(help, HasSubstr(line));
  }
  EXPECT_THAT(help, Not(HasSubstr("Identifier of an existing GPU cluster")));
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(BillingAlphaTest, AnInstanceEstimateSetsTheNestedMembersItsFlagsName) {
  pb::EstimateRequest sent = Estimate({
      Flag(kInstance, "resources-platform"),
      "gpu-h100-sxm",
      Flag(kInstance, "resources-preset"),
      "1gpu-16vcpu-200gb",
      Flag(kInstance, "boot-disk-managed-disk-size-gibibytes"),
      "100",
      Flag(kInstance, "boot-disk-managed-disk-type"),
      "NETWORK_SSD",
      Flag(kInstance, "boot-disk-managed-disk-source-image-family-image-family"),
      "ubuntu22.04",
      Flag(kInstance, "preemptible-on-preemption"),
      "stop",
      Flag(kInstance, "follows-spot-price"),
      "--offer-types",
      "offer_type_contract_price",
  });
  ASSERT_EQ(sent.resource_spec().resource_spec_case(), pb::ResourceSpec::kComputeInstanceSpec);
  const compute::CreateInstanceRequest& instance = sent.resource_spec().compute_instance_spec();
  EXPECT_FALSE(instance.has_metadata());
  const compute::InstanceSpec& spec = instance.spec();
  EXPECT_EQ(spec.resources().platform(), "gpu-h100-sxm");
  EXPECT_EQ(spec.resources().preset(), "1gpu-16vcpu-200gb");
  ASSERT_TRUE(spec.boot_disk().has_managed_disk());
  const compute::DiskSpec& disk = spec.boot_disk().managed_disk().spec();
  EXPECT_EQ(disk.size_gibibytes(), 100);
  EXPECT_EQ(disk.type(), compute::DiskSpec::NETWORK_SSD);
  EXPECT_EQ(disk.source_image_family().image_family(), "ubuntu22.04");
  EXPECT_FALSE(disk.has_disk_encryption());
  EXPECT_TRUE(spec.has_follows_spot_price());
  EXPECT_EQ(spec.preemptible().on_preemption(), compute::PreemptibleSpec::STOP);
  EXPECT_FALSE(spec.has_gpu_cluster());
  EXPECT_FALSE(spec.has_local_disks());
  EXPECT_FALSE(spec.has_reservation_policy());
  EXPECT_THAT(sent.offer_types(), ElementsAre(pb::OFFER_TYPE_CONTRACT_PRICE));
  // The response is printed in the output format.
  EXPECT_THAT(last_.out, HasSubstr("hourly_cost:"));
  EXPECT_THAT(last_.err, IsEmpty());

  // A presence flag given false keeps the instance but sets no pricing member.
  sent = Estimate({Flag(kInstance, "on-demand") + "=false"});
  ASSERT_TRUE(sent.resource_spec().has_compute_instance_spec());
  EXPECT_EQ(sent.resource_spec().compute_instance_spec().spec().pricing_model_case(),
            compute::InstanceSpec::PRICING_MODEL_NOT_SET);
}

TEST_F(BillingAlphaTest, DiskAndFilesystemEstimatesCarryOnlyTheirGivenLevels) {
  pb::EstimateRequest sent =
      Estimate({Flag(kDisk, "size-gibibytes"), "64", Flag(kDisk, "type"), "network_hdd"});
  ASSERT_TRUE(sent.resource_spec().has_compute_disk_spec());
  const compute::CreateDiskRequest& disk = sent.resource_spec().compute_disk_spec();
  EXPECT_FALSE(disk.has_metadata());
  EXPECT_EQ(disk.spec().size_gibibytes(), 64);
  EXPECT_EQ(disk.spec().type(), compute::DiskSpec::NETWORK_HDD);
  EXPECT_FALSE(disk.spec().has_disk_encryption());
  EXPECT_EQ(disk.spec().source_case(), compute::DiskSpec::SOURCE_NOT_SET);

  // The family's parent alone still chooses the family.
  sent = Estimate({Flag(kDisk, "source-image-family-parent-id"), "project-e00public"});
  EXPECT_EQ(sent.resource_spec().compute_disk_spec().spec().source_image_family().parent_id(),
            "project-e00public");
  EXPECT_EQ(sent.resource_spec().compute_disk_spec().spec().source_image_family().image_family(),
            "");

  sent = Estimate({Flag(kDisk, "disk-encryption-type"), "disk_encryption_managed"});
  EXPECT_EQ(sent.resource_spec().compute_disk_spec().spec().disk_encryption().type(),
            compute::DiskEncryption::DISK_ENCRYPTION_MANAGED);
  EXPECT_EQ(sent.resource_spec().compute_disk_spec().spec().type(), compute::DiskSpec::UNSPECIFIED);

  sent = Estimate({"--resource-spec-compute-filesystem-update-spec-id", "computefilesystem-e00f1",
                   "--resource-spec-compute-filesystem-update-spec-size-gibibytes", "2048"});
  ASSERT_TRUE(sent.resource_spec().has_compute_filesystem_update_spec());
  EXPECT_EQ(sent.resource_spec().compute_filesystem_update_spec().metadata().id(),
            "computefilesystem-e00f1");
  EXPECT_EQ(sent.resource_spec().compute_filesystem_update_spec().spec().size_gibibytes(), 2048);

  // Flags of a kind patch an input that describes it: only the levels the flags touch.
  const std::string input = R"({"resourceSpec": {"computeDiskSpec": {
      "metadata": {"parentId": "project-e00one0001"},
      "spec": {"sizeGibibytes": 500, "type": "NETWORK_SSD_IO_M3"}}}})";
  pb::EstimateResponse response;
  platform_->Respond(kEstimate, response);
  e2e::RunResult r =
      Alpha({"calculator", "estimate", "-", Flag(kDisk, "size-gibibytes"), "10"}, input);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<pb::EstimateRequest>(kEstimate);
  platform_->ClearCalls();
  const compute::CreateDiskRequest& patched = sent.resource_spec().compute_disk_spec();
  EXPECT_EQ(patched.metadata().parent_id(), kProject);
  EXPECT_EQ(patched.spec().size_gibibytes(), 10);
  EXPECT_EQ(patched.spec().type(), compute::DiskSpec::NETWORK_SSD_IO_M3);

  // No flags: the request goes out empty.
  sent = Estimate({});
  EXPECT_FALSE(sent.has_resource_spec());
  EXPECT_THAT(sent.offer_types(), IsEmpty());
}

TEST_F(BillingAlphaTest, EstimateRefusesTwoMembersOfOneOneofBeforeSending) {
  const std::vector<std::vector<std::string>> cases = {
      {Flag(kDisk, "size-gibibytes"), "1", "--resource-spec-compute-filesystem-spec-type", "weka"},
      {Flag(kInstance, "on-demand") + "=false", Flag(kInstance, "spot-pricing-policy-id"), "p"},
      {Flag(kInstance, "boot-disk-existing-disk-id"), "computedisk-e00d1",
       Flag(kInstance, "boot-disk-managed-disk-name"), "boot"},
      {Flag(kDisk, "size-gibibytes"), "1", Flag(kDisk, "size-bytes"), "1"},
  };
  for (const std::vector<std::string>& flags : cases) {
    e2e::RunResult r = Alpha(e2e::Words({"calculator", "estimate"}, flags));
    EXPECT_EQ(r.exit_code, 2) << flags[0];
    EXPECT_THAT(r.err, HasSubstr("only one field from oneOf can be set")) << flags[0];
  }
  e2e::RunResult r = Alpha({"calculator", "estimate", Flag(kInstance, "secondary-disks"), "{}"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("read protojson from --resource-spec-compute-instance-spec-"
                               "secondary-disks"));
  r = Alpha({"calculator", "estimate", Flag(kDisk, "type"), "network-ssd"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("unexpected flag value \"network-ssd\""));
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(BillingAlphaTest, EstimateListsDeprecationAndSensitiveData) {
  // JSON lists: an array of elements, "[]" adding none.
  pb::EstimateRequest sent = Estimate({
      Flag(kInstance, "secondary-disks"),
      R"([{"attach_mode":"read_write","existing_disk":{"id":"computedisk-e00d2"}}])",
      Flag(kInstance, "network-interfaces"),
      "[]",
      Flag(kInstance, "preemptible-priority"),
      "3",
  });
  const compute::InstanceSpec& spec = sent.resource_spec().compute_instance_spec().spec();
  ASSERT_EQ(spec.secondary_disks_size(), 1);
  EXPECT_EQ(spec.secondary_disks(0).existing_disk().id(), "computedisk-e00d2");
  EXPECT_EQ(spec.secondary_disks(0).attach_mode(), compute::AttachedDiskSpec::READ_WRITE);
  EXPECT_THAT(spec.network_interfaces(), IsEmpty());
  // Read by reflection: the generated accessor of a deprecated field is itself deprecated.
  const google::protobuf::Message& preemptible = spec.preemptible();
  EXPECT_EQ(preemptible.GetReflection()->GetInt32(
                preemptible, preemptible.GetDescriptor()->FindFieldByName("priority")),
            3);
  EXPECT_THAT(last_.err, HasSubstr("--resource-spec-compute-instance-spec-preemptible-priority "
                                   "flag is deprecated and will be removed on 2026-05-11. It is "
                                   "deprecated and doesn't affect preemption behavior anymore."));

  // The cloud-init data is sent, and logged only hidden.
  sent = Estimate({"--debug", Flag(kInstance, "cloud-init-user-data"), "#cloud-config secret-42",
                   Flag(kInstance, "hostname"), "vm-1"});
  EXPECT_EQ(sent.resource_spec().compute_instance_spec().spec().cloud_init_user_data(),
            "#cloud-config secret-42");
  EXPECT_THAT(last_.err, HasSubstr("grpc request"));
  EXPECT_THAT(last_.err, HasSubstr("**HIDDEN**"));
  EXPECT_THAT(last_.err, Not(HasSubstr("secret-42")));
}

TEST_F(BillingAlphaTest, EstimateBatchReadsAFileAndPatchesItWithItsFlags) {
  const std::string file = cli_.HomePath("specs.json");
  std::ofstream(file) << R"({"resource_specs": [
      {"compute_disk_spec": {"spec": {"size_gibibytes": 100, "type": "NETWORK_SSD"}}},
      {"computeFilesystemSpec": {"spec": {"sizeGibibytes": 2048, "type": "WEKA"}}}
    ], "offerTypes": ["OFFER_TYPE_UNSPECIFIED"]})";
  pb::EstimateBatchResponse response;
  *response.mutable_hourly_cost() = Cost("3.5");
  *response.mutable_monthly_cost() = Cost("2555");
  platform_->Respond(kEstimateBatch, response, 3);

  e2e::RunResult r = Alpha({"calculator", "estimate-batch", "--file", file, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"monthly_cost\""));
  EXPECT_THAT(r.out, HasSubstr("\"cost\": \"2555\""));
  auto sent = OnlyRequest<pb::EstimateBatchRequest>(kEstimateBatch);
  ASSERT_EQ(sent.resource_specs_size(), 2);
  EXPECT_EQ(sent.resource_specs(0).compute_disk_spec().spec().type(),
            compute::DiskSpec::NETWORK_SSD);
  EXPECT_EQ(sent.resource_specs(1).compute_filesystem_spec().spec().type(),
            compute::FilesystemSpec::WEKA);
  EXPECT_THAT(sent.offer_types(), ElementsAre(pb::OFFER_TYPE_UNSPECIFIED));

  // The flags' list patches the file's element by element; offer types replace its list.
  platform_->ClearCalls();
  r = Alpha(
      {"calculator", "estimate-batch", "--file", file, "--offer-types",
       " OFFER_TYPE_CONTRACT_PRICE", "--resource-specs",
       R"([{"compute_disk_spec": {"spec": {"size_gibibytes": 200}}},)"
       R"({"computeFilesystemSpec": {"spec": {"type": "vast"}}}, {"compute_disk_spec": {}}])"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<pb::EstimateBatchRequest>(kEstimateBatch);
  ASSERT_EQ(sent.resource_specs_size(), 3);
  EXPECT_EQ(sent.resource_specs(0).compute_disk_spec().spec().size_gibibytes(), 200);
  EXPECT_EQ(sent.resource_specs(0).compute_disk_spec().spec().type(),
            compute::DiskSpec::NETWORK_SSD);
  // Enum names in the flag's list are read in any case.
  EXPECT_EQ(sent.resource_specs(1).compute_filesystem_spec().spec().type(),
            compute::FilesystemSpec::VAST);
  EXPECT_EQ(sent.resource_specs(1).compute_filesystem_spec().spec().size_gibibytes(), 2048);
  EXPECT_TRUE(sent.resource_specs(2).has_compute_disk_spec());
  EXPECT_THAT(sent.offer_types(), ElementsAre(pb::OFFER_TYPE_CONTRACT_PRICE));

  // "[]" clears the file's list.
  platform_->ClearCalls();
  r = Alpha({"calculator", "estimate-batch", "--file", file, "--resource-specs", "[]"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(OnlyRequest<pb::EstimateBatchRequest>(kEstimateBatch).resource_specs(), IsEmpty());

  // An object is no list; validate-only wants the specs.
  platform_->ClearCalls();
  r = Alpha({"calculator", "estimate-batch", "--resource-specs", R"({"compute_disk_spec": {}})"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("read protojson from --resource-specs"));
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  r = Alpha({"calculator", "estimate-batch", "--offer-types", "offer_type_contract_price"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("validation failed: "));
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(BillingAlphaTest, AOneTimeExportTakesItsOwnFormatFlag) {
  const std::string create = std::string(kExports) + "Create";
  e2e::RunResult r = Alpha({"one-time-export", "create", "--parent-id", kContract, "--format",
                            "EXPORT_FORMAT_CONSUMPTION_BREAKDOWN_PDF", "--start-period", "2025-04",
                            "--end-period", "2025-04"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::CreateOneTimeExportRequest>(create);
  EXPECT_EQ(sent.metadata().parent_id(), kContract);
  EXPECT_EQ(static_cast<int>(sent.spec().format()), 100);
  EXPECT_EQ(sent.spec().start_period(), "2025-04");
  EXPECT_THAT(r.err, HasSubstr("waiting for operation"));
  // The export is printed in the default output format, yaml.
  EXPECT_THAT(r.out, HasSubstr("format: EXPORT_FORMAT_CONSUMPTION_BREAKDOWN_PDF"));
  EXPECT_THAT(r.out, HasSubstr("end_period: 2025-04"));
  EXPECT_THAT(r.out, Not(StartsWith("{")));

  // The profile's parent is a project, no contract: nothing is filled in.
  platform_->ClearCalls();
  r = Alpha({"one-time-export", "create", "--format", "export_format_focus_1_2_csv", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<pb::CreateOneTimeExportRequest>(create).metadata().parent_id(), "");
  EXPECT_THAT(r.out, StartsWith("operation-"));
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1);

  // Help lists the command's own --format, and no global one.
  r = Alpha({"one-time-export", "create", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("export_format_consumption_breakdown_pdf"));
  EXPECT_THAT(r.out, Not(HasSubstr("Output format.")));
  r = Alpha({"one-time-export", "create", "--format", "json"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("unexpected flag value \"json\""));
}

TEST_F(BillingAlphaTest, OneTimeExportsAreReadByIdAndListedByContract) {
  pb::OneTimeExport e;
  e.mutable_metadata()->set_id(kExportId);
  e.mutable_metadata()->set_parent_id(kContract);
  e.mutable_spec()->set_format(pb::EXPORT_FORMAT_FOCUS_1_2_CSV);
  e.mutable_spec()->set_start_period("2025-04");
  e.mutable_spec()->set_end_period("2025-06");
  e.mutable_status()->set_state(pb::ONE_TIME_EXPORT_STATE_SUCCESS);
  e.mutable_status()->set_download_url("https://exports.test/e00x1.zip?sig=abc");
  platform_->Put(e);

  // The download URL is printed in full; the command's output format applies to reads.
  e2e::RunResult r = Alpha({"one-time-export", "get", kExportId, "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"download_url\": \"https://exports.test/e00x1.zip?sig=abc\""));
  EXPECT_THAT(r.out, HasSubstr("\"state\": \"ONE_TIME_EXPORT_STATE_SUCCESS\""));
  // ...and never reaches the debug log.
  r = Alpha({"one-time-export", "get", kExportId, "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("download_url: https://exports.test/e00x1.zip?sig=abc"));
  EXPECT_THAT(r.err, Not(HasSubstr("sig=abc")));
  r = Alpha({"one-time-export", "get", kExportId, "--id", "billingonetimeexport-e00other"});
  EXPECT_EQ(r.exit_code, 3);

  r = Alpha({"one-time-export", "list", "--parent-id", kContract, "--all", "--format",
             "jsonpath={.items[*].metadata.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr(kExportId));
  auto listed = platform_->Calls(std::string(kExports) + "List");
  ASSERT_FALSE(listed.empty());
  EXPECT_EQ(static_cast<const pb::ListOneTimeExportsRequest&>(*listed[0].request).parent_id(),
            kContract);

  r = Alpha({"one-time-export", "operation", "list"});
  EXPECT_NE(r.exit_code, 0);
}

// Only a contract fills an empty parent: a profile whose parent is one serves list and
// create without --parent-id.
TEST_F(BillingAlphaTest, AProfileContractFillsTheParent) {
  cli_.WriteConfig(e2e::DevProfileConfig(kContract));
  e2e::RunResult r = Alpha({"one-time-export", "list"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<pb::ListOneTimeExportsRequest>(std::string(kExports) + "List").parent_id(),
            kContract);
  r = Alpha({"one-time-export", "create", "--format", "export_format_focus_1_2_csv",
             "--start-period", "2025-01", "--end-period", "2025-03", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(OnlyRequest<pb::CreateOneTimeExportRequest>(std::string(kExports) + "Create")
                .metadata()
                .parent_id(),
            kContract);
}

pb::SpotPrice Price(const std::string& sku, const std::string& platform, const std::string& v) {
  pb::SpotPrice p;
  p.set_sku_id(sku);
  p.set_product_title("GPU " + platform);
  p.set_region("eu-north1");
  p.mutable_compute_instance()->set_platform(platform);
  p.mutable_price()->set_value(v);
  p.mutable_price()->set_currency("USD");
  p.mutable_price()->set_unit_title("GPU hour");
  return p;
}

TEST_F(BillingAlphaTest, SpotPricesPrintAsATableAndAllPagesMerge) {
  pb::ListSpotPricesResponse first;
  *first.add_items() = Price("sku-e00h100", "gpu-h100-sxm", "1.25");
  first.set_next_page_token("1");
  first.mutable_snapshot_time()->set_seconds(1765000000);
  pb::ListSpotPricesResponse second;
  *second.add_items() = Price("sku-e00h200", "gpu-h200-sxm", "2.50");
  second.mutable_snapshot_time()->set_seconds(1765000000);

  platform_->Respond(kSpotList, first);
  e2e::RunResult r = Alpha(
      {"spot-price", "list", "--format", "table(sku_id,price.value,compute_instance.platform)"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // The items as rows, the columns in field order; the page's other fields below.
  EXPECT_EQ(r.out,
            "┌─────────────┬───────────────────────────┬─────────────┐\n"
            "│ SKU_ID      │ COMPUTE_INSTANCE.PLATFORM │ PRICE.VALUE │\n"
            "├─────────────┼───────────────────────────┼─────────────┤\n"
            "│ sku-e00h100 │ gpu-h100-sxm              │ 1.25        │\n"
            "└─────────────┴───────────────────────────┴─────────────┘\n"
            "next_page_token: 1\n"
            "snapshot_time: \"2025-12-06T05:46:40Z\"\n");

  platform_->ClearCalls();
  platform_->Respond(kSpotList, first);
  platform_->Respond(kSpotList, second);
  r = Alpha({"spot-price", "list", "--all", "--page-size", "1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("sku-e00h100"));
  EXPECT_THAT(r.out, HasSubstr("sku-e00h200"));
  // The merged response holds the items only.
  EXPECT_THAT(r.out, Not(HasSubstr("snapshot_time")));
  EXPECT_THAT(r.out, Not(HasSubstr("next_page_token")));
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kSpotList);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(static_cast<const pb::ListSpotPricesRequest&>(*calls[0].request).page_size(), 0);
  EXPECT_EQ(static_cast<const pb::ListSpotPricesRequest&>(*calls[1].request).page_token(), "1");

  // One page is printed as the service answers it.
  platform_->ClearCalls();
  platform_->Respond(kSpotList, first);
  r = Alpha({"spot-price", "list"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("snapshot_time:"));
  EXPECT_THAT(r.out, HasSubstr("next_page_token: \"1\""));
}

TEST_F(BillingAlphaTest, SeriesSendTheirAggregationAndFilters) {
  e2e::RunResult r = Alpha({"spot-price", "list-series", "--aggregation-granularity",
                            "GRANULARITY_HOUR_1", "--aggregation-method", "method_avg_price",
                            "--filters-start-time", "2026-12-10T00:00:00Z", "--filters-end-time",
                            "2026-12-10T03:00:00.5+01:00", "--filters-sku-ids", "sku-a,sku-b"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto sent = OnlyRequest<pb::ListSpotPriceSeriesRequest>(kSpotSeries);
  EXPECT_EQ(static_cast<int>(sent.aggregation().granularity()), 2);
  EXPECT_EQ(static_cast<int>(sent.aggregation().method()), 3);
  EXPECT_EQ(sent.filters().start_time().seconds(), 1796860800);
  EXPECT_EQ(sent.filters().end_time().seconds(), 1796860800 + 2 * 3600);
  EXPECT_EQ(sent.filters().end_time().nanos(), 500000000);
  EXPECT_THAT(sent.filters().sku_ids(), ElementsAre("sku-a", "sku-b"));

  // Every page merged into one response of series alone.
  platform_->ClearCalls();
  pb::ListSpotPriceSeriesResponse first, second;
  first.add_items()->set_sku_id("sku-a");
  first.set_next_page_token("1");
  first.mutable_snapshot_time()->set_seconds(1796860800);
  second.add_items()->set_sku_id("sku-b");
  second.mutable_snapshot_time()->set_seconds(1796860800);
  platform_->Respond(kSpotSeries, first);
  platform_->Respond(kSpotSeries, second);
  r = Alpha({"spot-price", "list-series", "--all", "--aggregation-granularity",
             "granularity_hour_1", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("sku-a"));
  EXPECT_THAT(r.out, HasSubstr("sku-b"));
  EXPECT_THAT(r.out, Not(HasSubstr("snapshot_time")));
  EXPECT_EQ(platform_->Calls(kSpotSeries).size(), 2u);

  // Page flags over an input file keep the file's aggregation and filters.
  platform_->ClearCalls();
  r = Alpha(
      {"spot-price", "list-series", "--page-size", "10", "-"},
      R"({"aggregation": {"granularity": "GRANULARITY_MINUTE_15", "method": "METHOD_LAST_PRICE"},
                "filters": {"start_time": "2026-12-15T00:00:00Z"}})");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  sent = OnlyRequest<pb::ListSpotPriceSeriesRequest>(kSpotSeries);
  EXPECT_EQ(sent.page_size(), 10);
  EXPECT_EQ(static_cast<int>(sent.aggregation().granularity()), 1);
  EXPECT_EQ(static_cast<int>(sent.aggregation().method()), 2);
  EXPECT_TRUE(sent.filters().has_start_time());

  // The zero values are no options; a date without a time is no timestamp.
  platform_->ClearCalls();
  r = Alpha({"spot-price", "list-series", "--aggregation-granularity", "granularity_unspecified"});
  EXPECT_EQ(r.exit_code, 2);
  r = Alpha({"spot-price", "list-series", "--filters-start-time", "2026-12-10"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(platform_->Calls().empty());
}

}  // namespace
}  // namespace quorix::cli::generated::billing::v1alpha1::commands_e2e
