// The compute instance commands in the real binary, against the fake platform: get
// (positional ID, --id, through v1), get-by-name with the profile's parent, batch-get,
// list (one page, --all), list-instances-by-nvl-instance-group, create (--async, the wait
// and the fetched instance, the request the flags build, oneof conflicts, the deprecated
// flag's warning, the hidden user data in the debug record, validate-only), the maintenance
// and node commands, the old help of instance create, and update (its reset mask), delete,
// start, stop, operation wait and edit of instances.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "quorix/common/v1/metadata.pb.h"
#include "quorix/compute/v1/instance.pb.h"
#include "quorix/compute/v1/instance_service.pb.h"
#include "quorix/compute/v1/maintenance_service.pb.h"
#include "quorix/compute/v1/node_service.pb.h"
#include "tests/e2e/cli_runner.h"
#include "tests/e2e/platform_fixture.h"
#include "tests/fakeplatform/fake_platform.h"
#include "tests/tlsserver/test_ca.h"

namespace quorix::cli::generated::compute::v1::instance_e2e {
namespace {

using ::quorix::compute::v1::BatchGetRequest;
using ::quorix::compute::v1::CreateInstanceRequest;
using ::quorix::compute::v1::Instance;
using ::quorix::compute::v1::ListInstancesRequest;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

constexpr char kGet[] = "/quorix.compute.v1.InstanceService/Get";
constexpr char kGetByName[] = "/quorix.compute.v1.InstanceService/GetByName";
constexpr char kBatchGet[] = "/quorix.compute.v1.InstanceService/BatchGet";
constexpr char kList[] = "/quorix.compute.v1.InstanceService/List";
constexpr char kCreate[] = "/quorix.compute.v1.InstanceService/Create";
constexpr char kSetUnhealthy[] = "/quorix.compute.v1.NodeService/SetUnhealthy";
constexpr char kGetByInstance[] = "/quorix.compute.v1.MaintenanceService/GetByInstance";
constexpr char kProject[] = "project-e00one0001";

Instance MakeInstance(const std::string& id, const std::string& name) {
  Instance i;
  i.mutable_metadata()->set_id(id);
  i.mutable_metadata()->set_parent_id(kProject);
  i.mutable_metadata()->set_name(name);
  i.mutable_spec()->mutable_resources()->set_platform("cpu-d3");
  i.mutable_spec()->mutable_resources()->set_preset("4vcpu-16gb");
  i.mutable_status()->set_state(::quorix::compute::v1::InstanceStatus::RUNNING);
  return i;
}

// The flags of a small but complete VM.
std::vector<std::string> VmFlags(const std::string& name) {
  return {
      "--name",
      name,
      "--resources-platform",
      "cpu-d3",
      "--resources-preset",
      "4vcpu-16gb",
      "--boot-disk-attach-mode",
      "READ_WRITE",
      "--boot-disk-managed-disk-name",
      "boot",
      "--boot-disk-managed-disk-type",
      "network_ssd",
      "--boot-disk-managed-disk-size-gibibytes",
      "10",
      "--boot-disk-managed-disk-source-image-family-image-family",
      "ubuntu24.04-driverless",
      "--network-interfaces",
      R"([{"name": "eth0", "ip_address": {}, "public_ip_address": {}, "subnet_id": "vpcsubnet-1"}])"};
}

class InstanceCommandsTest : public e2e::FakePlatformTest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartPlatform(kProject));
    for (int i = 1; i <= 5; ++i) {
      platform_->Put(
          MakeInstance("computeinstance-e00i" + std::to_string(i), "vm-" + std::to_string(i)));
    }
  }

  e2e::RunResult Run(const std::string& group, const std::vector<std::string>& args,
                     std::string_view input = "") {
    return cli_.Run(e2e::Words({"compute", group}, args), input);
  }

  e2e::RunResult Create(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"create"};
    std::vector<std::string> vm = VmFlags("new-vm");
    args.insert(args.end(), vm.begin(), vm.end());
    args.insert(args.end(), extra.begin(), extra.end());
    return Run("instance", args);
  }

  const CreateInstanceRequest& SentCreate(size_t i = 0) {
    calls_ = platform_->Calls(kCreate);
    EXPECT_GT(calls_.size(), i);
    return static_cast<const CreateInstanceRequest&>(*calls_.at(i).request);
  }

  std::vector<fakeplatform::RecordedCall> calls_;
};

TEST_F(InstanceCommandsTest, GetReadsTheInstanceByPositionalIdOrFlag) {
  e2e::RunResult r = Run("instance", {"get", "computeinstance-e00i2", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"name\": \"vm-2\""));
  EXPECT_THAT(r.out, ::testing::EndsWith("}\n"));

  r = Run("instance",
          {"get", "--id", "computeinstance-e00i3", "--format", "jsonpath={.status.state}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "RUNNING\n");

  r = cli_.Run({"compute", "v1", "instance", "get", "computeinstance-e00i1", "--format",
                "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "vm-1\n");

  r = Run("instance", {"get", "computeinstance-e00i1", "--id", "computeinstance-e00i2"});
  EXPECT_EQ(r.exit_code, 3);
  r = Run("instance", {"get", "computeinstance-e00missing"});
  EXPECT_EQ(r.exit_code, 13) << r.err;  // not found
  EXPECT_THAT(r.out, IsEmpty());
}

TEST_F(InstanceCommandsTest, GetByNameAndBatchGetSendWhatTheFlagsSay) {
  e2e::RunResult r =
      Run("instance", {"get-by-name", "--name", "vm-4", "--format", "jsonpath={.metadata.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "computeinstance-e00i4\n");
  ASSERT_EQ(platform_->Calls(kGetByName).size(), 1u);
  EXPECT_EQ(static_cast<const ::quorix::common::v1::GetByNameRequest&>(
                *platform_->Calls(kGetByName)[0].request)
                .parent_id(),
            kProject);

  // The list flag appends across uses.
  r = Run("instance", {"batch-get", "--instance-ids", "computeinstance-e00i1,computeinstance-e00i2",
                       "--instance-ids", "computeinstance-e00i3"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(platform_->Calls(kBatchGet).size(), 1u);
  const auto& sent = static_cast<const BatchGetRequest&>(*platform_->Calls(kBatchGet)[0].request);
  EXPECT_THAT(sent.instance_ids(),
              ::testing::ElementsAre("computeinstance-e00i1", "computeinstance-e00i2",
                                     "computeinstance-e00i3"));
}

TEST_F(InstanceCommandsTest, ListPrintsOnePageOrEveryPageMerged) {
  e2e::RunResult r = Run("instance", {"list", "--page-size", "2", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"next_page_token\": \"2\""));
  EXPECT_THAT(r.out, HasSubstr("vm-2"));
  EXPECT_THAT(r.out, Not(HasSubstr("vm-3")));

  platform_->ClearCalls();
  r = Run("instance",
          {"list", "--all", "--page-size", "2", "--format", "jsonpath={.items[*].metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "vm-1 vm-2 vm-3 vm-4 vm-5\n");
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kList);
  ASSERT_FALSE(calls.empty());
  for (const auto& c : calls) {
    const auto& req = static_cast<const ListInstancesRequest&>(*c.request);
    EXPECT_EQ(req.page_size(), 0);  // --all resets the page size
    EXPECT_EQ(req.parent_id(), kProject);
  }

  // The NVL group's listing is one page, as a read.
  r = Run("instance", {"list-instances-by-nvl-instance-group", "--nvl-instance-group-id",
                       "computenvlinstancegroup-1", "--all"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("unknown flag --all"));
}

TEST_F(InstanceCommandsTest, CreateAsyncSendsTheRequestTheFlagsBuild) {
  e2e::RunResult r = Create({"--async", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::MatchesRegex("[^\n{]+\n"));
  EXPECT_THAT(r.err, Not(HasSubstr("waiting for operation")));
  const CreateInstanceRequest& sent = SentCreate();
  EXPECT_EQ(sent.metadata().parent_id(), kProject);  // the client's fill from the profile
  EXPECT_EQ(sent.metadata().name(), "new-vm");
  const auto& spec = sent.spec();
  EXPECT_EQ(spec.resources().platform(), "cpu-d3");
  EXPECT_EQ(spec.resources().preset(), "4vcpu-16gb");
  EXPECT_EQ(spec.boot_disk().attach_mode(), ::quorix::compute::v1::AttachedDiskSpec::READ_WRITE);
  const auto& disk = spec.boot_disk().managed_disk();
  EXPECT_EQ(disk.name(), "boot");
  EXPECT_EQ(disk.spec().size_gibibytes(), 10);
  EXPECT_EQ(disk.spec().source_image_family().image_family(), "ubuntu24.04-driverless");
  ASSERT_EQ(spec.network_interfaces_size(), 1);
  EXPECT_EQ(spec.network_interfaces(0).name(), "eth0");
  EXPECT_TRUE(spec.network_interfaces(0).has_ip_address());
  EXPECT_TRUE(spec.network_interfaces(0).has_public_ip_address());
  // Levels no flag reached are not sent.
  EXPECT_FALSE(spec.has_preemptible());
  EXPECT_FALSE(spec.has_gpu_cluster());
  EXPECT_EQ(spec.pricing_model_case(), ::quorix::compute::v1::InstanceSpec::PRICING_MODEL_NOT_SET);
  EXPECT_NE(platform_->Operation(r.out.substr(0, r.out.size() - 1)), nullptr);
}

TEST_F(InstanceCommandsTest, CreateWaitsThenPrintsTheNewInstance) {
  platform_->SetOperationPolls(2);
  e2e::RunResult r = Create({"--follows-spot-price", "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "new-vm\n");
  EXPECT_THAT(r.err, ::testing::MatchesRegex(
                         "(.|\n)*waiting for operation \"[^\"]+\" over resource \"[^\"]+\" to "
                         "complete(.|\n)*"));
  EXPECT_EQ(platform_->Calls(kGet).size(), 1u);
  EXPECT_TRUE(SentCreate().spec().has_follows_spot_price());
  EXPECT_EQ(platform_->Count(Instance::descriptor()->full_name()), 6u);
}

TEST_F(InstanceCommandsTest, CreateRefusesTwoMembersOfAOneofBeforeAnyCall) {
  for (std::vector<std::string> extra :
       {std::vector<std::string>{"--on-demand", "--follows-spot-price"},
        {"--boot-disk-existing-disk-id", "computedisk-1"},
        {"--boot-disk-managed-disk-size-bytes", "1024"}}) {
    e2e::RunResult r = Create(extra);
    EXPECT_EQ(r.exit_code, 2) << extra[0];
    EXPECT_THAT(r.err, HasSubstr("only one field from oneOf can be set")) << extra[0];
    EXPECT_THAT(r.out, IsEmpty());
  }
  e2e::RunResult r = Create({"--boot-disk-attach-mode", "read-write"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("read_only|read_write"));
  r = Create({"--network-interfaces", R"({"name": "eth0"})"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("read protojson from --network-interfaces"));
  EXPECT_TRUE(platform_->Calls(kCreate).empty());
}

TEST_F(InstanceCommandsTest, CreateWarnsOfTheDeprecatedPriorityAndHidesTheUserDataInTheLog) {
  e2e::RunResult r = Create({"--preemptible-priority", "5", "--cloud-init-user-data",
                             "#cloud-config secret-words", "--async", "--debug"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.err, HasSubstr("--preemptible-priority flag is deprecated and will be removed on "
                               "2026-05-11. It is deprecated and doesn't affect preemption "
                               "behavior anymore."));
  EXPECT_THAT(r.err, HasSubstr("grpc request"));
  EXPECT_THAT(r.err, HasSubstr("**HIDDEN**"));
  EXPECT_THAT(r.err, Not(HasSubstr("secret-words")));
  const CreateInstanceRequest& sent = SentCreate();
  EXPECT_EQ(sent.spec().cloud_init_user_data(), "#cloud-config secret-words");
  EXPECT_TRUE(sent.spec().has_preemptible());
}

TEST_F(InstanceCommandsTest, CreateInputIsMergedUnderTheFlagsAndAZeroFlagClearsIt) {
  // The document asks for a stopped VM with one interface; the flags override both.
  const std::string input =
      "metadata:\n  name: from-file\nspec:\n  stopped: true\n  network_interfaces:\n"
      "    - name: eth9\n      ip_address: {}\n";
  e2e::RunResult r =
      Run("instance", {"create", "-", "--stopped=false", "--network-interfaces", "[]", "--async"},
          input);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const CreateInstanceRequest& sent = SentCreate();
  EXPECT_EQ(sent.metadata().name(), "from-file");
  EXPECT_FALSE(sent.spec().stopped());
  EXPECT_EQ(sent.spec().network_interfaces_size(), 0);
}

TEST_F(InstanceCommandsTest, ValidateOnlyChecksTheCreateRequestAndCallsNothing) {
  cli_.SetEnv("QUORIX_AI_ASSISTANT_EXTERNAL_DATA", R"({"validate_only": true})");
  e2e::RunResult r =
      Run("instance", {"create", "--name", "half-a-vm", "--resources-platform", "gpu"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err, HasSubstr("validation failed"));
  EXPECT_THAT(r.err, HasSubstr("spec.boot_disk: value is required"));
  EXPECT_THAT(r.out, IsEmpty());

  // The profile's parent fills the metadata as the call would.
  r = Create({});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = Create({"--parent-id", kProject, "--interactive"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, IsEmpty());
  EXPECT_TRUE(platform_->Calls().empty());
}

TEST_F(InstanceCommandsTest, MaintenanceAndNodeCommandsSendTheirRequests) {
  e2e::RunResult r = Run("maintenance", {"get-by-instance", "instance_id: computeinstance-e00i1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(platform_->Calls(kGetByInstance).size(), 1u);
  EXPECT_EQ(static_cast<const ::quorix::compute::v1::GetMaintenanceEventByInstanceRequest&>(
                *platform_->Calls(kGetByInstance)[0].request)
                .instance_id(),
            "computeinstance-e00i1");

  r = Run("node", {"set-unhealthy", "--instance-id", "computeinstance-e00i1", "--dry-run"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = Run("node", {"set-unhealthy", "--instance-id", "computeinstance-e00i1",
                   "--health-check-info-observed-at", "2026-01-02T03:04:05Z",
                   "--health-check-info-check-id", "gpu-ecc"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kSetUnhealthy);
  ASSERT_EQ(calls.size(), 2u);
  const auto& first =
      static_cast<const ::quorix::compute::v1::NodeSetUnhealthyRequest&>(*calls[0].request);
  EXPECT_TRUE(first.dry_run());
  EXPECT_FALSE(first.has_health_check_info());
  const auto& second =
      static_cast<const ::quorix::compute::v1::NodeSetUnhealthyRequest&>(*calls[1].request);
  EXPECT_EQ(second.health_check_info().observed_at().seconds(), 1767323045);
  EXPECT_EQ(second.health_check_info().check_id(), "gpu-ecc");

  r = Run("node", {"set-unhealthy", "--health-check-info-observed-at", "2026-01-02T03:04:05"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(platform_->Calls(kSetUnhealthy).size(), 2u);
}

TEST_F(InstanceCommandsTest, TheOldHelpOfCreateShowsTheInstanceRequestTree) {
  cli_.SetEnv("QUORIX_OLD_HELP", "1");
  e2e::RunResult r = Run("instance", {"create", "--help"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::StartsWith(
                         "Creates a new VM instance based on the provided specification.\n"));
  EXPECT_THAT(r.out, HasSubstr("\n    BootDisk [required]:\n      Type one of [required]:\n"));
  EXPECT_THAT(r.out, HasSubstr("      --boot-disk-attach-mode <value> (string) [required] A value "
                               "must be one of: \n"));
  EXPECT_THAT(r.out, HasSubstr("**Create a VM in a GPU cluster**"));
  EXPECT_TRUE(platform_->Calls().empty());
}

// The flavours the other commands share with the storage commands, run on instances.
constexpr char kUpdate[] = "/quorix.compute.v1.InstanceService/Update";
constexpr char kDelete[] = "/quorix.compute.v1.InstanceService/Delete";
constexpr char kStart[] = "/quorix.compute.v1.InstanceService/Start";
constexpr char kStop[] = "/quorix.compute.v1.InstanceService/Stop";

TEST_F(InstanceCommandsTest, UpdatePatchesTheInstanceWithItsResetMask) {
  e2e::RunResult r = Run("instance", {"update", "computeinstance-e00i1", "--name", "renamed",
                                      "--stopped=false", "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "renamed\n");
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kUpdate);
  ASSERT_EQ(calls.size(), 1u);
  const auto& sent =
      static_cast<const ::quorix::compute::v1::UpdateInstanceRequest&>(*calls[0].request);
  EXPECT_EQ(sent.metadata().id(), "computeinstance-e00i1");
  EXPECT_EQ(sent.metadata().name(), "renamed");
  std::string masks;
  for (std::string_view v : calls[0].metadata.Get("x-resetmask")) masks += std::string(v) + ";";
  EXPECT_THAT(masks, HasSubstr("spec.stopped"));
  // The mask goes with the Update alone: the operation's polls and the read of the updated
  // instance carry none.
  ASSERT_GT(platform_->Calls().size(), 1u);
  for (const fakeplatform::RecordedCall& call : platform_->Calls()) {
    if (call.method != kUpdate)
      EXPECT_THAT(call.metadata.Get("x-resetmask"), IsEmpty()) << call.method;
  }
  auto stored = platform_->Find<Instance>("computeinstance-e00i1");
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->metadata().name(), "renamed");

  // Immutable fields take no flag in an update.
  r = Run("instance", {"update", "computeinstance-e00i1", "--resources-platform", "gpu-h100"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(platform_->Calls(kUpdate).size() == 1u);
}

TEST_F(InstanceCommandsTest, DeleteStartAndStopFollowTheirOperations) {
  e2e::RunResult r = Run("instance", {"delete", "computeinstance-e00i2", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("\"resource_id\": \"computeinstance-e00i2\""));
  EXPECT_FALSE(platform_->Find<Instance>("computeinstance-e00i2").has_value());

  r = Run("instance", {"stop", "--id", "computeinstance-e00i3", "--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, ::testing::MatchesRegex("[^\n{]+\n"));
  ASSERT_EQ(platform_->Calls(kStop).size(), 1u);
  EXPECT_EQ(static_cast<const ::quorix::compute::v1::StopInstanceRequest&>(
                *platform_->Calls(kStop)[0].request)
                .id(),
            "computeinstance-e00i3");

  r = Run("instance", {"start", "computeinstance-e00i3", "--format", "json"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  ASSERT_EQ(platform_->Calls(kStart).size(), 1u);
  EXPECT_EQ(static_cast<const ::quorix::compute::v1::StartInstanceRequest&>(
                *platform_->Calls(kStart)[0].request)
                .id(),
            "computeinstance-e00i3");
}

TEST_F(InstanceCommandsTest, OperationWaitFollowsACreateStartedAsync) {
  platform_->SetOperationPolls(2);
  e2e::RunResult r = Create({"--async"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string id = r.out.substr(0, r.out.size() - 1);
  r = Run("instance", {"operation", "wait", id, "--format", "jsonpath={.metadata.name}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, "new-vm\n");
  r = Run("instance", {"operation", "get", id, "--format", "jsonpath={.id}"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, id + "\n");
}

TEST_F(InstanceCommandsTest, EditSendsTheEditedInstance) {
  const std::string editor = WriteEditor("sed -i 's/name: vm-4/name: vm-four/' \"$f\"");
  cli_.SetEnv("TMPDIR", cli_.HomePath(""));
  e2e::RunResult r = Run(
      "instance", {"edit", "computeinstance-e00i4", "--editor", editor, "--format", "yaml"}, "\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<fakeplatform::RecordedCall> calls = platform_->Calls(kUpdate);
  ASSERT_EQ(calls.size(), 1u);
  const auto& sent =
      static_cast<const ::quorix::compute::v1::UpdateInstanceRequest&>(*calls[0].request);
  EXPECT_EQ(sent.metadata().id(), "computeinstance-e00i4");
  EXPECT_EQ(sent.metadata().name(), "vm-four");
  EXPECT_EQ(sent.spec().resources().platform(), "cpu-d3");
}

TEST_F(InstanceCommandsTest, AGroupAloneShowsItsHelpAndAnUnknownWordIsBadInput) {
  e2e::RunResult r = cli_.Run({"compute", "nvl-instance-group"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_THAT(r.out, HasSubstr("Service for managing NVLink InstanceGroups."));
  EXPECT_THAT(r.out, HasSubstr("get-by-name"));

  r = cli_.Run({"compute", "instance", "no-such-command"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_THAT(r.err,
              HasSubstr("unknown command \"no-such-command\" for \"quorix compute instance\""));
  // The platform service offers no Get.
  r = cli_.Run({"compute", "platform", "get", "computeplatform-1"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(platform_->Calls().empty());
}

}  // namespace
}  // namespace quorix::cli::generated::compute::v1::instance_e2e
